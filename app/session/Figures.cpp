/*
 * Turns valuation numbers into the texts and colours the summary boxes show. shownPosition takes
 * one of three paths by the summary's state: open, no side, or closed.
 */
#include "app/session/Figures.h"

#include "common/FormatFloat.h"

namespace holdfolio {

ShownAmount shownMoney(double value) {
    ShownAmount a;
    a.text = formatFloat(pictures::kMoney, value);
    // Red is read from the formatted text, so it follows the money picture's parentheses rather
    // than the sign of value.
    a.red = a.text.contains(u'(');
    return a;
}

ShownTotals shownTotals(const valuation::AccountTotals& totals) {
    return {shownMoney(totals.cash), shownMoney(totals.value)};
}

ShownPosition shownPosition(const valuation::PositionSummary& summary) {
    ShownPosition p;
    if (summary.open()) {
        p.sellCoverEnabled = true;
        p.side = summary.side;
        p.avgPrice = formatFloat(pictures::kUnitPrice, summary.averagePrice);
        p.totalShares = formatFloat(pictures::kShares, summary.totalShares);
        p.totalCost = formatFloat(pictures::kMoneyTrimmed, summary.totalCost);
        p.currentValue = formatFloat(pictures::kMoneyTrimmed, summary.currentValue);
        p.gainLoss = formatFloat(
            summary.isShort() ? pictures::kMoneyTrimmed : pictures::kSignedMoney, summary.gain);
        p.percent = formatFloat(summary.isShort() ? pictures::kShortPercent : pictures::kPercent,
                                summary.percent) +
                    u' ' + p.side;
        return p;
    }

    const QString na = QLatin1StringView(kNotAvailable);
    // All seven texts start as "N/A"; a row with no side returns with them unchanged.
    p.avgPrice = p.totalShares = p.totalCost = p.currentValue = p.gainLoss = p.percent = p.side =
        na;
    if (summary.state == valuation::PositionSummary::State::NoSide)
        return p;
    p.totalShares = QLatin1StringView(kClosed);
    p.totalSharesBold = true;
    // A closed position shows its sale gain and percent only when the summary has them; otherwise
    // they stay "N/A".
    if (summary.saleGain)
        p.gainLoss = formatFloat(pictures::kSignedMoney, *summary.saleGain);
    if (summary.salePercent)
        p.percent = formatFloat(pictures::kPercent, *summary.salePercent) + u' ' + p.side;
    // The colour checks the gain text for "-", so a gain left at "N/A" colours the text green.
    p.totalSharesColour = p.gainLoss.contains(u'-') ? FigureColour::Red : FigureColour::Green;
    return p;
}

} // namespace holdfolio
