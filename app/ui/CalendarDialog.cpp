#include "app/ui/CalendarDialog.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace holdfolio {

CalendarDialog::CalendarDialog(QWidget* parent)
    : QDialog(parent), calendar_(new QCalendarWidget(this)) {
    // One form served both utilities in the old program; its name stays with both dialogs.
    setObjectName(QStringLiteral("TfrmCalculator"));
    setWindowTitle(QStringLiteral("Calendar"));
    calendar_->setObjectName(QStringLiteral("EsCalendar1"));
    calendar_->setGridVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace holdfolio
