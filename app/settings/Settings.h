// Program-wide preferences, read and written through one class over QSettings (INI format,
// organisation "Holdfolio7 LLC", application "Holdfolio"), value names as the program has
// always used them.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace holdfolio {

class Settings {
public:
    // The user's settings file; a test passes a file of its own.
    Settings();
    explicit Settings(const QString& iniPath);

    // "StartForm": true opens an account on the Update page, false on the Activity page.
    bool startFormUpdate() const;
    void setStartFormUpdate(bool update);

    QSettings& store() { return *store_; }

private:
    std::unique_ptr<QSettings> store_;
};

} // namespace holdfolio
