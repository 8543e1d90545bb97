// Errors raised by the account store. The text is the engine's own or a message a user reads.
#pragma once

#include <QString>
#include <stdexcept>

namespace holdfolio {

class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Engine,       // a statement failed; text is the engine's
        InUse,        // another program holds the account open
        NotADatabase, // the file is not an account database (or needs a password)
        Missing,      // the file does not exist
        Injected,     // a failure injected by a test
    };

    StoreError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), kind_(kind), text_(text) {}
    explicit StoreError(const QString& text) : StoreError(Kind::Engine, text) {}

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }

private:
    Kind kind_;
    QString text_;
};

} // namespace holdfolio
