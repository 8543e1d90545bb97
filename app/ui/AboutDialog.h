// The start-up form: program name, version and title, and the start button that closes it.
// Shown at start-up unless the user chose not to see it again, and by "&About..." (the button
// then reads "Close"). Enter and Escape close it as the start button does.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace holdfolio {

// The version the program shows and the version check compares.
QString programVersion();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Whether the main window's about mode is set; read each time the form is shown.
    void setAboutMode(bool about) { aboutMode_ = about; }
    QString startButtonText() const;

    // The "do not show again" box: set from the setting before showing, read after closing.
    void setShowAtStart(bool show);
    bool showAtStart() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool aboutMode_ = false;
    QPushButton* butStart_;
    QCheckBox* chkDoNotShow_;
};

} // namespace holdfolio
