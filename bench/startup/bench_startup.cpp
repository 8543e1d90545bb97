// Cold start of the two programs as whole processes: `holdfolio-cli info` of an account, and the
// window program up to its first shown window (offscreen). Prints the median of several runs.
#include "app/store/Accounts.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

double medianMs(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs + 1; ++i) { // the first run warms the file cache and is not counted
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        p.waitForFinished(60000);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (p.exitCode() != 0)
            QTextStream(stderr) << program << " exited with " << p.exitCode() << ": "
                                << p.readAllStandardError() << '\n';
        if (i > 0)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    holdfolio::createAccount(
        holdfolio::accountsRoot(home.path()),
        {QStringLiteral("Bench"), QStringLiteral("Personal"), QStringLiteral("FIFO "), 1000});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOLDFOLIO_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOLDFOLIO_QUIT_AFTER_SHOW"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    const int runs = 11;
    QTextStream out(stdout);
    out << "cli_info_cold: "
        << medianMs(QStringLiteral(HOLDFOLIO_CLI_PATH),
                    {QStringLiteral("info"), QStringLiteral("Bench")}, env, runs)
        << " ms\n";
    out << "gui_start_to_first_window: "
        << medianMs(QStringLiteral(HOLDFOLIO_GUI_PATH), {}, env, runs) << " ms\n";
    return 0;
}
