#include "app/store/Account.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <sqlcipher/sqlite3.h>

namespace holdfolio {

Account::Account(std::unique_ptr<Database> db, const QString& path, QObject* parent)
    : QObject(parent), db_(std::move(db)), path_(QDir::cleanPath(path)),
      name_(QFileInfo(path_).fileName()) {
    db_->setChangeObserver([this](DataChanges what) { announce(what); });
    // Another program (or a file manager) may delete or move the file while it is open here.
    // The watcher only wakes the check; the check itself asks the engine about its open file.
    // The folder's own parent sees the folder itself being deleted or renamed.
    if (db_ && QFileInfo::exists(db_->path())) {
        const QDir folder = QFileInfo(db_->path()).absoluteDir();
        watcher_ = new QFileSystemWatcher(
            {db_->path(), folder.path(), QFileInfo(folder.path()).absolutePath()}, this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &Account::checkFile);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &Account::checkFile);
    }
}

Account::~Account() {
    if (db_)
        db_->setChangeObserver({});
}

std::unique_ptr<Database> Account::release() {
    if (watcher_) {
        delete watcher_;
        watcher_ = nullptr;
    }
    if (db_)
        db_->setChangeObserver({});
    return std::move(db_);
}

void Account::announce(DataChanges what) {
    if (what.testFlag(DataChange::Transactions))
        emit transactionsChanged();
    if (what.testFlag(DataChange::Prices))
        emit pricesChanged();
    if (what.testFlag(DataChange::Cards))
        emit cardsChanged();
    if (what.testFlag(DataChange::Firms))
        emit firmsChanged();
}

bool Account::fileIsGone() const {
    if (!db_)
        return false;
    int moved = 0;
    if (sqlite3_file_control(db_->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return !QFileInfo::exists(db_->path());
    return moved != 0;
}

void Account::checkFile() {
    if (goneAnnounced_ || !fileIsGone())
        return;
    goneAnnounced_ = true;
    emit fileGone();
}


} // namespace holdfolio
