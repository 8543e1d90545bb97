// A small account in a temporary folder, and rows written the way the entry form writes them
// (signs and amounts by transaction kind), so each test states only the figures it is about.
#pragma once

#include "app/store/Account.h"
#include "app/store/Database.h"
#include "app/store/Rows.h"

#include <QTemporaryDir>
#include <memory>

namespace holdfolio::test {

class ValuationFixture {
public:
    explicit ValuationFixture(double startingCash = 0);
    Database& db() { return account_->db(); }
    // The open account, whose signals announce what the builds change.
    Account& account() { return *account_; }
    // The data folder holding the account "Test", for holdfolio-cli --home.
    QString home() const { return home_.path(); }
    // The account's folder.
    const QString& path() const { return path_; }
    // Closes the account so that another program can open it.
    void close() { account_.reset(); }

    // A security card with a current price; the quote columns get recognisable texts.
    void card(const QString& security, double price, const QString& symbol = {});

    // Trades. date is "YYYY-MM-DD"; net is the row's NET; firm is optional.
    qint64 buy(const QString& security, const QString& date, double shares, double net,
               const QString& firm = {});
    qint64 shortSale(const QString& security, const QString& date, double shares, double net,
                     const QString& firm = {});
    // basis is the SELLBASIS the sale was recorded with (NETD = -basis).
    qint64 sell(const QString& security, const QString& date, double shares, double net,
                double basis, const QString& firm = {});
    qint64 cover(const QString& security, const QString& date, double shares, double net,
                 double basis, const QString& firm = {});
    qint64 reDiv(const QString& security, const QString& date, double shares, double net,
                 const QString& side = QStringLiteral("L"));
    qint64 paidIn(const QString& security, const QString& date, double shares, double net,
                  const QString& side = QStringLiteral("L"));
    // category is the full split category, e.g. "Split 2/1".
    qint64 split(const QString& security, const QString& date, const QString& category,
                 double newShares, const QString& side = QStringLiteral("L"));
    // Cash rows on "Cash Trans" (or a security's cash dividend): amount signed as stored.
    qint64 cash(const QString& category, const QString& date, double amount,
                const QString& security = QStringLiteral("Cash Trans"), const QString& firm = {});
    // Any row; SHARES_SQL, NEWSHARES and FEES default to 0 and REC_TIME to the next second.
    qint64 row(RowValues values);

    // Every row of the tables, ROWID first, as text: equal snapshots mean equal tables.
    QString snapshot(const QStringList& tables);

private:
    QTemporaryDir home_;
    QString path_;
    std::unique_ptr<Account> account_;
    int entries_ = 0;
};

} // namespace holdfolio::test
