/*
 * Edits the program options: grid line width, proxy and port, the automatic backups kept, the
 * quote source with its key, and the chart source. values_ holds the last accepted four option
 * fields, and quoteSource_, chartSource_ and quoteKey_ hold the rest. applyRead fills them from a
 * settings read, and showFields puts them on the widgets. Every show and every Cancel puts the
 * held values back, so unsaved edits are dropped. Save checks the port, stores the widgets' values
 * and emits saveRequested; the port is also checked whenever the keyboard leaves its field.
 */
#include "app/ui/OptionsDialog.h"

#include "app/market/ChartPicture.h"
#include "app/market/QuoteSource.h"
#include "app/settings/Settings.h"
#include "app/ui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace holdfolio {

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent), spinGridLines_(new QSpinBox(this)), txtProxy_(new QLineEdit(this)),
      txtPort_(new QLineEdit(this)), spinAutoBackups_(new QSpinBox(this)),
      cboQuoteSource_(new QComboBox(this)), txtQuoteKey_(new QLineEdit(this)),
      cboChartSource_(new QComboBox(this)),
      butRestore_(new QPushButton(QStringLiteral("Restore Defaults"), this)),
      butSave_(new QPushButton(QStringLiteral("Save"), this)),
      butCancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Options"));
    // Object names let other code find these widgets by name.
    setObjectName(QStringLiteral("TfrmOptions"));
    spinGridLines_->setObjectName(QStringLiteral("spinGridLines"));
    txtProxy_->setObjectName(QStringLiteral("txtProxy"));
    txtPort_->setObjectName(QStringLiteral("txtPort"));
    spinAutoBackups_->setObjectName(QStringLiteral("spinAutoBackups"));
    butRestore_->setObjectName(QStringLiteral("butRestore"));
    butSave_->setObjectName(QStringLiteral("butSave"));
    butCancel_->setObjectName(QStringLiteral("butCancel"));

    // The spin box clamps input to OptionsValues' limits, so fieldValues can never return a width
    // outside them.
    spinGridLines_->setRange(OptionsValues::kMinLineWidth, OptionsValues::kMaxLineWidth);
    spinGridLines_->setSingleStep(1);
    spinGridLines_->setMaximumWidth(80);
    spinAutoBackups_->setRange(0, OptionsValues::kMaxAutomaticBackups);
    // At 0 the box shows "Off" instead of the number.
    spinAutoBackups_->setSpecialValueText(QStringLiteral("Off"));
    spinAutoBackups_->setMaximumWidth(80);
    spinAutoBackups_->setToolTip(
        QStringLiteral("Copies of an account kept in its backups folder, taken when it is opened"));
    // The combos are still empty here, so this call settles only the four option fields. The
    // second call below selects the sources once the combos are filled.
    showFields(values_);
    txtPort_->setToolTip(QLatin1StringView(kPortHint));
    txtPort_->installEventFilter(this);

    auto* grid = new QGroupBox(QStringLiteral("Grids"), this);
    auto* gridForm = new QFormLayout(grid);
    gridForm->addRow(QStringLiteral("Grid Line Width"), spinGridLines_);

    auto* connection = new QGroupBox(QStringLiteral("Connection"), this);
    auto* connectionForm = new QFormLayout(connection);
    connectionForm->addRow(QStringLiteral("Proxy:"), txtProxy_);
    connectionForm->addRow(QStringLiteral("Port:"), txtPort_);

    auto* backups = new QGroupBox(QStringLiteral("Backups"), this);
    auto* backupsForm = new QFormLayout(backups);
    backupsForm->addRow(QStringLiteral("Automatic Backups Kept"), spinAutoBackups_);
    cboQuoteSource_->setObjectName(QStringLiteral("cboQuoteSource"));
    for (QuoteSourceKind k :
         {QuoteSourceKind::Stooq, QuoteSourceKind::AlphaVantage, QuoteSourceKind::Classic})
        cboQuoteSource_->addItem(quoteSourceCaption(k), quoteSourceName(k));
    txtQuoteKey_->setObjectName(QStringLiteral("txtQuoteKey"));
    txtQuoteKey_->setEchoMode(QLineEdit::Password);
    txtQuoteKey_->setPlaceholderText(QStringLiteral("kept in the password store"));
    txtQuoteKey_->setToolTip(QStringLiteral("A key typed here replaces the one kept; left empty, "
                                            "the kept key stays."));
    cboChartSource_->setObjectName(QStringLiteral("cboChartSource"));
    cboChartSource_->addItem(QStringLiteral("Drawn from price history"),
                             chartSourceName(ChartSource::Drawn));
    cboChartSource_->addItem(QStringLiteral("Picture service"),
                             chartSourceName(ChartSource::Picture));
    cboChartSource_->setToolTip(
        QStringLiteral("Drawn charts use the daily prices of the quote source chosen above; the "
                       "picture service is set in quote-service.txt."));
    auto* quotes = new QGroupBox(QStringLiteral("Quotes"), this);
    auto* quotesForm = new QFormLayout(quotes);
    quotesForm->addRow(QStringLiteral("Source:"), cboQuoteSource_);
    quotesForm->addRow(QStringLiteral("Alpha Vantage key:"), txtQuoteKey_);
    quotesForm->addRow(QStringLiteral("Security charts:"), cboChartSource_);
    showFields(values_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(butRestore_);
    buttons->addStretch();
    buttons->addWidget(butSave_);
    buttons->addWidget(butCancel_);
    // Enter presses Save, because the other two buttons are kept from becoming the default when
    // they get the focus.
    butSave_->setDefault(true);
    butRestore_->setAutoDefault(false);
    butCancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(connection);
    layout->addWidget(backups);
    layout->addWidget(quotes);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(butRestore_, &QPushButton::clicked, this, &OptionsDialog::restoreDefaults);
    connect(butSave_, &QPushButton::clicked, this, &OptionsDialog::save);
    connect(butCancel_, &QPushButton::clicked, this, &OptionsDialog::reject);
}

