// A small account whose report figures are worked out by hand in the tests, on top of the
// valuation fixture (which writes rows the way the entry form does).
#pragma once

#include "tests/valuation/ValuationFixture.h"

namespace holdfolio::test {

// A trade (Buy, Sell, Short, Cover) with price and costs as the entry form stores it:
// COMMISSION holds the commission and the other fees, FEES the other fees alone; a sale's
// basis is its SELLBASIS.
qint64 trade(ValuationFixture& f, const QString& category, const QString& security,
             const QString& date, double shares, double price, double commission, double fees,
             double net, double basis = 0, const QString& firm = {});

// The hand-worked account (figures in test_reports.cpp):
//   cards ACME 12, BETA 20, SHRT 8 (type "Stock")
//   2003-01-02 Deposit 10,000        2003-01-10 Buy ACME 100 @ 10, comm 10, net 1,010 (Alpha)
//   2003-02-01 Buy BETA 10 @ 20, comm 5, net 205 (Beta)
//   2003-03-01 Buy ACME 50 @ 11, comm 12 with fees 2, net 562 (Alpha)
//   2003-04-01 Cash-Div BETA 15      2003-05-01 Short SHRT 20 @ 10, comm 10, net 190 (Alpha)
//   2003-06-01 Sell ACME 60 @ 12, comm 10, net 710, basis 628.80 (Beta)
//   2003-07-01 Interest 5            2003-08-01 Withdrawal 100
void fillSampleAccount(ValuationFixture& f);

} // namespace holdfolio::test
