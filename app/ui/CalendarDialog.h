// The calendar of the Options menu ("Ca&lendar"): a month calendar in a small fixed-size dialog,
// shown modally; Escape closes it.
#pragma once

#include <QDialog>

class QCalendarWidget;

namespace holdfolio {

class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalendarDialog(QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return calendar_; }

private:
    QCalendarWidget* calendar_;
};

} // namespace holdfolio
