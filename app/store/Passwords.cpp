#include "app/store/Passwords.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace holdfolio {

void keepSecretsOutOfCoreDumps() {
    // RLIMIT_CORE alone is ignored when the system pipes core files to a collector; not being
    // dumpable stops those as well.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

} // namespace holdfolio
