// The updater's own failures: a text meant for the user, ending in what it means for the program
// ("Nothing was installed.").
#pragma once

#include <QString>
#include <stdexcept>

namespace holdfolio {

class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace holdfolio
