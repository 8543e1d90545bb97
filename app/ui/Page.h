// One page of the main window's page control. A page has its own show step, run whenever it
// becomes the visible page, and its own leave step, run when a tab click (or the page keys)
// leaves it; a page chosen from code is shown without the leave step of the page before.
#pragma once

#include <QWidget>

class QLabel;

namespace holdfolio {

class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void showStep() {}
    virtual void leaveStep() {}
    // The control that takes the keyboard focus when the page is entered, or null when the
    // page has none (the page tabs keep it then).
    virtual QWidget* firstFocus() const { return nullptr; }

protected:
    // The text of a page whose feature is not built yet, centred on the page.
    QLabel* addComingText(const QString& text);
};

} // namespace holdfolio
