// holdfolio: the window program. Start-up order: the main window is created (hidden) and reads
// the settings, the start-up form is shown modally, then the main window shows and its first
// activation opens the Accounts dialog.
#include "app/settings/Settings.h"
#include "app/store/Passwords.h"
#include "app/ui/Application.h"
#include "app/ui/Icons.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmMain.h"
#include "common/Paths.h"

int main(int argc, char** argv) {
    holdfolio::keepSecretsOutOfCoreDumps();
    holdfolio::Application app(argc, argv);
    app.setWindowIcon(holdfolio::icons::application());

    const QString data = holdfolio::dataFolder();
    holdfolio::TfrmMain main(data, std::make_unique<holdfolio::Settings>());
    holdfolio::TfrmAbout startup(&main);

    // The start-up benchmark measures up to the first shown window and stops there.
    if (qEnvironmentVariableIsSet("HOLDFOLIO_QUIT_AFTER_SHOW")) {
        startup.show();
        QCoreApplication::processEvents();
        return 0;
    }
    startup.exec();
    main.show();
    return app.exec();
}
