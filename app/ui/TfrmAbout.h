// The start-up form: program name, version and title, and the start button that closes it.
// Shown once at start-up and again by "&About..." (the button then reads "Close").
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace holdfolio {

// The version the program shows and the version check compares.
QString programVersion();

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Whether the main window's about mode is set; read each time the form is shown.
    void setAboutMode(bool about) { aboutMode_ = about; }
    QString startButtonText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool aboutMode_ = false;
    QPushButton* butStart_ = nullptr;
};

} // namespace holdfolio
