// The Options dialog ("&Preferences"): grid line width, proxy host and port, how many automatic
// backups of an account are kept, the quote source and its API key, and where security charts
// come from.
//
// The dialog only collects the values. It holds the values the settings hold (values()), which
// a save writes; the fields are edits of them. "Save" checks the port, takes the fields as the
// values and emits saveRequested; the main window then applies the line width to both grids,
// sets the proxy host of the quote client and the fourth client, and runs
// Settings::writeRegistrySet (guarded: a failed save is shown by the general error display).
// The dialog closes after the signal returns. Cancel and Escape drop the edits.
#pragma once

#include "app/settings/Options.h"

#include <QDialog>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace holdfolio {

struct SettingsRead;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    // The values as last saved or read; never an edit that was cancelled.
    OptionsValues values() const { return values_; }
    // New values as the settings hold them; the fields show them.
    void setValues(const OptionsValues& values);
    // What the fields show now.
    OptionsValues fieldValues() const;
    // What a settings read shows here: the proxy fields always, the line width only when the
    // settings hold one.
    void applyRead(const SettingsRead& read);

    // The quote source chosen ([Quotes] Source) as last saved or read.
    const QString& quoteSource() const { return quoteSource_; }
    // Where security charts come from ([Charts] Source: "drawn" or "picture") as last saved or
    // read.
    const QString& chartSource() const { return chartSource_; }
    // An API key typed in and saved; handed over once, to go to the secret store.
    QString takeQuoteKey() { return std::exchange(quoteKey_, QString()); }

    void reject() override;

signals:
    void saveRequested(const holdfolio::OptionsValues& values);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFields(const OptionsValues& values);
    void restoreDefaults();
    void save();
    // Warns and puts the focus back when the port field holds no port; false then.
    bool checkPort();

    OptionsValues values_;
    QString quoteSource_ = QStringLiteral("stooq");
    QString quoteKey_;
    QString chartSource_ = QStringLiteral("drawn");
    QSpinBox* spinGridLines_;
    QLineEdit* txtProxy_;
    QLineEdit* txtPort_;
    QSpinBox* spinAutoBackups_;
    QComboBox* cboQuoteSource_;
    QLineEdit* txtQuoteKey_;
    QComboBox* cboChartSource_;
    QPushButton* butRestore_;
    QPushButton* butSave_;
    QPushButton* butCancel_;
    bool warning_ = false;
};

} // namespace holdfolio
