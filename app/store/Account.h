// The open account: owns its one database connection and announces changes to its data.
// Pages listen to the signals and refresh; no window owns SQL.
#pragma once

#include "app/store/Database.h"

#include <QObject>
#include <QString>
#include <memory>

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

    // Hands the connection back (to close or compact it); the account is unusable after.
    std::unique_ptr<Database> release() { return std::move(db_); }

signals:
    void transactionsChanged();
    void pricesChanged();
    void cardsChanged();
    void firmsChanged();

private:
    std::unique_ptr<Database> db_;
    QString path_;
    QString name_;
};

} // namespace holdfolio
