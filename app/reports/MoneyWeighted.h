// Money-weighted returns (XIRR) beside the simple rate of return: of the whole account, with
// deposits and withdrawals as its flows and its value today as the last, and of each security,
// with its buys, sales, short sales, covers and cash dividends and its current value.
#pragma once

#include "app/reports/Xirr.h"
#include "app/store/Database.h"

#include <QString>
#include <vector>

namespace holdfolio::reports {

inline constexpr const char* kXirrNotAvailable = "N/A";

struct SecurityReturn {
    QString security;
    std::optional<double> rate;
};

struct MoneyWeightedReturns {
    std::optional<double> account;
    std::vector<SecurityReturn> securities; // every traded security, by name
};

// The account's flows: each deposit paid in (negative), each withdrawal (positive), and the
// account's worth on `today` (the holdings' value plus the cash balance).
std::vector<CashFlow> accountFlows(Database& db, const QDate& today);

// Reads the holdings table for the current values: run it after the holdings rebuild.
MoneyWeightedReturns moneyWeightedReturns(Database& db, const QDate& today);

} // namespace holdfolio::reports
