// A helper process for the updater tests: runs an install or a recovery in a program folder and
// kills itself (SIGKILL, no clean-up of any kind) before step KILL, or fails at step FAIL.
//
//   updater_install_child install|recover FOLDER KILL [FAIL] [FILE...]
#include "updater/Installer.h"
#include "updater/UpdateError.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4) {
        std::fputs("usage: updater_install_child install|recover FOLDER KILL FAIL [FILE...]\n",
                   stderr);
        return 2;
    }
    const int killAt = args[2].toInt();
    const int failAt = args[3].toInt();
    holdfolio::Installer installer(args[1]);
    installer.setStepHook([&](int step) {
        if (step == killAt) {
            std::raise(SIGKILL);
        }
        if (step == failAt) {
            throw holdfolio::UpdateError(QStringLiteral("Injected failure."));
        }
    });
    try {
        if (args[0] == u"install") {
            installer.install(args.mid(4));
        } else {
            installer.recover();
        }
    } catch (const holdfolio::UpdateError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
