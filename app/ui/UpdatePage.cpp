#include "app/ui/UpdatePage.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace holdfolio {

UpdatePage::UpdatePage(QAction* updatePrices, QWidget* parent)
    : Page(parent), updatePrices_(updatePrices) {
    setObjectName(QStringLiteral("sTabSheet3"));
    addComingText(QStringLiteral("Not available yet: the account watch and hot watch lists with "
                                 "their price updates will be shown here."));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel4"));
    auto* row = new QHBoxLayout(panel);
    const auto box = [panel, row, this](const char* name, const char* caption) {
        auto* b = new QCheckBox(QLatin1StringView(caption), panel);
        b->setObjectName(QLatin1StringView(name));
        row->addWidget(b);
        connect(b, &QCheckBox::clicked, this, &UpdatePage::settingClicked);
        return b;
    };
    showHotwatchPanel_ = box("optHide", "Show Hotwatch Panel");
    showBorder_ = box("optPage", "Show Boarder");
    showMTime_ = box("optMrkTime", "Show MTime");
    row->addStretch(1);
    layout()->addWidget(panel);
}

bool UpdatePage::showHotwatchPanel() const {
    return showHotwatchPanel_->isChecked();
}

bool UpdatePage::showBorder() const {
    return showBorder_->isChecked();
}

bool UpdatePage::showMTime() const {
    return showMTime_->isChecked();
}

void UpdatePage::setShowHotwatchPanel(bool show) {
    showHotwatchPanel_->setChecked(show);
}

void UpdatePage::setShowBorder(bool show) {
    showBorder_->setChecked(show);
}

void UpdatePage::setShowMTime(bool show) {
    showMTime_->setChecked(show);
}

void UpdatePage::showStep() {
    if (indicesCountry_ == u"-1")
        updatePrices_->setEnabled(false);
}

} // namespace holdfolio
