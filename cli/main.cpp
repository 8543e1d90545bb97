// holdfolio-cli: the account core for scripts. The commands and their usage are in Commands.cpp.
#include "app/store/Passwords.h"
#include "app/store/StoreError.h"
#include "cli/Cli.h"
#include "cli/ReportCommands.h"
#include "common/Paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIODevice>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace holdfolio;
using namespace holdfolio::cli;

namespace {

// Standard output that keeps the first write error, for the check before a command reports
// success: output lost to a full disk is a failure, not a result.
class StandardOutput : public QIODevice {
public:
    // Unbuffered, so every flush of the QTextStream goes straight to writeData and a write error
    // is recorded as it happens.
    StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Zero while every write has succeeded; after that the errno of the first failure, which later
    // failures never replace.
    int failure() const { return failure_; }

protected:
    // The device is write-only, so a read always fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        qint64 done = 0;
        // Interrupted writes are retried and partial writes continue from where they stopped, so
        // one call either writes all of size bytes or fails.
        while (done < size) {
            const ssize_t n = ::write(STDOUT_FILENO, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (!failure_)
                    failure_ = n < 0 ? errno : ENOSPC;
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int failure_ = 0;
};

// A UsageError thrown by a command prints that command's short usage; one thrown before a command
// is found prints the general usage; any other Error prints its own text and gives kStorage.
// --help or -h anywhere after the command name shows its full usage instead of running it.
int run(QStringList args, QTextStream& out, QTextStream& err) {
    try {
        QString home = dataFolder();
        // A --home on the command line replaces the data folder and is made absolute and clean
        // before any command sees the Context.
        if (auto h = takeOption(args, QStringLiteral("--home")))
            home = QDir::cleanPath(QDir(*h).absolutePath());
        const Context ctx{home, out, err};
        if (args.isEmpty())
            throw UsageError{};
        const QString first = args.takeFirst();
        if (first == u"--help" || first == u"-h")
            return runHelp(ctx, {});
        if (first == u"--version") {
            out << "holdfolio-cli " << HOLDFOLIO_VERSION_TEXT << '\n';
            return kDone;
        }
        const Command* command = findCommand(first);
        if (!command)
            throw UsageError{QStringLiteral("unknown command ") + first};
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
            out << commandUsage(*command, true);
            return kDone;
        }
        try {
            return command->run(ctx, args);
        } catch (const UsageError& e) {
            err << "holdfolio-cli: " << e.text << '\n' << commandUsage(*command, false);
            return kUsage;
        }
    } catch (const UsageError& e) {
        if (!e.text.isEmpty())
            err << "holdfolio-cli: " << e.text << '\n';
        err << usageText();
        return kUsage;
    } catch (const Error& e) {
        err << e.text() << '\n';
        return kStorage;
    }
}

} // namespace

int main(int argc, char** argv) {
    keepSecretsOutOfCoreDumps();
    // A reader that went away (`| head`) ends the program quietly, as it does other tools.
    std::signal(SIGPIPE, SIG_DFL);
    // Painting a report (PDF) needs a GUI application and drawing a chart a widget application;
    // everything else runs without one.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // Only a leading --home and its value are dropped here, so the two checks below see the
    // command name first; run() gets the whole list again from app.arguments().
    if (given.size() >= 2 && given.first() == u"--home")
        given.remove(0, 2);
    std::unique_ptr<QCoreApplication> application;
    const bool widgets = chartNeedsWidgets(given);
    if (widgets || reportNeedsGui(given)) {
        // With no display and no platform chosen, the offscreen platform lets the GUI application
        // start on a machine without a screen; a QT_QPA_PLATFORM the user set is kept.
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (widgets)
            application = std::make_unique<QApplication>(argc, argv);
        else
            application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    StandardOutput stdoutDevice;
    QTextStream out(&stdoutDevice);
    QTextStream err(stderr);
    int code = run(app.arguments().mid(1), out, err);
    // The flush must come before failure() is read, or text still held by the stream could fail
    // unnoticed.
    out.flush();
    // A lost write turns a success into kStorage: a command that returned kDone but whose output
    // hit a full disk exits kStorage, with the strerror text on stderr. A closed pipe changes the
    // exit code the same way but prints no message.
    if (const int failure = stdoutDevice.failure(); failure && failure != EPIPE) {
        err << "holdfolio-cli: the output could not be written: "
            << QString::fromLocal8Bit(std::strerror(failure)) << '\n';
        if (code == kDone)
            code = kStorage;
    } else if (failure == EPIPE && code == kDone) {
        code = kStorage;
    }
    err.flush();
    return code;
}
