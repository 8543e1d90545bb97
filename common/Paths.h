// Where the program keeps its files.
#pragma once

#include <QString>

namespace holdfolio {

inline constexpr const char* kOrganization = "Holdfolio7 LLC";
inline constexpr const char* kApplication = "Holdfolio";

// The maker's web site: where the version check and the updater look unless the settings name
// another address.
inline constexpr const char* kMakerSite = "https://www.holdfolio.com";

// The data folder: $HOLDFOLIO_HOME when set, else the user's application data folder.
QString dataFolder();

// The folder holding one folder per account.
QString accountsRoot(const QString& dataFolder);

// The folder that holds the running executable.
QString programFolder();

// The settings file both programs read: INI format, the user's, organisation and application
// as above. The updater reads the proxy from it without linking the settings code.
QString settingsFilePath();

} // namespace holdfolio
