#include "app/store/Account.h"

#include <QDir>
#include <QFileInfo>

namespace holdfolio {

Account::Account(std::unique_ptr<Database> db, const QString& path, QObject* parent)
    : QObject(parent), db_(std::move(db)), path_(QDir::cleanPath(path)),
      name_(QFileInfo(path_).fileName()) {
    db_->setChangeObserver([this](DataChanges what) { announce(what); });
}

Account::~Account() {
    if (db_)
        db_->setChangeObserver({});
}

std::unique_ptr<Database> Account::release() {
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

} // namespace holdfolio
