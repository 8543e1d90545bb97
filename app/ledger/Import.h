// Importing transactions from a CSV file, as brokers and other trackers export them: every row
// recorded by the rules of a typed entry, the whole file as one transaction. A bad row refuses
// the file with its line number and the reason, and the account stays as it was.
//
// Header row: kind,date,security,symbol,shares,price,commission,amount,ratio and optionally
// firm,memo, in any order. Kinds are record's (typedKindNames()) and the plain names dividend
// (cash-div), reinvest (re-div), fee (fees), and price, which records nothing and sets the
// security's current price on its card. Rows are taken in date order; rows of one day in the
// file's order.
#pragma once

#include "app/ledger/TypedEntry.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

namespace holdfolio::ledger {

struct ImportResult {
    int rows = 0;    // rows recorded
    int line = 0;    // the refused row's line in the file
    QString refusal; // "line N: reason"; empty when the file was imported

    bool done() const { return refusal.isEmpty(); }
};

// Called now and then with the rows done and the rows in all.
using ImportProgress = std::function<void(int done, int total)>;

// The file's records (header first), each field unquoted; at most maxRecords.
QList<QStringList> readCsvRecords(const QByteArray& data, int maxRecords = -1);

// Imports the file's rows into the account, then runs the after-store steps once. Throws
// StoreError on a storage failure, with nothing imported.
ImportResult importCsv(Database& db, const QByteArray& data, valuation::TotalsState& totals,
                       const QDateTime& now, const ImportProgress& progress = {});

} // namespace holdfolio::ledger
