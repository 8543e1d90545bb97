/*
 * Builds the program's message boxes and its general error display. showMessage first works out
 * the button Enter presses, then either hands the request to the test responder and returns its
 * answer, or runs a modal QMessageBox and turns the button pressed back into a MessageResult.
 * runGuarded catches what a command throws and passes it to showError.
 */
#include "app/ui/MessageBox.h"

#include "common/Error.h"

#include <QMessageBox>

namespace holdfolio {

namespace {

// A function-local static that stays empty until setMessageResponder fills it. While it is empty,
// showMessage opens a real box.
MessageResponder& responder() {
    static MessageResponder r;
    return r;
}

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::StandardButton standardButton(MessageResult result) {
    switch (result) {
    case MessageResult::Ok:
        return QMessageBox::Ok;
    case MessageResult::Cancel:
        return QMessageBox::Cancel;
    case MessageResult::Yes:
        return QMessageBox::Yes;
    case MessageResult::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

} // namespace

void setMessageResponder(MessageResponder r) {
    responder() = std::move(r);
}

MessageResult showMessage(QWidget* parent, const QString& text, MessageKind kind,
                          MessageButtons buttons, std::optional<MessageResult> defaultButton) {
    // With no default given, a YesNo box defaults to Yes and the other sets default to Ok, so an
    // OkCancel box also defaults to Ok.
    const MessageResult pressedByEnter = defaultButton.value_or(
        buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok);
    // The responder receives the same default the real box would use, and no box is shown at all.
    if (responder())
        return responder()({text, kind, buttons, pressedByEnter});

    QMessageBox box(iconOf(kind), titleOf(kind), text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    box.setDefaultButton(standardButton(pressedByEnter));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    // Cancel and any other result land here. A YesNo box answers No, and any other set answers
    // Cancel.
    default:
        return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
    }
}

void showError(QWidget* parent, const std::exception& error) {
    QString text;
    // An Error supplies its own text. For any other exception, what() is read as local 8-bit text.
    if (const auto* known = dynamic_cast<const Error*>(&error))
        text = known->text();
    else
        text = QString::fromLocal8Bit(error.what());
    showMessage(parent, text, MessageKind::Error);
}

bool runGuarded(QWidget* parent, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        showError(parent, e);
    }
    return false;
}

} // namespace holdfolio
