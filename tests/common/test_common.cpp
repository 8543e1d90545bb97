/*
 * Checks the shared number and date helpers. formatFloat renders values through patterns of up to
 * three ';'-separated sections. roundHalfAway rounds half away from zero on the decimal form of a
 * value, and parseShownAmount reads shown text back into a number. Each data-driven pair feeds
 * rows to one helper and compares exact results. The other tests check that values needing no
 * rounding keep every bit, and that stored date text round-trips and sorts.
 */
#include "common/DateText.h"
#include "common/FormatFloat.h"

#include <QtTest>
#include <bit>
#include <cmath>

using namespace holdfolio;

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    // Sections are positive;negative;zero. With a single section, a negative value is shown with a
    // minus sign.
    void formatFloat_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        const QString money = QStringLiteral("$#,##0.00;(#,##0.00)");
        QTest::newRow("money") << money << 1234.5 << "$1,234.50";
        QTest::newRow("money negative") << money << -1234.5 << "(1,234.50)";
        QTest::newRow("millions") << money << 1234567.891 << "$1,234,567.89";
        // The nearest double to 1.005 lies just below it, yet it shows as 1.01, because rounding
        // follows the decimal form rather than the binary value.
        QTest::newRow("half up on decimal form") << money << 1.005 << "$1.01";
        QTest::newRow("half away from zero") << money << -2.675 << "(2.68)";
        // −0.001 rounds to 0.00 and is then shown with the positive section, not as (0.00).
        QTest::newRow("tiny negative is zero") << money << -0.001 << "$0.00";
        QTest::newRow("zero") << money << 0.0 << "$0.00";
        QTest::newRow("below one") << money << 0.5 << "$0.50";
        // 999.995 rounds to 1000.00, which gains both a digit and a group separator.
        QTest::newRow("carry into new digit") << money << 999.995 << "$1,000.00";
        QTest::newRow("plain") << "#,##0.00" << 10.2299 << "10.23";
        // Each # after the point is an optional digit: 10.2299 keeps four decimals, while 10.5
        // drops its trailing zeros.
        QTest::newRow("optional decimals") << "#,##0.####" << 10.2299 << "10.2299";
        QTest::newRow("optional decimals trimmed") << "#,##0.####" << 10.5 << "10.5";
        QTest::newRow("integer") << "#,##0" << 2.5 << "3";
        QTest::newRow("no grouping") << "0.00" << 12345.678 << "12345.68";
        QTest::newRow("single section negative") << "0.00" << -3.14159 << "-3.14";
        QTest::newRow("percent literal") << "0.00%" << 20.1666 << "20.17%";
        // The third section is used for zero, and a quoted part in it is shown as literal text.
        QTest::newRow("three sections zero") << "0.00;(0.00);\"nil\"" << 0.0 << "nil";
        QTest::newRow("large") << "0.00" << 123456789012.345 << "123456789012.35";
    }
    void formatFloat() {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(holdfolio::formatFloat(pattern, value), shown);
    }

    void roundHalfAway_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half a cent up on the decimal form") << 1.005 << 2 << 1.01;
        QTest::newRow("away from zero below it") << -2.675 << 2 << -2.68;
        QTest::newRow("below half") << 2.674999 << 2 << 2.67;
        QTest::newRow("carry") << 999.995 << 2 << 1000.0;
        QTest::newRow("whole") << 2.5 << 0 << 3.0;
        QTest::newRow("negative whole") << -2.5 << 0 << -3.0;
        // −0.004 rounds to zero, and the test also requires that zero to be positive.
        QTest::newRow("to zero, not minus zero") << -0.004 << 2 << 0.0;
        QTest::newRow("large") << 123456789012.345 << 2 << 123456789012.35;
        QTest::newRow("tiny") << 1e-20 << 2 << 0.0;
    }
    void roundHalfAway() {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, rounded);
        const double got = holdfolio::roundHalfAway(value, places);
        QCOMPARE(got, rounded);
        // A set sign bit with a zero result would mean −0, which must never come back.
        QVERIFY(!std::signbit(got) || got != 0);
    }

    // A value with no more decimals than asked for comes back bit for bit, even where its
    // neighbours share its 15-digit form, so rounding a stored figure never moves it.
    void roundHalfAwayKeepsWhatNeedsNoRounding() {
        // Each value and both of its neighbouring doubles from nextafter must come back with
        // identical bits after rounding to two places.
        for (double v : {1234.56, 0.1 + 0.2, 1e15 + 0.25, -7.1, 3.0}) {
            for (double x : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300)}) {
                const double got = holdfolio::roundHalfAway(x, 2);
                QVERIFY2(std::bit_cast<quint64>(got) == std::bit_cast<quint64>(x),
                         qPrintable(QString::number(x, 'g', 17)));
            }
        }
        // Infinity and NaN pass through unchanged.
        QCOMPARE(holdfolio::roundHalfAway(qInf(), 2), qInf());
        QVERIFY(qIsNaN(holdfolio::roundHalfAway(qQNaN(), 2)));
    }

    void parseShownAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("money") << "$1,234.50" << 1234.5 << true;
        // Parentheses mark a negative amount, as the money pattern prints it. The currency sign
        // and group separators are accepted.
        QTest::newRow("parentheses") << "(1,234.50)" << -1234.5 << true;
        QTest::newRow("minus") << "-3.14" << -3.14 << true;
        // Blank text, or trailing letters after digits, gives no value rather than a partial
        // parse.
        QTest::newRow("blank") << "  " << 0.0 << false;
        QTest::newRow("letters") << "12abc" << 0.0 << false;
    }
    void parseShownAmount() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, valid);
        const auto got = holdfolio::parseShownAmount(text);
        QCOMPARE(got.has_value(), valid);
        if (valid)
            QCOMPARE(*got, value);
    }

    void storedDatesSortAndRoundTrip() {
        const QDateTime t(QDate(2024, 2, 29), QTime(9, 5, 7));
        // Stored text is "yyyy-MM-dd HH:mm:ss" with zero padding. A leap day checks that the date
        // is kept as given.
        QCOMPARE(toStoredDate(t), QStringLiteral("2024-02-29 09:05:07"));
        QCOMPARE(*fromStoredDate(toStoredDate(t)), t);
        // A date without a time also parses.
        QCOMPARE(fromStoredDate(QStringLiteral("2024-03-01"))->date(), QDate(2024, 3, 1));
        QVERIFY(!fromStoredDate(QStringLiteral("not a date")));
        // Fields run from year down to second at fixed widths, so comparing stored strings orders
        // them by time.
        QVERIFY(toStoredDate(QDate(2023, 12, 31)) < toStoredDate(t));
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "test_common.moc"
