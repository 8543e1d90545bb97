// An entry given as texts with a kind name, as holdfolio-cli's record options and the rows of
// an import file give it: turned into the entry form's draft (with the position of the
// security and side from the account) and recorded by the same rules as a typed entry.
#pragma once

#include "app/ledger/Recording.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace holdfolio::ledger {

// Each value as typed; unset means "not given" (for a correction: keep what the row holds).
struct TypedEntry {
    QString kind; // a name of typedKindNames()
    std::optional<QString> security, date, shares, price, commission, other, discount, amount,
        ratio, side, firm, memo, tax, symbol, type;
    bool firmOnly = false; // "Cash Adjust Selected Firm Only"
};

// The kind names, in the order the usage lists them: buy sell short cover re-div cash-div
// paid-in split interest deposit withdrawal margin-interest fees cash-adj.
const QStringList& typedKindNames();
bool isTypedKind(const QString& name);

// Records a new entry. The date defaults to today's (from now); the side to "L", "S" for a
// short or cover. A security without a card gets one from symbol and type, else the entry is
// refused as the form would ask for a card. Refusals carry the entry messages in order;
// leave warnings are in warnings.
// What a caller that records many entries keeps of the account, so that each entry need not
// read it again; each is read from the account when empty.
struct AccountView {
    std::function<Position(const QString& security, const QString& side)> position;
    std::function<double()> cashBalance; // the whole account's, rounded to cents
};
EntryResult recordTypedEntry(Database& db, const TypedEntry& typed, valuation::TotalsState& totals,
                             const QDateTime& now, AfterStore after = AfterStore::Run,
                             const AccountView& view = {});

// Corrects the stored row with this ROWID: the values given replace the row's, then the row
// is recorded again with the restatement after it. The kind stays the row's (typed.kind is
// not read). Nothing when there is no such row.
std::optional<EntryResult> correctTypedEntry(Database& db, qint64 rowid, const TypedEntry& typed,
                                             valuation::TotalsState& totals, const QDateTime& now);

// "A/B" or a whole number ("2" is 2 for 1) as the split boxes' two texts; nothing when the text
// is neither.
std::optional<std::pair<QString, QString>> splitRatioTexts(const QString& ratio);

} // namespace holdfolio::ledger
