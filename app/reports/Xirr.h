// The money-weighted return of a series of dated cash flows (XIRR): the yearly rate at which
// the flows' present values add up to zero, with years of 365 days.
#pragma once

#include <QDate>
#include <optional>
#include <vector>

namespace holdfolio::reports {

// Money the investor pays in is negative, money taken out (and what is held at the end) is
// positive.
struct CashFlow {
    QDate date;
    double amount = 0;
};

// The rate per year as a fraction (0.1 is 10 %). Nothing when the series has no flow of each
// sign, spans no time, or no rate is found: never a made-up number.
std::optional<double> xirr(const std::vector<CashFlow>& flows);

} // namespace holdfolio::reports
