// The program's one message box: a text, a kind and a set of buttons, returning the button
// pressed; and the general error display built on it, which shows a storage or transfer error
// and lets the program go on.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace holdfolio {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageResult { Ok, Cancel, Yes, No };

// Shows text modally and returns the button pressed; closing the box counts as Cancel or No.
// defaultButton is the button Enter presses; by default the first of the set (Ok or Yes).
MessageResult showMessage(QWidget* parent, const QString& text, MessageKind kind,
                          MessageButtons buttons = MessageButtons::Ok,
                          std::optional<MessageResult> defaultButton = std::nullopt);

// One box as it would be shown.
struct MessageRequest {
    QString text;
    MessageKind kind;
    MessageButtons buttons;
    MessageResult defaultButton;
};

// Tests answer message boxes through this instead of a modal box; an empty function restores
// the real box.
using MessageResponder = std::function<MessageResult(const MessageRequest& request)>;
void setMessageResponder(MessageResponder responder);

// The general error display: shows the error's text as an error message.
void showError(QWidget* parent, const std::exception& error);

// Runs a command; an Error (or any other exception) it raises is shown by the general error
// display and the command stops where it was. Returns false when it failed.
bool runGuarded(QWidget* parent, const std::function<void()>& command);

} // namespace holdfolio
