// holdupdate: downloads the signed release archive and installs the new program files beside
// itself. Takes no arguments.
#include "common/Paths.h"
#include "updater/Installer.h"
#include "updater/Signature.h"
#include "updater/UpdateError.h"
#include "updater/UpdateJob.h"
#include "updater/UpdateWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>

using namespace holdfolio;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Holdfolio Update Center"));

    UpdateSource source = readUpdateSource(QSettings(settingsFilePath(), QSettings::IniFormat));
    source.publicKey = builtInPublicKey();
    source.dataFolder = dataFolder();
    source.programFolder = programFolder();

    UpdateJob job(source);
    // An install a kill interrupted is finished before anything else, so the program files are
    // one whole release again.
    try {
        job.installer().recover();
    } catch (const UpdateError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), e.text());
    }

    UpdateWindow window(job);
    window.show();
    return QApplication::exec();
}
