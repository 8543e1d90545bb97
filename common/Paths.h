// Where the program keeps its files.
#pragma once

#include <QString>

namespace holdfolio {

inline constexpr const char* kOrganization = "Holdfolio7 LLC";
inline constexpr const char* kApplication = "Holdfolio";

// The data folder: $HOLDFOLIO_HOME when set, else the user's application data folder.
QString dataFolder();

// The folder holding one folder per account.
QString accountsRoot(const QString& dataFolder);

// The folder that holds the running executable.
QString programFolder();

} // namespace holdfolio
