// Large, deterministic accounts for the valuation benchmarks and tests: the same shape always
// writes the same rows. Rows go straight into invest and info with the signs and amounts the
// entry form gives each kind (a split's new shares counted from the position as entered so far),
// over 200 securities, 20 years and several brokerage firms unless told otherwise.
#pragma once

#include <QString>

namespace holdfolio::bench {

struct GeneratedAccount {
    QString path;            // the account folder
    QString busiestSecurity; // the security with the most rows
    int busiestRows = 0;
    int transactions = 0; // rows written besides the Info row and the opening deposit
};

struct AccountShape {
    int transactions = 1000;
    int securities = 200;
    int years = 20; // the transactions are spread evenly over them, a day's rows a second apart
    quint64 seed = 20240601;
};

// Creates account `name` under root. Throws StoreError.
GeneratedAccount generateAccount(const QString& root, const QString& name,
                                 const AccountShape& shape);

} // namespace holdfolio::bench
