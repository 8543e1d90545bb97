#include "cli/Cli.h"

namespace holdfolio::cli {

int runRebuild(const Context& ctx, const QStringList& args) {
    Q_UNUSED(args);
    ctx.err << "rebuild: not available yet\n";
    return kUsage;
}

} // namespace holdfolio::cli
