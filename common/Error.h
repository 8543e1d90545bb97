// The program's one error type: a kind that says what went wrong and a text for the user.
//
// Each part throws its own subtype (StoreError, SettingsError, HttpError), which adds what that
// part knows; the windows' general error display and the CLI catch Error and show text().
#pragma once

#include <QString>
#include <stdexcept>

namespace holdfolio {

class Error : public std::runtime_error {
public:
    enum class Kind {
        // The account store
        Engine,       // a statement failed; the text is the engine's
        InUse,        // another program holds the account open
        NotADatabase, // the file is not an account database (or needs a password)
        Missing,      // the file does not exist
        BadData,      // stored rows the program cannot use, such as a split without a ratio
        // Settings
        NotSaved, // a save did not reach the settings file
        // Network transfers
        TimedOut,       // no bytes moved for the time-out
        Refused,        // the server or proxy refused the connection
        HostNotFound,   // the name did not resolve
        Closed,         // the server closed the connection before the answer was complete
        Secure,         // TLS handshake or certificate failure
        AccessDenied,   // 401 or 407: user name or password refused
        Redirects,      // too many or unsafe redirects
        HttpStatus,     // status 400 or above, where the caller asked to reject those
        TooLarge,       // an in-memory body over its limit
        File,           // the download file could not be written
        Cancelled,      // the transfer was cancelled
        Busy,           // a transfer is already running on this client
        BadUrl,         // not an http or https URL
        TransferFailed, // any other network failure
    };

    Error(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), kind_(kind), text_(text) {}

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }

private:
    Kind kind_;
    QString text_;
};

} // namespace holdfolio
