// Storing an entry: the row of invest each kind writes, with its amounts read back from the
// figures as shown, the security card it needs, the firm it names, the security's price, and
// the account totals after it; corrections of stored rows with the average-cost restatement
// of the security's sales. Each call is one database transaction: a refusal or a failure
// anywhere leaves the account as it was, and a stored entry is announced once.
#pragma once

#include "app/ledger/Entry.h"
#include "app/valuation/Holdings.h"

#include <QList>
#include <optional>

namespace holdfolio::ledger {

struct EntryResult {
    enum class Status {
        Stored,
        Refused,   // messages say why; nothing was stored
        NeedsCard, // the security has no card: ask for one, put it in draft.newCard, try again
    };
    Status status = Status::Refused;
    QList<EntryMessage> messages;    // Refused: the refusals, in order
    QList<EntryMessage> warnings;    // shown, but they did not stop the entry
    qint64 rowid = 0;                // Stored: the row's ROWID
    valuation::AccountTotals totals; // Stored: the account's cash and value after it

    bool stored() const { return status == Status::Stored; }
};

// How much of the work after the row recordEntry does. Skip: the entry is one of many that the
// caller records inside a transaction of its own (an import), which it rolls back when any
// entry is refused or fails, and the account-wide steps run once at its end.
enum class AfterStore { Run, Skip };

// Records the entry: a new row, or the corrected row when draft.correction is set. Runs the
// leave checks and the kind's conditions, makes the card from draft.newCard when the security
// has none, writes the row, adds its firm to BFirm, sets the security's price, then (with
// AfterStore::Run) stores the account totals under `totals`' view and copies the holdings'
// symbols into the transactions. A correction then restates the average cost of the
// security's sales. Throws StoreError on a storage failure, with nothing stored.
EntryResult recordEntry(Database& db, const EntryDraft& draft, valuation::TotalsState& totals,
                        AfterStore after = AfterStore::Run);

// The previous balance a balance adjustment starts from: the account's cash, or the firm's
// alone with "Cash Adjust Selected Firm Only", rounded to cents.
double previousCashBalance(Database& db, const CashDraft& draft);
// Records a cash transaction, or corrects one. No amount is checked; empty counts as 0.
EntryResult recordCashTransaction(Database& db, const CashDraft& draft,
                                  valuation::TotalsState& totals,
                                  AfterStore after = AfterStore::Run);

// The steps after any change of the transactions: the account's cash balance and value into
// the Info row, and the holdings' symbols into the transactions (of that security alone when
// one is given: the rows an entry touched).
valuation::AccountTotals afterStoreSteps(Database& db, valuation::TotalsState& totals,
                                         const QString& security = {});

// Writes the security's current price into its card. False when it has no card.
bool setSecurityPrice(Database& db, const QString& security, double price);
// Adds the firm to BFirm when no record has that name; an empty name adds nothing.
void recordFirm(Database& db, const QString& firm);

// A stored row opened for correction: its draft (or cash draft) with the boxes filled from the
// row and the position of its security and side, or the warning that refuses the correction.
struct CorrectionStart {
    std::optional<EntryDraft> entry;
    std::optional<CashDraft> cash;
    std::optional<QString> refusal;
};
// Nothing when there is no such row.
std::optional<CorrectionStart> editSelectedRow(Database& db, qint64 rowid);

} // namespace holdfolio::ledger
