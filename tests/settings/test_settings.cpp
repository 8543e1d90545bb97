/*
 * Checks how Settings reads and writes the ini profile, with the quote-service password kept in a
 * secret store instead of the file, along with the helpers that read and write proxy, font, colour
 * and port texts and scramble passwords kept by older files. init gives each test its own ini
 * file, named after the test function, and a fresh in-memory secret store. open builds a new
 * Settings over those two each time, so a read through a second object shows only what the first
 * really wrote. raw and fileBytes read the file directly, to prove what was stored and what was
 * left out. Where the number of store calls matters, a CountingSecretStore takes the in-memory
 * store's place.
 */
#include "app/settings/FontDescription.h"
#include "app/settings/Options.h"
#include "app/settings/PasswordScrambler.h"
#include "app/settings/ProxySettings.h"
#include "app/settings/SecretStore.h"
#include "app/settings/ServiceLogin.h"
#include "app/settings/Settings.h"
#include "tests/settings/CountingSecretStore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace holdfolio;

namespace {

// Builds an environment with at most one variable, so proxy lookups see only what the row supplies
// and nothing from the machine running the test. With no name the environment is empty.
QProcessEnvironment envWith(const QString& name = {}, const QString& value = {}) {
    QProcessEnvironment env;
    if (!name.isEmpty()) {
        env.insert(name, value);
    }
    return env;
}

// Every value a main save writes, set to something other than its default.
SettingsSave busySave() {
    SettingsSave s;
    s.startFormUpdate = true;
    s.watchOn = false;
    s.hotWatchCurrent = true;
    // Service index 0 puts the password under the store key quote-service/0/password and the user
    // id under the 0 group.
    s.serviceIndex = 0;
    s.userId = QStringLiteral("investor");
    s.password = QStringLiteral("s3cr3t-pw");
    s.proxy = QStringLiteral("corp-proxy");
    s.port = QStringLiteral("3128");
    s.gridLineWidth = 3;
    // 0 turns automatic backups off, unlike the default of 10.
    s.automaticBackups = 0;
    s.refresh = RefreshInterval::FiveMinutes;
    s.showBorder = false;
    s.showMTime = true;
    // Font texts use the quoted family, size, [styles], [colour] form that parseFontDescription
    // reads.
    s.fontStockUpdate = QStringLiteral("\"Courier New\", 9, [Bold], [clNavy]");
    // With the Activity page active, fontTrans and sortOrder are saved. With it inactive they keep
    // their stored values.
    s.activityPageActive = true;
    s.fontTrans = QStringLiteral("\"Arial\", 10, [Italic], [clBlack]");
    s.sortOrder = QStringLiteral("Date");
    return s;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString ini_;
    // The same store is shared with every Settings that open builds, so tests can inspect it or
    // make it unavailable between objects.
    std::shared_ptr<MemorySecretStore> secrets_;

    // Each call makes a new Settings over the same file and store, so a read through it reflects
    // only what was written, not state cached in an earlier object.
    std::unique_ptr<Settings> open() { return std::make_unique<Settings>(ini_, secrets_); }
    // An empty array also stands for a file that cannot be opened.
    QByteArray fileBytes() const {
        QFile f(ini_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads one key straight from the file through QSettings, without going through Settings, to
    // see exactly what was stored.
    QString raw(const QString& name) const {
        return QSettings(ini_, QSettings::IniFormat).value(name).toString();
    }

private slots:
    void init() {
        // Naming the file after the current test function keeps tests apart inside the one
        // temporary folder. Removing it first makes each test start with no file.
        ini_ = dir_.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(ini_);
        secrets_ = std::make_shared<MemorySecretStore>();
    }

    void freshProfileReadsDefaults() {
        // With nothing stored, the read gives defaults: service 0, port 80 for both the dialog and
        // the client, one grid line, ten backups, refresh off, and no fonts or login.
        const SettingsRead r = open()->readRegistrySet(envWith());
        QCOMPARE(r.service, QStringLiteral("0"));
        QCOMPARE(r.indicesCountry, QStringLiteral("0"));
        QCOMPARE(r.proxy.optionsProxy, QString());
        QCOMPARE(r.proxy.optionsPort, QStringLiteral("80"));
        QCOMPARE(r.proxy.clientHost, QString());
        QCOMPARE(r.proxy.clientPort, std::optional<int>(80));
        QCOMPARE(r.gridLineWidth, 1);
        // gridLinesStored tells a width read from the file apart from the default width.
        QVERIFY(!r.gridLinesStored);
        QCOMPARE(r.automaticBackups, 10);
        QVERIFY(r.showBorder);
        QVERIFY(r.watchOn);
        QVERIFY(!r.showMTime);
        QCOMPARE(r.refresh, std::optional(RefreshInterval::Off));
        QVERIFY(!r.startFormUpdate);
        QCOMPARE(r.watchList, 0);
        QVERIFY(!r.activityFont);
        QVERIFY(!r.updateFont);
        QVERIFY(r.userId.isEmpty() && r.password.isEmpty() && r.passwordNotice.isEmpty());
    }

    void mainSaveIsReadBack() {
        // One Settings writes and a second one reads, so everything compared came back through the
        // file or the secret store.
        open()->writeRegistrySet(busySave());
        const SettingsRead r = open()->readRegistrySet(envWith());
        QCOMPARE(r.userId, QStringLiteral("investor"));
        QCOMPARE(r.password, QStringLiteral("s3cr3t-pw"));
        QCOMPARE(r.proxy.clientHost, QStringLiteral("corp-proxy"));
        QCOMPARE(r.proxy.clientPort, std::optional<int>(3128));
        QCOMPARE(r.gridLineWidth, 3);
        QVERIFY(r.gridLinesStored);
        QCOMPARE(r.automaticBackups, 0);
        QCOMPARE(r.refresh, std::optional(RefreshInterval::FiveMinutes));
        QVERIFY(!r.showBorder);
        QVERIFY(r.showMTime);
        QVERIFY(!r.watchOn);
        QCOMPARE(r.sortOrder, QStringLiteral("Date"));
        QCOMPARE(r.activityFont->family, QStringLiteral("Arial"));
        QCOMPARE(r.updateFont->family, QStringLiteral("Courier New"));
        // A main save does not write the Accounts dialog's start choice.
        QVERIFY(!r.startFormUpdate);
        // hotWatchCurrent true is stored under HotWatchOFF as the text True.
        QCOMPARE(raw(QStringLiteral("HotWatchOFF")), QStringLiteral("True"));
        QCOMPARE(raw(QStringLiteral("Service")), QStringLiteral("0"));
        QCOMPARE(raw(QStringLiteral("0/UserID")), QStringLiteral("investor"));
        QCOMPARE(raw(QStringLiteral("IndicesCountry")), QStringLiteral("0"));

        // The password is in the secret store only, neither plain nor scrambled in the file.
        QCOMPARE(secrets_->contents().value(QStringLiteral("quote-service/0/password")),
                 QStringLiteral("s3cr3t-pw"));
        // The raw file must hold neither the password text nor any key for it.
        const QByteArray file = fileBytes();
        QVERIFY(!file.contains("s3cr3t"));
        QVERIFY(!file.contains(QStringLiteral("0/password").toLatin1()));
        QVERIFY(!QSettings(ini_, QSettings::IniFormat).contains(QStringLiteral("0/password")));
    }

    void saveWhileAccountsDialogExistsWritesOnlyThreeValues() {
        open()->writeRegistrySet(busySave());
        // keys lists everything the main save wrote, so every other key can be checked unchanged
        // after the second save.
        QSettings before(ini_, QSettings::IniFormat);
        const QStringList keys = before.allKeys();

        // other also changes the password and the proxy, and neither may be written while the
        // Accounts dialog exists.
        SettingsSave other;
        other.accountsDialogExists = true;
        other.startFormUpdate = true;
        other.watchOn = true;
        other.hotWatchCurrent = false;
        other.password = QStringLiteral("changed");
        other.proxy = QStringLiteral("elsewhere");
        open()->writeRegistrySet(other);

        QSettings after(ini_, QSettings::IniFormat);
        for (const QString& key : keys) {
            // Only these three keys may change.
            if (key == u"StartForm" || key == u"WatchOn" || key == u"HotWatchOFF") {
                continue;
            }
            QCOMPARE(after.value(key), before.value(key));
        }
        QCOMPARE(after.value(QStringLiteral("StartForm")).toString(), QStringLiteral("True"));
        QCOMPARE(after.value(QStringLiteral("WatchOn")).toString(), QStringLiteral("True"));
        // hotWatchCurrent false is stored as False.
        QCOMPARE(after.value(QStringLiteral("HotWatchOFF")).toString(), QStringLiteral("False"));
        // The changed password in other never reached the store.
        QCOMPARE(secrets_->contents().value(QStringLiteral("quote-service/0/password")),
                 QStringLiteral("s3cr3t-pw"));
    }

    void activityValuesAndRefreshAreKeptWhenNotShown() {
        open()->writeRegistrySet(busySave());
        SettingsSave s = busySave();
        // With the Activity page inactive, the font and sort order given here are ignored, and a
        // refresh left empty keeps the stored one.
        s.activityPageActive = false;
        s.fontTrans = QStringLiteral("\"Other\", 8, [], [clRed]");
        s.sortOrder = QStringLiteral("Security");
        s.refresh.reset();
        open()->writeRegistrySet(s);
        QCOMPARE(raw(QStringLiteral("FontTrans")), busySave().fontTrans);
        QCOMPARE(raw(QStringLiteral("SortOrder")), QStringLiteral("Date"));
        // FiveMinutes is stored as the text 5min.
        QCOMPARE(raw(QStringLiteral("Refresh")), QStringLiteral("5min"));
    }

    void storedTextIsRead_data() {
        // Each row stores one raw text, then reads back grid width, whether it counts as stored,
        // and refresh. Rows that set Refresh leave the grid at its default 1, not stored. Rows
        // that set the grid leave refresh Off.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("gridLines");
        QTest::addColumn<bool>("gridStored");
        QTest::addColumn<QString>("refresh"); // "-" for no change
        QTest::newRow("grid 4") << "GridLinesVal"
                                << "4" << 4 << true << "Off";
        QTest::newRow("grid 0") << "GridLinesVal"
                                << "0" << 0 << true << "Off";
        QTest::newRow("grid not a number") << "GridLinesVal"
                                           << "wide" << 1 << false << "Off";
        QTest::newRow("grid fraction") << "GridLinesVal"
                                       << "2.5" << 1 << false << "Off";
        // 9 is beyond the accepted range and is brought down to 5, which still counts as stored. A
        // fraction or a word falls back to 1, not stored.
        QTest::newRow("grid beyond range") << "GridLinesVal"
                                           << "9" << 5 << true << "Off";
        QTest::newRow("refresh 1min") << "Refresh"
                                      << "1min" << 1 << false << "1min";
        QTest::newRow("refresh 15min") << "Refresh"
                                       << "15min" << 1 << false << "15min";
        // An unknown refresh text gives no value at all, shown here as "-", rather than Off.
        QTest::newRow("refresh unknown") << "Refresh"
                                         << "2min" << 1 << false << "-";
    }
    void storedTextIsRead() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, gridLines);
        QFETCH(bool, gridStored);
        QFETCH(QString, refresh);
        // The temporary QSettings writes the value when it is destroyed at the end of this
        // statement, before Settings reads the file.
        QSettings(ini_, QSettings::IniFormat).setValue(name, value);
        const SettingsRead r = open()->readRegistrySet(envWith());
        QCOMPARE(r.gridLineWidth, gridLines);
        QCOMPARE(r.gridLinesStored, gridStored);
        // refreshText turns the value back into its stored text for the comparison.
        QCOMPARE(r.refresh ? refreshText(*r.refresh) : QStringLiteral("-"), refresh);
    }

    void automaticBackupsText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kept");
        QTest::newRow("a count") << "3" << 3;
        QTest::newRow("off") << "0" << 0;
        // A negative count or a non-number falls back to the default 10. 0 is kept and means no
        // backups.
        QTest::newRow("negative") << "-2" << 10;
        QTest::newRow("not a number") << "all" << 10;
    }
    void automaticBackupsText() {
        QFETCH(QString, value);
        QFETCH(int, kept);
        QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("AutoBackups"), value);
        QCOMPARE(open()->readRegistrySet(envWith()).automaticBackups, kept);
        // Settings also answers the backup count directly, by the same rule.
        QCOMPARE(open()->automaticBackups(), kept);
    }

    void proxyChoice_data() {
        // Each row sets the stored Proxy and Port and, optionally, one environment variable. It
        // then gives the values expected for the Options dialog and for the network client.
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("port"); // "<none>" leaves the value out
        QTest::addColumn<QString>("envName");
        QTest::addColumn<QString>("envValue");
        QTest::addColumn<QString>("shownProxy");
        QTest::addColumn<QString>("shownPort");
        QTest::addColumn<QString>("clientHost");
        QTest::addColumn<int>("clientPort"); // -1: ports left as they are
        QTest::newRow("stored, trimmed") << " corp "
                                         << " 3128 "
                                         << ""
                                         << ""
                                         << "corp"
                                         << "3128"
                                         << "corp" << 3128;
        // An empty stored port is shown as 80 and the client connects on 80.
        QTest::newRow("empty port is 80") << "corp"
                                          << ""
                                          << ""
                                          << ""
                                          << "corp"
                                          << "80"
                                          << "corp" << 80;
        // A port that is not a number is shown as typed, but the client gets no port.
        QTest::newRow("port not a number") << "corp"
                                           << "eighty"
                                           << ""
                                           << ""
                                           << "corp"
                                           << "eighty"
                                           << "corp" << -1;
        // With no stored proxy, the environment's proxy supplies both host and port, and the
        // dialog shows them as well.
        QTest::newRow("system proxy") << ""
                                      << "<none>"
                                      << "http_proxy"
                                      << "http://proxyhost:8080/"
                                      << "proxyhost"
                                      << "8080"
                                      << "proxyhost" << 8080;
        QTest::newRow("system, upper-case name, no scheme") << ""
                                                            << "<none>"
                                                            << "HTTP_PROXY"
                                                            << "proxyhost:8080"
                                                            << "proxyhost"
                                                            << "8080"
                                                            << "proxyhost" << 8080;
        // A user and password inside the environment's proxy are dropped, and with no port given
        // 1080 is used.
        QTest::newRow("system login dropped, curl's port") << ""
                                                           << "<none>"
                                                           << "http_proxy"
                                                           << "http://me:pw@gw.corp"
                                                           << "gw.corp"
                                                           << "1080"
                                                           << "gw.corp" << 1080;
        // A stored proxy is used even when the environment names another one.
        QTest::newRow("stored wins over system") << "corp"
                                                 << "3128"
                                                 << "http_proxy"
                                                 << "http://proxyhost:8080/"
                                                 << "corp"
                                                 << "3128"
                                                 << "corp" << 3128;
    }
    void proxyChoice() {
        QFETCH(QString, proxy);
        QFETCH(QString, port);
        QFETCH(QString, envName);
        QFETCH(QString, envValue);
        QFETCH(QString, shownProxy);
        QFETCH(QString, shownPort);
        QFETCH(QString, clientHost);
        QFETCH(int, clientPort);
        {
            QSettings s(ini_, QSettings::IniFormat);
            s.setValue(QStringLiteral("Proxy"), proxy);
            if (port != u"<none>") {
                s.setValue(QStringLiteral("Port"), port);
            }
        }
        auto settings = open();
        const SettingsRead r = settings->readRegistrySet(envWith(envName, envValue));
        QCOMPARE(r.proxy.optionsProxy, shownProxy);
        QCOMPARE(r.proxy.optionsPort, shownPort);
        QCOMPARE(r.proxy.clientHost, clientHost);
        // value_or(-1) turns a missing client port into the row's -1.
        QCOMPARE(r.proxy.clientPort.value_or(-1), clientPort);

        // The dialog shows what was read, and the next save stores it.
        SettingsSave save;
        // The values read, including any taken from the environment, are what the dialog saves
        // next, so they become stored values.
        save.proxy = r.proxy.optionsProxy;
        save.port = r.proxy.optionsPort;
        settings->writeRegistrySet(save);
        QCOMPARE(raw(QStringLiteral("Proxy")), shownProxy);
        QCOMPARE(raw(QStringLiteral("Port")), shownPort);
    }

    void proxyServerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: no proxy
        QTest::addColumn<QString>("port");
        QTest::newRow("host:port") << "proxyhost:8080"
                                   << "proxyhost"
                                   << "8080";
        // In a semicolon list only the http= entry counts, wherever it stands.
        QTest::newRow("list, http in the middle") << "ftp=a:21;http=b:8080;https=c:443"
                                                  << "b"
                                                  << "8080";
        QTest::newRow("list, http last") << "ftp=a:21;https=c:443;http=b:8080"
                                         << "b"
                                         << "8080";
        // A host that merely begins with http is read as host:port, not as a list entry.
        QTest::newRow("host named http") << "httpcache.corp:3128"
                                         << "httpcache.corp"
                                         << "3128";
        // Without a port there is no result. The same holds for a list with no http entry and for
        // an http entry that lacks a port.
        QTest::newRow("no colon") << "proxyhost"
                                  << ""
                                  << "";
        QTest::newRow("list without http") << "ftp=a:21;https=c:443"
                                           << ""
                                           << "";
        QTest::newRow("http entry without port") << "http=b;ftp=a:21"
                                                 << ""
                                                 << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void proxyServerText() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(QString, port);
        const auto parsed = parseProxyServer(text);
        // A result exists exactly when the row expects a host.
        QCOMPARE(parsed.has_value(), !host.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->host, host);
            QCOMPARE(parsed->port, port);
        }
    }

    void fontDescription_data() {
        // Each row gives a stored font text and, if it is readable, its parts. styles has one
        // letter each for bold, italic, underline and strikeout.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("styles"); // B I U S letters
        QTest::addColumn<QString>("color");
        QTest::newRow("Arial bold italic black")
            << "\"Arial\", 10, [Bold|Italic], [clBlack]" << true << "Arial" << 10 << "BI"
            << "clBlack";
        // The colour may be a name or a $ hex value, and it is kept as text.
        QTest::newRow("no styles, hex colour")
            << "\"MS Sans Serif\", 8, [], [$00FF8000]" << true << "MS Sans Serif" << 8 << ""
            << "$00FF8000";
        QTest::newRow("all styles") << "\"Tahoma\", 12, [Bold|Italic|Underline|Strikeout], "
                                       "[clWhite]"
                                    << true << "Tahoma" << 12 << "BIUS"
                                    << "clWhite";
        // Style words may come in any order, and an unknown word is skipped rather than making the
        // text unreadable.
        QTest::newRow("styles out of order, unknown word")
            << "\"Tahoma\", 12, [Strikeout|Shadow|Bold], [clRed]" << true << "Tahoma" << 12 << "BS"
            << "clRed";
        // The family is quoted, so a comma inside it does not split the parts.
        QTest::newRow("comma in the name")
            << "\"Foo, Bar\", 11, [Underline], [clNavy]" << true << "Foo, Bar" << 11 << "U"
            << "clNavy";
        // Text without quotes, with a size that is not a number, or with the colour part missing
        // is not readable.
        QTest::newRow("no quotes") << "Arial, 10, [], [clBlack]" << false << "" << 0 << ""
                                   << "";
        QTest::newRow("size not a number")
            << "\"Arial\", ten, [], [clBlack]" << false << "" << 0 << ""
            << "";
        QTest::newRow("colour part missing") << "\"Arial\", 10, [Bold]" << false << "" << 0 << ""
                                             << "";
        QTest::newRow("empty") << "" << false << "" << 0 << ""
                               << "";
    }
    void fontDescription() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(QString, styles);
        QFETCH(QString, color);
        const auto f = parseFontDescription(text);
        QCOMPARE(f.has_value(), readable);
        if (!f) {
            return;
        }
        QCOMPARE(f->family, family);
        QCOMPARE(f->size, size);
        QCOMPARE(f->bold, styles.contains(u'B'));
        QCOMPARE(f->italic, styles.contains(u'I'));
        QCOMPARE(f->underline, styles.contains(u'U'));
        QCOMPARE(f->strikeout, styles.contains(u'S'));
        QCOMPARE(f->color, color);
        // Written back in the one canonical form, which reads the same.
        QCOMPARE(parseFontDescription(formatFontDescription(*f)), f);
    }

    void fontDescriptionIsWrittenCanonically() {
        FontDescription f;
        f.family = QStringLiteral("Arial");
        f.size = 10;
        f.bold = f.italic = true;
        // Styles are written Bold before Italic, and a description whose colour was never set
        // writes clBlack.
        QCOMPARE(formatFontDescription(f),
                 QStringLiteral("\"Arial\", 10, [Bold|Italic], [clBlack]"));
    }

    void shortDescriptionsAreNotApplied() {
        // 18 characters: too short for the Update grid only.
        const QString d = QStringLiteral("\"A\",9, [], [clRed]");
        QCOMPARE(d.size(), 18);
        // fontForGrid refuses any text shorter than the minimum it is given, whatever the text
        // says. One extra blank is enough to pass the Update grid's minimum.
        QVERIFY(!fontForGrid(d, kUpdateGridFontMinLength));
        QVERIFY(fontForGrid(d, kActivityGridFontMinLength));
        QVERIFY(fontForGrid(d + u' ', kUpdateGridFontMinLength));
    }

    void colourText_data() {
        // rgb is written as 0xRRGGBB, while $ hex text holds blue, green, red from high byte to
        // low, so $00FF8000 reads as 0x0080FF.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rgb"); // -1: not a plain colour
        QTest::addColumn<QString>("written");
        QTest::newRow("clBlack") << "clBlack" << 0x000000 << "clBlack";
        QTest::newRow("clWhite") << "clWhite" << 0xFFFFFF << "clWhite";
        QTest::newRow("clMoneyGreen") << "clMoneyGreen" << 0xC0DCC0 << "clMoneyGreen";
        // An alias reads as its colour but is written under that colour's own name.
        QTest::newRow("alias clLtGray") << "clLtGray" << 0xC0C0C0 << "clSilver";
        QTest::newRow("hex is blue-green-red") << "$00FF8000" << 0x0080FF << "$00FF8000";
        // A hex value equal to a named colour is written back as the name: $000000FF is pure red,
        // written clRed.
        QTest::newRow("hex of a named colour") << "$000000FF" << 0xFF0000 << "clRed";
        // Short hex is padded on the left, so $FF is also red.
        QTest::newRow("short hex") << "$FF" << 0xFF0000 << "clRed";
        // A # value is read red first and written back in the $ form with its bytes reversed:
        // #123456 becomes $00563412.
        QTest::newRow("web style") << "#123456" << 0x123456 << "$00563412";
        // System colours, whether named or given in hex with the high byte set, are not plain
        // colours and give no value. Text that is not a colour or has bad hex gives none either.
        QTest::newRow("system colour") << "clWindowText" << -1 << "";
        QTest::newRow("system colour as hex") << "$FF000008" << -1 << "";
        QTest::newRow("not a colour") << "blueish" << -1 << "";
        QTest::newRow("bad hex") << "$00GG0000" << -1 << "";
    }
    void colourText() {
        QFETCH(QString, text);
        QFETCH(int, rgb);
        QFETCH(QString, written);
        const auto c = colorFromText(text);
        QCOMPARE(c ? static_cast<int>(*c) : -1, rgb);
        if (c) {
            QCOMPARE(colorToText(*c), written);
        }
    }

    void scramblerRoundTrip() {
        // 25 bytes go in, and scrambling keeps the length.
        const QByteArray password("abcdefghijklmnopqrstuvwxy");
        QCOMPARE(password.size(), 25);
        const QByteArray scrambled = scramblePassword(password);
        QCOMPARE(scrambled.size(), 25);
        QVERIFY(scrambled != password);
        QCOMPARE(descramblePassword(scrambled), password);

        // Every byte value from 0 to 255, each once, must survive scrambling and descrambling in
        // either order.
        QByteArray every(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i) {
            every[i] = static_cast<char>(i);
        }
        QCOMPARE(descramblePassword(scramblePassword(every)), every);
        QCOMPARE(scramblePassword(descramblePassword(every)), every);

        // A first byte equal to the key's high byte scrambles to 0, which must survive.
        const ScrambleKey key;
        const QByteArray zeroFirst = QByteArray(1, static_cast<char>(key.key >> 8)) + "xyz";
        // The zero byte stays in the result instead of ending it.
        QCOMPARE(scramblePassword(zeroFirst).at(0), '\0');
        QCOMPARE(descramblePassword(scramblePassword(zeroFirst)), zeroFirst);

        // A different key gives a different result, and only the same key undoes it.
        const ScrambleKey other{1, 2, 3};
        QVERIFY(scramblePassword(password, other) != scrambled);
        QCOMPARE(descramblePassword(scramblePassword(password, other), other), password);

        // Text is scrambled through its encoding, so characters outside Latin-1 must come back
        // too.
        const QString text = QStringLiteral("p\u00e4ss\u20ac");
        QCOMPARE(descramblePasswordText(scramblePasswordText(text)), text);
        // A key written as text reads back equal, and the text 1,2,70000 is refused.
        QCOMPARE(ScrambleKey::fromText(other.toText()), std::optional(other));
        QVERIFY(!ScrambleKey::fromText(QStringLiteral("1,2,70000")));
    }

    void passwordWithoutSecretServiceLastsOneRun() {
        // The store refuses every call, as it would with no secret service running.
        secrets_->setAvailable(false);
        {
            auto settings = open();
            settings->readRegistrySet(envWith());
            settings->writeRegistrySet(busySave());
            // The save cannot store the password, so the notice is set and the password stays with
            // this Settings object only.
            QCOMPARE(settings->passwordNotice(), QLatin1StringView(kMsgPasswordNotRemembered));
            const SettingsRead r = settings->readRegistrySet(envWith());
            QCOMPARE(r.password, QStringLiteral("s3cr3t-pw"));
            QCOMPARE(r.passwordNotice, QLatin1StringView(kMsgPasswordNotRemembered));
        }
        // Once that object is gone, the file still lacks the password, so the next run knows the
        // user but not the password.
        QVERIFY(!fileBytes().contains("s3cr3t"));
        const SettingsRead nextRun = open()->readRegistrySet(envWith());
        QCOMPARE(nextRun.userId, QStringLiteral("investor"));
        QVERIFY(nextRun.password.isEmpty());
    }

    void oldPasswordMovesOutOfTheFile_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("cipher");
        QTest::newRow("secret service") << true << "";
        QTest::newRow("no secret service") << false << "";
        // The cipher row stores its key under PasswordCipher. The other rows use the default key.
        QTest::newRow("cipher from the settings") << true << "7,11,13";
    }
    void oldPasswordMovesOutOfTheFile() {
        QFETCH(bool, available);
        QFETCH(QString, cipher);
        secrets_->setAvailable(available);
        // An empty or unreadable cipher text falls back to the default key.
        const ScrambleKey key = ScrambleKey::fromText(cipher).value_or(ScrambleKey{});
        // The key's high byte as first character scrambles to a 0 character.
        const QString old = QChar(key.key >> 8) + QStringLiteral("ld pass");
        {
            QSettings s(ini_, QSettings::IniFormat);
            if (!cipher.isEmpty()) {
                s.setValue(QStringLiteral("PasswordCipher"), cipher);
            }
            s.setValue(QStringLiteral("Service"), QStringLiteral("0"));
            s.setValue(QStringLiteral("0/UserID"), QStringLiteral("investor"));
            // The password is stored scrambled under 0/password, where older files kept it.
            s.setValue(QStringLiteral("0/password"), scramblePasswordText(old, key));
        }
        // Confirms the stored text really starts with a zero character, which the read must not
        // lose.
        QVERIFY(scramblePasswordText(old, key).at(0) == QChar(0));
        auto settings = open();
        // The read returns the plain password and removes it from the file, whether or not the
        // store can take it.
        QCOMPARE(settings->readRegistrySet(envWith()).password, old);
        QVERIFY(!QSettings(ini_, QSettings::IniFormat).contains(QStringLiteral("0/password")));
        // With no store the notice is set, and the next object starts without the password.
        QCOMPARE(settings->passwordNotice().isEmpty(), available);
        QCOMPARE(open()->readRegistrySet(envWith()).password, available ? old : QString());
    }

    // On demand, reads and saves leave the secret store alone until the password is asked for;
    // a save made before then must not wipe the stored password.
    void passwordOnDemandAsksTheStoreOnlyWhenNeeded() {
        auto counting = std::make_shared<CountingSecretStore>();
        const QString key = QStringLiteral("quote-service/0/password");
        // The store already holds a password, and the counts show whether Settings touches it.
        counting->memory.write(key, QStringLiteral("kept"));
        Settings settings(ini_, counting);
        settings.setPasswordOnDemand(true);

        SettingsRead r = settings.readRegistrySet(envWith());
        // In on-demand mode the read does not fetch the password, so it is unknown and empty.
        QVERIFY(!r.passwordKnown);
        QVERIFY(r.password.isEmpty());
        SettingsSave save = busySave();
        // A save with an unknown password must leave the stored one alone. A zero call count
        // proves the store was not touched.
        save.password.clear();
        save.passwordKnown = false;
        settings.writeRegistrySet(save);
        QCOMPARE(counting->calls(), 0);
        QCOMPARE(counting->memory.contents().value(key), QStringLiteral("kept"));

        // Asking for the service password makes the one store read. Later reads reuse that answer
        // and report the password as known.
        QCOMPARE(settings.servicePassword(QStringLiteral("0")), QStringLiteral("kept"));
        QCOMPARE(counting->reads, 1);
        r = settings.readRegistrySet(envWith());
        QVERIFY(r.passwordKnown);
        QCOMPARE(r.password, QStringLiteral("kept"));
        QCOMPARE(counting->reads, 1);
    }

    // An older file's password is known at once on demand, stays in the file until the next
    // save, and that save moves it to the secret store, whichever kind of save it is.
    void oldPasswordOnDemandMovesAtTheNextSave_data() {
        QTest::addColumn<bool>("accountsDialogExists");
        QTest::newRow("main save") << false;
        QTest::newRow("Accounts dialog open") << true;
    }
    void oldPasswordOnDemandMovesAtTheNextSave() {
        QFETCH(bool, accountsDialogExists);
        {
            QSettings s(ini_, QSettings::IniFormat);
            // Only the scrambled password is in the file, under the key older files used.
            s.setValue(QStringLiteral("0/password"), scramblePasswordText(QStringLiteral("old")));
        }
        auto counting = std::make_shared<CountingSecretStore>();
        Settings settings(ini_, counting);
        settings.setPasswordOnDemand(true);
        const SettingsRead r = settings.readRegistrySet(envWith());
        // The file's password is known at once, without asking the store.
        QVERIFY(r.passwordKnown);
        QCOMPARE(r.password, QStringLiteral("old"));
        QCOMPARE(settings.readRegistrySet(envWith()).password, QStringLiteral("old"));
        QCOMPARE(counting->calls(), 0);

        SettingsSave save = busySave();
        save.password = r.password;
        save.accountsDialogExists = accountsDialogExists;
        settings.writeRegistrySet(save);
        // The next save writes it to the store once and removes it from the file. A second
        // identical save writes nothing more.
        QCOMPARE(counting->writes, 1);
        QCOMPARE(counting->memory.contents().value(QStringLiteral("quote-service/0/password")),
                 QStringLiteral("old"));
        QVERIFY(!QSettings(ini_, QSettings::IniFormat).contains(QStringLiteral("0/password")));
        settings.writeRegistrySet(save);
        QCOMPARE(counting->writes, 1);
    }

    void garbageFileReadsDefaultsAndIsRewritten() {
        {
            QFile f(ini_);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A fixed seed gives the same junk on every run.
            QByteArray junk(4096, Qt::Uninitialized);
            QRandomGenerator gen(42);
            for (char& c : junk) {
                c = static_cast<char>(gen.bounded(256));
            }
            // The NUL bytes belong to the file: a plain literal would end at the first one.
            static const char head[] = "[General\nPort=@Variant(\\0\\0\\x7f)\n\0\0";
            // sizeof counts the literal's terminating NUL, which is left out of the bytes written.
            f.write(QByteArray(head, sizeof head - 1) + junk);
        }
        const SettingsRead r = open()->readRegistrySet(envWith());
        // The unreadable file still reads as defaults, with a port text present.
        QCOMPARE(r.proxy.optionsPort.isEmpty(), false);
        QCOMPARE(r.service, QStringLiteral("0"));
        QVERIFY(r.showBorder);
        // A save then rewrites the file so that it reads back normally.
        open()->writeRegistrySet(busySave());
        QCOMPARE(open()->readRegistrySet(envWith()).gridLineWidth, 3);
    }

    void unwritableFileRaisesAnError() {
        // A file under /proc cannot be created, so the read falls back to defaults and the save
        // must throw.
        Settings settings(QStringLiteral("/proc/holdfolio-settings.ini"), secrets_);
        QVERIFY(settings.readRegistrySet(envWith()).showBorder);
        try {
            settings.writeRegistrySet(busySave());
            QFAIL("the save should have failed");
        } catch (const SettingsError& e) {
            // The error text names the file that could not be written.
            QVERIFY(e.text().contains(u"/proc/holdfolio-settings.ini"));
        }
    }

    void stampsDirectoryAndStartForm() {
        auto settings = open();
        // The directory is stored with a trailing slash added.
        settings->writeDirectory(QStringLiteral("/home/me/.local/share/Holdfolio"));
        // Both stamps are stored as given, as plain text, and read back unchanged.
        settings->storeUpdateStamps(QStringLiteral("12/01/2026 10:00"), QStringLiteral("x"));
        // setStartFormUpdate writes the Accounts dialog's start choice at once, and both a read
        // and startFormUpdate see it.
        settings->setStartFormUpdate(true);
        QCOMPARE(raw(QStringLiteral("Directory")),
                 QStringLiteral("/home/me/.local/share/Holdfolio/"));
        const SettingsRead r = open()->readRegistrySet(envWith());
        QCOMPARE(r.lastUpdateWatch, QStringLiteral("12/01/2026 10:00"));
        QCOMPARE(r.lastUpdateAccount, QStringLiteral("x"));
        QVERIFY(r.startFormUpdate);
        QVERIFY(open()->startFormUpdate());
    }

    void serviceLoginRules_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("save");
        QTest::newRow("both") << "me"
                              << "pw" << true;
        QTest::newRow("no password") << "me"
                                     << "" << false;
        QTest::newRow("no user") << ""
                                 << "pw" << false;
    }
    void serviceLoginRules() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, save);
        ServiceLogin login;
        // open keeps the credentials shown when the dialog opened, and cancel returns them.
        login.open({QStringLiteral("old"), QStringLiteral("oldpw")});
        // ok saves only when both user and password are given. Otherwise it warns and does not
        // save.
        const auto outcome = login.ok({user, password});
        QCOMPARE(outcome.save, save);
        QCOMPARE(outcome.warning, save ? QString() : QStringLiteral("Incomplete Information!"));
        // Whatever ok decided, requestCredentials returns what was typed.
        QCOMPARE(login.requestCredentials(), (ServiceCredentials{user, password}));
        QCOMPARE(login.cancel(),
                 (ServiceCredentials{QStringLiteral("old"), QStringLiteral("oldpw")}));
    }

    void optionsRules() {
        // The port field is trimmed. Empty or blank text asks for a value, and only whole numbers
        // from 1 to 65535 pass.
        QCOMPARE(checkPortField(QString()), QStringLiteral("Please enter a value"));
        QCOMPARE(checkPortField(QStringLiteral("  ")), QStringLiteral("Please enter a value"));
        QVERIFY(checkPortField(QStringLiteral("8080")).isEmpty());
        QVERIFY(checkPortField(QStringLiteral(" 1 ")).isEmpty());
        QVERIFY(checkPortField(QStringLiteral("65535")).isEmpty());
        for (const char* bad : {"abc", "80a", "0", "-1", "65536", "8080.5"})
            QVERIFY2(checkPortField(QLatin1StringView(bad)) ==
                         QStringLiteral("The port must be a number from 1 to 65535"),
                     bad);
        // The Options defaults are one grid line, no proxy and port 80.
        const OptionsValues d = OptionsValues::defaults();
        QCOMPARE(d.gridLineWidth, 1);
        QVERIFY(d.proxy.isEmpty());
        QCOMPARE(d.port, QStringLiteral("80"));
    }

    void desktopSecretServiceMissingIsHandled() {
        // No session bus: the keychain cannot answer, whatever this machine has installed.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/holdfolio-test-bus");
        // With no bus, the keychain store answers Unavailable to both write and read.
        auto keychain = makeKeychainSecretStore(QStringLiteral("Holdfolio test"));
        QString secret;
        QCOMPARE(keychain->write(QStringLiteral("k"), QStringLiteral("v")),
                 SecretStore::Result::Unavailable);
        QCOMPARE(keychain->read(QStringLiteral("k"), secret), SecretStore::Result::Unavailable);

        // A Settings built without a store passed in still saves. It sets the not-remembered
        // notice and keeps the password for its own lifetime only, never in the file.
        Settings settings(ini_);
        settings.writeRegistrySet(busySave());
        QCOMPARE(settings.passwordNotice(), QLatin1StringView(kMsgPasswordNotRemembered));
        QCOMPARE(settings.readRegistrySet(envWith()).password, QStringLiteral("s3cr3t-pw"));
        QVERIFY(!fileBytes().contains("s3cr3t"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
