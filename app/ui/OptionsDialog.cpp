#include "app/ui/OptionsDialog.h"

#include "app/settings/Settings.h"
#include "app/ui/MessageBox.h"

#include <QApplication>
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

TfrmOptions::TfrmOptions(QWidget* parent)
    : QDialog(parent), spinGridLines_(new QSpinBox(this)), txtProxy_(new QLineEdit(this)),
      txtPort_(new QLineEdit(this)),
      butRestore_(new QPushButton(QStringLiteral("Restore Defaults"), this)),
      butSave_(new QPushButton(QStringLiteral("Save"), this)) {
    setWindowTitle(QStringLiteral("Options"));
    setObjectName(QStringLiteral("frmOptions"));
    spinGridLines_->setObjectName(QStringLiteral("spinGridLines"));
    txtProxy_->setObjectName(QStringLiteral("txtProxy"));
    txtPort_->setObjectName(QStringLiteral("txtPort"));
    butRestore_->setObjectName(QStringLiteral("butRestore"));
    butSave_->setObjectName(QStringLiteral("butSave"));

    spinGridLines_->setRange(OptionsValues::kMinLineWidth, OptionsValues::kMaxLineWidth);
    spinGridLines_->setSingleStep(1);
    spinGridLines_->setMaximumWidth(80);
    spinGridLines_->setValue(OptionsValues::defaults().gridLineWidth);
    txtPort_->setToolTip(QLatin1StringView(kPortHint));
    txtPort_->installEventFilter(this);

    auto* grid = new QGroupBox(QStringLiteral("Grids"), this);
    auto* gridForm = new QFormLayout(grid);
    gridForm->addRow(QStringLiteral("Grid Line Width"), spinGridLines_);

    auto* connection = new QGroupBox(QStringLiteral("Connection"), this);
    auto* connectionForm = new QFormLayout(connection);
    connectionForm->addRow(QStringLiteral("Proxy:"), txtProxy_);
    connectionForm->addRow(QStringLiteral("Port:"), txtPort_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(butRestore_);
    buttons->addStretch();
    buttons->addWidget(butSave_);
    butSave_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(connection);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(butRestore_, &QPushButton::clicked, this, &TfrmOptions::restoreDefaults);
    connect(butSave_, &QPushButton::clicked, this, &TfrmOptions::save);
}

OptionsValues TfrmOptions::values() const {
    return {spinGridLines_->value(), txtProxy_->text(), txtPort_->text()};
}

void TfrmOptions::setValues(const OptionsValues& values) {
    spinGridLines_->setValue(values.gridLineWidth);
    txtProxy_->setText(values.proxy);
    txtPort_->setText(values.port);
}

void TfrmOptions::applyRead(const SettingsRead& read) {
    txtProxy_->setText(read.proxy.optionsProxy);
    txtPort_->setText(read.proxy.optionsPort);
    if (read.gridLinesStored) {
        spinGridLines_->setValue(read.gridLineWidth);
    }
}

void TfrmOptions::restoreDefaults() {
    setValues(OptionsValues::defaults());
}

void TfrmOptions::save() {
    if (!checkPort()) {
        return;
    }
    emit saveRequested(values());
    accept();
}

bool TfrmOptions::checkPort() {
    const QString warning = checkPortField(txtPort_->text());
    if (warning.isEmpty()) {
        return true;
    }
    // The message box takes the focus, which would report the field left a second time.
    if (!warning_) {
        warning_ = true;
        showMessage(this, warning, MessageKind::Warning);
        txtPort_->setFocus();
        warning_ = false;
    }
    return false;
}

bool TfrmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPort_ && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // Switching windows is not leaving the field; the buttons decide for themselves (Save
        // checks the port, Restore Defaults fills it).
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            next != butSave_ && next != butRestore_) {
            checkPort();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace holdfolio
