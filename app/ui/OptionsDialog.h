// The Options dialog ("&Preferences"): grid line width, proxy host and port.
//
// The dialog only collects the values. "Save" emits saveRequested; the main window then applies
// the line width to both grids, sets the proxy host of the quote client and the fourth client,
// and runs Settings::writeRegistrySet with these fields (guarded: a failed save is shown by the
// general error display). The dialog closes after the signal returns.
#pragma once

#include "app/settings/Options.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace holdfolio {

struct SettingsRead;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* parent = nullptr);

    OptionsValues values() const;
    void setValues(const OptionsValues& values);
    // What a settings read shows here: the proxy fields always, the line width only when the
    // settings hold one.
    void applyRead(const SettingsRead& read);

signals:
    void saveRequested(const holdfolio::OptionsValues& values);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreDefaults();
    void save();
    // Warns and puts the focus back when the port field is empty; false then.
    bool checkPort();

    QSpinBox* spinGridLines_;
    QLineEdit* txtProxy_;
    QLineEdit* txtPort_;
    QPushButton* butRestore_;
    QPushButton* butSave_;
    bool warning_ = false;
};

} // namespace holdfolio
