/*
 * Runs every event through QApplication::notify; a std::exception thrown by a handler is shown
 * over the active window, and the event counts as unhandled.
 */
#include "app/ui/Application.h"

#include "app/session/AccountSession.h"
#include "app/ui/MessageBox.h"

#include <exception>

namespace holdfolio {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationDisplayName(QLatin1StringView(kApplicationTitle));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showError(activeWindow(), e);
    }
    return false;
}

} // namespace holdfolio
