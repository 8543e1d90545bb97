// Puts new program files in place of the old ones so that a failure or a kill at any moment
// leaves every program file whole, and the set either the old program or the new one.
//
// The new files wait, whole and flushed to disk, in a staging folder inside the program folder
// (one file system, so a rename moves them). A journal, written before the first change, names
// the files and the direction. Each old file is first kept in a backup folder (a hard link, or a
// copy); then each new file is renamed over its old name, so a name never lacks a whole file.
// Removing the journal commits. A failure rolls back from the backups. A kill leaves the journal
// behind; recover(), which every start of the updater runs, finishes in its direction.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace holdfolio {

class Installer {
public:
    explicit Installer(const QString& programFolder);

    const QString& programFolder() const { return programFolder_; }
    // <program folder>/.holdupdate: the staging folder, the backups and the journal.
    QString workFolder() const;
    QString stagingFolder() const;

    // Finishes an interrupted install, then makes an empty staging folder. Throws UpdateError
    // when the program folder cannot be written.
    void prepareStaging();

    // Moves the staged files (names at the staging folder's top) over the program files of the
    // same names, then removes the staging folder and the backups. Throws UpdateError after
    // putting the old files back when a step fails.
    void install(const QStringList& files);

    enum class Recovery { Nothing, Finished, RolledBack };
    // Finishes an install that a kill interrupted, in the direction its journal says, and clears
    // what an earlier run left in the work folder. Throws UpdateError when a step fails; the
    // journal then stays for the next try.
    Recovery recover();

    // Called with a running number before each change on disk, so tests can fail (throw) or end
    // the process at every step in turn.
    void setStepHook(std::function<void(int step)> hook) { hook_ = std::move(hook); }

private:
    struct Journal {
        bool forward = true;
        QStringList replaced; // files that had an old version
        QStringList added;    // files new to the folder
    };

    QString backupFolder() const;
    QString journalPath() const;
    QString programPath(const QString& name) const;
    QString stagedPath(const QString& name) const;
    QString backupPath(const QString& name) const;
    void step();
    void writeJournal(const Journal& journal);
    Journal readJournal() const;
    void removeJournal();
    void keepOld(const QString& name);
    void moveForward(const Journal& journal);
    void rollBack(const Journal& journal);
    void clearWork();

    QString programFolder_;
    std::function<void(int)> hook_;
    int step_ = 0;
};

} // namespace holdfolio
