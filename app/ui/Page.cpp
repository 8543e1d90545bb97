/*
 * Gives a page whose feature is not built yet a centred, word-wrapped label filling the free
 * height, so the page is never left blank.
 */
#include "app/ui/Page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace holdfolio {

QLabel* Page::addComingText(const QString& text) {
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    if (!layout)
        layout = new QVBoxLayout(this);
    auto* coming = new QLabel(text, this);
    coming->setObjectName(QStringLiteral("lblComing"));
    coming->setAlignment(Qt::AlignCenter);
    coming->setWordWrap(true);
    layout->addWidget(coming, 1);
    return coming;
}

} // namespace holdfolio