void OptionsDialog::setValues(const OptionsValues& values) {
    values_ = values;
    showFields(values_);
}

OptionsValues OptionsDialog::fieldValues() const {
    // Returns only the four option fields; the sources and the key are kept in separate members.
    return {spinGridLines_->value(), txtProxy_->text(), txtPort_->text(),
            spinAutoBackups_->value()};
}

void OptionsDialog::showFields(const OptionsValues& values) {
    spinGridLines_->setValue(values.gridLineWidth);
    txtProxy_->setText(values.proxy);
    txtPort_->setText(values.port);
    spinAutoBackups_->setValue(values.automaticBackups);
    // A stored name the combo does not carry gives findData -1, which max turns into the first
    // item.
    cboQuoteSource_->setCurrentIndex(std::max(0, cboQuoteSource_->findData(quoteSource_)));
    // The key field always starts empty, so the kept key is never shown, and quoteKey_ is empty
    // after a save in which nothing was typed.
    txtQuoteKey_->clear();
    // The stored name is passed through chartSourceFromName and chartSourceName before the lookup;
    // a miss falls back to the first item.
    cboChartSource_->setCurrentIndex(
        std::max(0, cboChartSource_->findData(chartSourceName(chartSourceFromName(chartSource_)))));
}

void OptionsDialog::applyRead(const SettingsRead& read) {
    // Starting from values_ keeps the grid width already held whenever the read has none stored.
    OptionsValues fromRead = values_;
    fromRead.proxy = read.proxy.optionsProxy;
    fromRead.port = read.proxy.optionsPort;
    fromRead.automaticBackups = read.automaticBackups;
    quoteSource_ = read.quoteSource;
    chartSource_ = read.chartSource;
    if (read.gridLinesStored) {
        fromRead.gridLineWidth = read.gridLineWidth;
    }
    setValues(fromRead);
}

void OptionsDialog::showEvent(QShowEvent* event) {
    showFields(values_);
    QDialog::showEvent(event);
}

void OptionsDialog::reject() {
    showFields(values_);
    QDialog::reject();
}

void OptionsDialog::restoreDefaults() {
    // Only the widgets change here; values_ and the held sources stay as they are until Save. The
    // quote and chart combos return to the held choices, not to defaults.
    showFields(OptionsValues::defaults());
}

void OptionsDialog::save() {
    // An invalid port keeps the dialog open and leaves every held value untouched.
    if (!checkPort()) {
        return;
    }
    values_ = fieldValues();
    quoteSource_ = cboQuoteSource_->currentData().toString();
    quoteKey_ = txtQuoteKey_->text();
    chartSource_ = cboChartSource_->currentData().toString();
    // Listeners receive the four option fields; the sources and the key are only stored in the
    // members.
    emit saveRequested(values_);
    accept();
}

bool OptionsDialog::checkPort() {
    // checkPortField returns an empty warning when the port text is acceptable.
    const QString warning = checkPortField(txtPort_->text());
    if (warning.isEmpty()) {
        return true;
    }
    // The message box takes the focus, which would report the field left a second time.
    if (!warning_) {
        warning_ = true;
        showMessage(this, warning, MessageKind::Warning);
        // This runs while the guard is still set, so any focus change it causes cannot raise a
        // second box.
        txtPort_->setFocus();
        warning_ = false;
    }
    return false;
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // The isVisible test skips focus changes that happen while the dialog is hidden.
    if (watched == txtPort_ && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // Switching windows is not leaving the field; the buttons decide for themselves (Save
        // checks the port, Restore Defaults fills it, Cancel drops it).
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            next != butSave_ && next != butRestore_ && next != butCancel_) {
            checkPort();
        }
    }
    // The focus-out is passed on rather than swallowed. The field loses focus as usual even when
    // the port is refused, and checkPort's setFocus brings it back.
    return QDialog::eventFilter(watched, event);
}

} // namespace holdfolio
