// The calculator of the Options menu ("&Calculator"): a pocket calculator in a small fixed-size
// dialog, shown modally; typed keys work it and Escape closes it.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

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

class CalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget* parent = nullptr);

    QString displayText() const;
    // One key as CalculatorEngine::press takes it.
    void pressKey(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CalculatorEngine engine_;
    QLineEdit* display_;
};

} // namespace holdfolio
