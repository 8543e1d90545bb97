// `version [--check]`: the program's own version and, with --check, the newest release.
#pragma once

#include "cli/Cli.h"

namespace holdfolio::cli {

// Prints "Version: X"; with --check also "Latest Version: Y" and "Update Available: Yes|No",
// asking the maker's site named in the settings file, through its proxy. A site that cannot be
// reached or whose answer is not a version number exits 3 with the reason on stderr.
int runVersionCommand(const Context& ctx, QStringList args);

} // namespace holdfolio::cli
