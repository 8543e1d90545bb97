// Errors raised by the account store. The text is the engine's own or a message a user reads;
// a failed statement also keeps the statement's text, for logs and bug reports.
#pragma once

#include "common/Error.h"

#include <QString>

namespace holdfolio {

class StoreError : public Error {
public:
    StoreError(Kind kind, const QString& text, const QString& statement = {})
        : Error(kind, text), statement_(statement) {}
    explicit StoreError(const QString& text) : StoreError(Kind::Engine, text) {}

    // The SQL that failed; empty when the failure was not a statement's.
    const QString& statement() const { return statement_; }

private:
    QString statement_;
};

} // namespace holdfolio
