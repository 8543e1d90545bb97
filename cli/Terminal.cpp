// The password prompt. The terminal's echo is off only while the password is typed; a signal
// that ends the program meanwhile (Ctrl-C, Ctrl-\, a hang-up, kill) restores it first.
#include "cli/Cli.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace holdfolio::cli {
namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

termios savedTerminal{};

extern "C" void restoreTerminalAndEnd(int signal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    const char newline = '\n';
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, &newline, 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

std::optional<QString> askPasswordOnTerminal(const QString& accountName) {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
        return std::nullopt;
    std::array<struct sigaction, kEndingSignals.size()> previous{};
    struct sigaction restore {};
    restore.sa_handler = restoreTerminalAndEnd;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        sigaction(kEndingSignals[i], &restore, &previous[i]);

    // Echo goes off before the prompt shows, so nothing typed after it is ever echoed.
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    writeAll(STDERR_FILENO, QStringLiteral("Password for %1: ").arg(accountName).toLocal8Bit());

    std::string typed;
    typed.reserve(4096); // one buffer, wiped below, for all but very long passwords
    bool gotLine = false;
    for (;;) {
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        gotLine = true;
        if (c == '\n')
            break;
        typed.push_back(c);
    }

    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        sigaction(kEndingSignals[i], &previous[i], nullptr);
    writeAll(STDERR_FILENO, "\n");

    std::optional<QString> password;
    if (gotLine)
        password = QString::fromLocal8Bit(typed.data(), qsizetype(typed.size()));
    explicit_bzero(typed.data(), typed.size());
    return password;
}

} // namespace holdfolio::cli
