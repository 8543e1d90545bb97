/*
 * Fills a new account with a reproducible stream of synthetic investment transactions. A seeded
 * generator draws each row's day, spread evenly over shape.years, along with its security (skewed
 * toward low numbers), a random price walk and a kind; kinds the position cannot support are
 * turned into ones it can. A Position per security tracks long and short shares and their cost, so
 * sells, covers and splits work on real holdings and basis, while a running cash balance feeds
 * cash adjustments. All invest rows, then one info row per security, go into one database
 * transaction committed at the end. The result also names the security with the most rows.
 */
#include "AccountGenerator.h"

#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/DateText.h"

#include <QDate>
#include <array>
#include <cmath>
#include <vector>

namespace holdfolio::bench {
namespace {

constexpr double kCommission = 9.99;

// splitmix64: small, fast and the same on every platform.
class Random {
public:
    // The same seed always gives the same sequence, so generated accounts match from run to run.
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps 53 bits, so every result is exactly representable in a double.
    double unit() { return double(next() >> 11) / double(1ull << 53); } // [0, 1)
    // n must be positive.
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 state_;
};

// Cost fields hold the summed net amounts of the shares held; rows counts this security's rows,
// used to pick the busiest one.
struct Position {
    double longShares = 0, longCost = 0, shortShares = 0, shortCost = 0;
    double price = 0;
    int rows = 0;
};

// Rounds to cents: 20.256 becomes 20.26.
double cents(double v) {
    return std::round(v * 100) / 100;
}

enum class Kind {
    Buy,
    Sell,
    Short,
    Cover,
    ReDiv,
    CashDiv,
    PaidIn,
    Split,
    Interest,
    Deposit,
    Withdrawal,
    MarginInt,
    Fees,
    CashAdj,
};

// Relative frequencies of the kinds, in enum order.
constexpr std::array<int, 14> kWeights = {32, 16, 5, 4, 8, 8, 2, 1, 5, 6, 4, 3, 5, 1};

// The weights sum to 100. With x = 40: 40 is not below 32, leaving 8, which is below 16, so the
// kind is Sell. Because x is always below the total, the final return is never reached.
Kind pickKind(Random& r) {
    int total = 0;
    for (int w : kWeights)
        total += w;
    int x = r.below(total);
    for (size_t i = 0; i < kWeights.size(); ++i) {
        if (x < kWeights[i])
            return Kind(i);
        x -= kWeights[i];
    }
    return Kind::Buy;
}

} // namespace

GeneratedAccount generateAccount(const QString& root, const QString& name,
                                 const AccountShape& shape) {
    const int transactions = shape.transactions;
    const int securityCount = shape.securities;
    GeneratedAccount out;
    out.transactions = transactions;
    // Both the account's opening cash and the start of the running cash balance.
    const double openingCash = 100000;
    out.path = createAccount(
        root, {name, QStringLiteral("Personal"), QStringLiteral("FIFO "), openingCash});
    std::unique_ptr<Database> db = connectAccount(out.path);
    Random r(shape.seed);

    const QStringList firms = {QStringLiteral("Alpha Brokerage"), QStringLiteral("Beta Securities"),
                               QStringLiteral("Gamma Invest"), QStringLiteral("Delta Trade")};
    std::vector<Position> positions(static_cast<size_t>(securityCount));
    QStringList securities;
    for (int i = 0; i < securityCount; ++i) {
        securities << QStringLiteral("Security %1 Holdings").arg(i + 1, 3, 10, QLatin1Char('0'));
        // Starting prices fall in [5, 200).
        positions[size_t(i)].price = 5 + r.unit() * 195;
    }

    DbTransaction tx(*db);
    // The index of each name in this list is the column number used by set() below: 0 is SECURITY,
    // 7 CATAGORY, 10 CASHDIV, 17 NETCASH.
    RowInserter invest(*db, schema::invest,
                       {"SECURITY", "XDATE", "SHARES", "SHARES_SQL", "PRICE", "COMMISSION", "FEES",
                        "CATAGORY", "NET", "NETD", "CASHDIV", "NEWSHARES", "REC_TIME", "L_S",
                        "SELLGL", "SELLBASIS", "FIRM", "NETCASH"});
    const QDate start(2005, 1, 3);
    const qint64 days = start.daysTo(start.addYears(shape.years));
    double cash = openingCash;
    QDate lastDay;
    int ofDay = 0;
    for (int i = 0; i < transactions; ++i) {
        // Computed in 64 bits so the product cannot overflow. With 7305 days and 100000 rows, row
        // 50000 lands on day 3652 (365250000 / 100000 = 3652.5, truncated).
        const QDate day = start.addDays(qint64(i) * days / transactions);
        // Entered in the order generated, a second apart, so a day's rows sort by entry time
        // into the order in which each split's new shares were counted.
        ofDay = day == lastDay ? ofDay + 1 : 0;
        lastDay = day;
        // Entry time is 09:00 plus one second for each earlier row of the same day; the count
        // restarts on each new day.
        const QDateTime recTime(day, QTime(9, 0).addSecs(ofDay));
        // Squaring the draw makes low-numbered securities busier, so one stands out.
        const int s = int(securityCount * r.unit() * r.unit());
        Position& p = positions[size_t(s)];
        // Moves the price by up to 3% either way, never below 0.5.
        p.price = std::max(0.5, p.price * (1 + (r.unit() - 0.5) * 0.06));
        const double price = cents(p.price);
        const QString& firm = firms[r.below(int(firms.size()))];
        Kind kind = pickKind(r);
        // After these checks, every sell, cover, reinvest, paid-in or split has at least one share
        // to work on.
        if (kind == Kind::Sell && p.longShares < 1)
            kind = Kind::Buy;
        if (kind == Kind::Cover && p.shortShares < 1)
            kind = Kind::Short;
        if ((kind == Kind::ReDiv || kind == Kind::PaidIn || kind == Kind::Split) &&
            p.longShares < 1)
            kind = Kind::CashDiv;

        // Columns never set stay as null QVariants.
        QVariantList row(18); // columns as listed above; empty is NULL
        const auto set = [&](int column, const QVariant& v) { row[column] = v; };
        set(1, toStoredDate(QDateTime(day, QTime(0, 0))));
        set(3, 0.0);
        set(6, 0.0);
        set(11, 0.0);
        set(12, toStoredDate(recTime));
        set(16, firm);
        const auto trade = [&](const char* category, const char* side) {
            set(0, securities[s]);
            set(7, QString::fromLatin1(category));
            set(13, QString::fromLatin1(side));
            ++p.rows;
        };
        // amount is signed, negative for money out; CASHDIV gets its absolute value, and the
        // running cash moves by amount.
        const auto cashRow = [&](const char* category, double amount) {
            set(0, QStringLiteral("Cash Trans"));
            set(7, QString::fromLatin1(category));
            set(8, amount);
            set(9, amount);
            set(17, amount);
            set(10, std::abs(amount));
            cash += amount;
        };
        switch (kind) {
        case Kind::Buy:
        case Kind::Short: {
            const double n = 10 + r.below(491);
            const bool isShort = kind == Kind::Short;
            // 100 shares at 20.25 give a buy net of 2034.99 (cost plus commission) and a short net
            // of 2015.01 (proceeds less commission).
            const double net = cents(isShort ? n * price - kCommission : n * price + kCommission);
            trade(isShort ? "Short" : "Buy", isShort ? "S" : "L");
            set(2, n);
            set(3, n);
            set(4, price);
            set(5, kCommission);
            set(8, net);
            set(9, net);
            set(17, -net);
            (isShort ? p.shortShares : p.longShares) += n;
            (isShort ? p.shortCost : p.longCost) += net;
            cash += isShort ? net : -net;
            break;
        }
        case Kind::Sell:
        case Kind::Cover: {
            const bool isCover = kind == Kind::Cover;
            double& held = isCover ? p.shortShares : p.longShares;
            double& cost = isCover ? p.shortCost : p.longCost;
            // One draw in four closes the whole holding, rounded down; otherwise a random part of
            // at least 1 share. Since held is at least 1, n never exceeds floor(held).
            const double n =
                r.below(4) == 0 ? std::floor(held) : std::max(1.0, std::floor(held * r.unit()));
            // Average cost per held share. Holding 200 shares costing 4000 gives an average of 20;
            // selling 50 at 25 gives net 1240.01, basis 1000 and a gain of 240.01.
            const double avg = cost / held;
            const double net = cents(isCover ? n * price + kCommission : n * price - kCommission);
            const double basis = n * avg;
            trade(isCover ? "Cover" : "Sell", isCover ? "S" : "L");
            set(2, n);
            set(3, -n);
            set(4, price);
            set(5, kCommission);
            set(8, net);
            set(9, -basis);
            set(17, net);
            set(15, basis);
            set(14, isCover ? basis - net : net - basis);
            // Shares and cost drop together, so the average cost of what remains is unchanged.
            held -= n;
            cost -= basis;
            cash += isCover ? -net : net;
            break;
        }
        case Kind::ReDiv: {
            // Reinvests 1 to 10 shares at the current price; this adds to cost and leaves cash
            // unchanged.
            const double n = 1 + r.below(10);
            const double net = cents(n * price);
            trade("Re-Div", "L");
            set(2, n);
            set(3, n);
            set(4, price);
            set(5, 0.0);
            set(8, net);
            set(9, net);
            set(17, net);
            p.longShares += n;
            p.longCost += net;
            break;
        }
        case Kind::PaidIn: {
            const double n = 1 + r.below(5);
            // The cost per share once n shares are added without cost, times n: 100 shares costing
            // 2000 with n = 5 gives 5 × 2000 / 105 ≈ 95.24. It is not rounded, and longCost stays
            // the same.
            const double net = n * p.longCost / (p.longShares + n);
            trade("PdInShares", "L");
            set(2, n);
            set(3, n);
            set(8, net);
            set(9, 0.0);
            set(17, net);
            p.longShares += n;
            break;
        }
        case Kind::Split: {
            static const std::array<std::pair<int, int>, 4> ratios = {
                std::pair{2, 1}, std::pair{3, 2}, std::pair{3, 1}, std::pair{1, 2}};
            const auto [a, b] = ratios[size_t(r.below(4))];
            // A 3/2 split on 100 shares adds 50; a 1/2 split gives -50. The price is scaled by b/a
            // so the value held stays the same.
            const double added = p.longShares * a / b - p.longShares;
            trade("", "L");
            set(7, QStringLiteral("Split %1/%2").arg(a).arg(b));
            set(11, added);
            p.longShares += added;
            p.price = p.price * b / a;
            break;
        }
        case Kind::CashDiv: {
            // Dividends of 5 to 205, rounded to cents.
            const double amount = cents(5 + r.unit() * 200);
            set(0, securities[s]);
            set(7, QStringLiteral("Cash-Div"));
            set(8, amount);
            set(9, amount);
            set(17, amount);
            set(10, amount);
            cash += amount;
            ++p.rows;
            break;
        }
        case Kind::Interest:
            cashRow("Interest", cents(1 + r.unit() * 50));
            break;
        case Kind::Deposit:
            cashRow("Deposit", cents(1000 + r.unit() * 20000));
            break;
        case Kind::Withdrawal:
            cashRow("Withdrawal", -cents(100 + r.unit() * 5000));
            break;
        case Kind::MarginInt:
            cashRow("Margin Int", -cents(1 + r.unit() * 100));
            break;
        case Kind::Fees:
            cashRow("Fees", -cents(1 + r.unit() * 30));
            break;
        case Kind::CashAdj: {
            // Picks a cash target within 50 of the running balance and stores the difference as
            // the amount. CASHDIV is then overwritten with the target instead of the amount's
            // absolute value.
            const double target = cents(cash + (r.unit() - 0.5) * 100);
            cashRow("Cash Adj", cents(target - cash));
            row[10] = target;
            break;
        }
        }
        invest.insert(row);
    }

    RowInserter info(*db, schema::info,
                     {"SECURITY", "XTYPE", "SYMBOL", "EXCHANGE", "CURR_PRICE", "HIGHPRICE",
                      "LOWPRICE", "VOLUME", "CHANGE1", "QUOTE_DATE", "BID", "ASK", "COMPANY"});
    // Security types cycle with the security index.
    static const char* types[] = {"Stock", "Mutual Fund", "Bond", "Option"};
    for (int i = 0; i < securityCount; ++i) {
        const double price = cents(positions[size_t(i)].price);
        // Symbols are S001, S002 and so on, matching the security numbers; quote fields besides
        // the current price are stored as text.
        info.insert({securities[i], QString::fromLatin1(types[i % 4]),
                     QStringLiteral("S%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                     QStringLiteral("New York Stock Exchange"), price,
                     QString::number(price * 1.02, 'f', 2), QString::number(price * 0.98, 'f', 2),
                     QString::number(10000 + i * 37), QStringLiteral("+0.10"),
                     QStringLiteral("6/1/2024"), QString::number(price - 0.01, 'f', 2),
                     QString::number(price + 0.01, 'f', 2),
                     securities[i] + QStringLiteral(" Inc")});
        // Strictly greater, so on a tie the lower-numbered security stays the busiest.
        if (positions[size_t(i)].rows > out.busiestRows) {
            out.busiestRows = positions[size_t(i)].rows;
            out.busiestSecurity = securities[i];
        }
    }
    // No generated row is committed until this point.
    tx.commit();
    return out;
}

} // namespace holdfolio::bench
