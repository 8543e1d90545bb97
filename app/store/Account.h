// The open account: owns its one database connection and announces changes to its data.
// Pages listen to the signals and refresh; no window owns SQL.
//
// Every operation that writes notes what it changed on the connection (Database::noteChange);
// once its work is committed, the account emits each signal named by the notes once, in the
// order declared below. Work that fails or rolls back emits nothing.
#pragma once

#include "app/store/Database.h"

#include <QObject>
#include <QString>
#include <memory>

class QFileSystemWatcher;

namespace holdfolio {

class Account : public QObject {
    Q_OBJECT
public:
    Account(std::unique_ptr<Database> db, const QString& path, QObject* parent = nullptr);
    ~Account() override;

    Database& db() { return *db_; }
    // The account folder, without a closing separator, and its name.
    const QString& path() const { return path_; }
    const QString& name() const { return name_; }

    // Whether the open file is no longer the account's: removed, renamed or replaced behind
    // the program's back. Work done on it from then on would be lost.
    bool fileIsGone() const;
    // Emits fileGone() when the file has gone; the watcher calls it on every change it sees.
    void checkFile();

    // Hands the connection back (to close or compact it); the account is unusable after and
    // announces nothing more.
    std::unique_ptr<Database> release();

signals:
    void transactionsChanged();
    void pricesChanged();
    void cardsChanged();
    void firmsChanged();
    // The account file was removed or replaced; emitted once.
    void fileGone();

private:
    void announce(DataChanges what);

    std::unique_ptr<Database> db_;
    QString path_;
    QString name_;
    QFileSystemWatcher* watcher_ = nullptr;
    bool goneAnnounced_ = false;
};

} // namespace holdfolio
