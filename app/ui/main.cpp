// holdfolio: the window program. Start-up order: the application title is set, the main window
// is created (hidden) and reads the settings, the start-up form is shown modally unless the user
// chose not to see it, then the main window shows and its first activation opens the Accounts
// dialog.
#include "app/settings/Settings.h"
#include "app/ui/AboutDialog.h"
#include "app/store/Passwords.h"
#include "app/ui/Application.h"
#include "app/ui/Icons.h"
#include "app/ui/MainWindow.h"
#include "common/Paths.h"

int main(int argc, char** argv) {
    holdfolio::keepSecretsOutOfCoreDumps();
    holdfolio::Application app(argc, argv);
    app.setWindowIcon(holdfolio::icons::application());

    holdfolio::MainWindow main(holdfolio::dataFolder(), std::make_unique<holdfolio::Settings>());

    // The start-up benchmark measures up to the first shown window and stops there.
    if (qEnvironmentVariableIsSet("HOLDFOLIO_QUIT_AFTER_SHOW")) {
        holdfolio::AboutDialog startup(&main);
        startup.show();
        QCoreApplication::processEvents();
        return 0;
    }
    main.showStartupForm();
    main.show();
    return app.exec();
}
