// The small utility window of the Options menu: a pocket calculator or a month calendar, shown
// modally; Escape closes it.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QCalendarWidget;

namespace holdfolio {

// A four-function pocket calculator: keys in, display text out.
class CalculatorEngine {
public:
    // One key: "0".."9", ".", "+", "-", "*", "/", "=", "%", "C" (clear all), "CE" (clear
    // entry), "+/-", "<" (back space).
    void press(const QString& key);
    QString display() const;

private:
    void applyPending();

    double accumulator_ = 0;
    QString entry_ = QStringLiteral("0");
    QChar pending_;
    bool fresh_ = true; // the next digit starts a new entry
    bool error_ = false;
};

class TfrmCalculator : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Calculator, Calendar };
    explicit TfrmCalculator(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // The calculator's display text.
    QString displayText() const;
    void pressKey(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Mode mode_;
    CalculatorEngine engine_;
    QLineEdit* display_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

} // namespace holdfolio
