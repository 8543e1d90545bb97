// Large, deterministic accounts for the valuation benchmarks: the same seed always writes the
// same rows. Rows go straight into invest and info with the signs and amounts the entry form
// gives each kind, over 200 securities, 20 years and several brokerage firms.
#pragma once

#include <QString>

namespace holdfolio::bench {

struct GeneratedAccount {
    QString path;            // the account folder
    QString busiestSecurity; // the security with the most rows
    int busiestRows = 0;
    int transactions = 0; // rows written besides the Info row and the opening deposit
};

// Creates account `name` under root with `transactions` rows. Throws StoreError.
GeneratedAccount generateAccount(const QString& root, const QString& name, int transactions,
                                 quint64 seed = 20240601);

} // namespace holdfolio::bench
