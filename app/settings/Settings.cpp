#include "app/settings/Settings.h"

#include "common/Paths.h"

namespace holdfolio {

Settings::Settings()
    : store_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                         QLatin1StringView(kOrganization),
                                         QLatin1StringView(kApplication))) {}

Settings::Settings(const QString& iniPath)
    : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

bool Settings::startFormUpdate() const {
    return store_->value(QStringLiteral("StartForm"), QStringLiteral("False")).toString() ==
           u"True";
}

void Settings::setStartFormUpdate(bool update) {
    store_->setValue(QStringLiteral("StartForm"),
                     update ? QStringLiteral("True") : QStringLiteral("False"));
    store_->sync();
}

} // namespace holdfolio
