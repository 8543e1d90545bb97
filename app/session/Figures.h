// Figures as the windows show them: the valuation's numbers turned into texts (by the named
// pictures) and colours, here and nowhere else.
#pragma once

#include "app/valuation/Holdings.h"

#include <QString>

namespace holdfolio {

inline constexpr const char* kNotAvailable = "N/A";
inline constexpr const char* kClosed = "CLOSED";

// An amount as a summary box shows it: money picture, red when negative (its text holds "(").
struct ShownAmount {
    QString text;
    bool red = false;
};
ShownAmount shownMoney(double value);

// The Activity page's "Cash Balance" and "Account Value".
struct ShownTotals {
    ShownAmount cash, value;
};
ShownTotals shownTotals(const valuation::AccountTotals& totals);

enum class FigureColour { Black, Green, Red };

// The position summary panel.
struct ShownPosition {
    QString avgPrice, totalShares, totalCost, currentValue, gainLoss, percent, side;
    FigureColour totalSharesColour = FigureColour::Black;
    bool totalSharesBold = false;
    bool sellCoverEnabled = false; // the four sell and cover commands
};
// An open position shows its figures; a row without a side shows "N/A" throughout; a closed
// position shows "CLOSED" in bold, green unless the gain of a sale on the row reads negative.
ShownPosition shownPosition(const valuation::PositionSummary& summary);

} // namespace holdfolio
