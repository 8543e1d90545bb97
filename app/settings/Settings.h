// Program-wide preferences, read and written through one class over QSettings (INI format,
// organisation "Holdfolio7 LLC", application "Holdfolio"), value names as the program has
// always used them. Every value is text.
//
// The windows hold the settings while the program runs: a save (writeRegistrySet) takes what
// they show as a SettingsSave, a read (readRegistrySet) returns a SettingsRead that the window
// code applies. The quote-service password is kept in a SecretStore, never in the file.
#pragma once

#include "app/settings/FontDescription.h"
#include "app/settings/PasswordScrambler.h"
#include "app/settings/ProxySettings.h"
#include "app/settings/SecretStore.h"
#include "app/settings/ServiceLogin.h"
#include "app/store/Backup.h"
#include "common/Error.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QSet>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

namespace holdfolio {

// A save that did not reach the settings file; the text names the file.
class SettingsError : public Error {
public:
    explicit SettingsError(const QString& text) : Error(Kind::NotSaved, text) {}
};

// The Update page's automatic refresh, stored as "Off", "1min", "5min", "15min".
enum class RefreshInterval { Off, OneMinute, FiveMinutes, FifteenMinutes };
QString refreshText(RefreshInterval interval);
// Empty text gives Off; text that names no interval gives nothing (the page changes nothing).
std::optional<RefreshInterval> refreshFromText(const QString& text);

// What the windows show at the moment of a save.
struct SettingsSave {
    bool accountsDialogExists = false; // while it exists, only StartForm, WatchOn, HotWatchOFF
    bool startFormUpdate = false;      // the Accounts dialog's start choice: "Update"
    bool watchOn = true;               // "Show Hotwatch Panel"
    bool hotWatchCurrent = false;      // Hot Watch is the Update page's current list
    int serviceIndex = 0;              // selected quote service; -1 while the list is empty
    QString userId;                    // Service Login fields
    QString password;
    bool passwordKnown = true; // false: this run never had the password; the stored one stays
    QString proxy;             // Options dialog fields
    QString port = QStringLiteral("80");
    int gridLineWidth = 1;
    int automaticBackups = kDefaultAutomaticBackups;
    std::optional<RefreshInterval> refresh; // the checked refresh button; nothing when none is
    bool showBorder = true;                 // "Show Boarder"
    bool showMTime = false;                 // "Show MTime"
    QString fontStockUpdate;                // the Update grid's font description
    bool activityPageActive = false;        // FontTrans and SortOrder are saved only then
    QString fontTrans;                      // the Activity grid's font description
    QString sortOrder;                      // the Activity page's sort selection text
    QString quoteSource;                    // [Quotes] Source; empty leaves it as it is
    QString chartSource;                    // [Charts] Source; empty leaves it as it is
};

// What a read gives the windows to apply.
struct SettingsRead {
    QString lastUpdateWatch; // shown when the Update page is shown
    QString lastUpdateAccount;
    QString sortOrder;                      // kept, not applied
    std::optional<RefreshInterval> refresh; // applied when the Update page is shown
    bool showBorder = true;
    bool showMTime = false;
    QString fontTrans;                           // the text for the Activity page's font label
    std::optional<FontDescription> activityFont; // apply to the Activity grid when present
    QString fontStockUpdate;
    std::optional<FontDescription> updateFont; // apply to the Update grid (when shown)
    ProxyApplication proxy;                    // Options dialog fields and the HTTP clients
    int gridLineWidth = 1;                     // both grids
    bool gridLinesStored = false; // false: leave the Options dialog's line width as it is
    int automaticBackups = kDefaultAutomaticBackups; // "AutoBackups"
    QString service = QStringLiteral("0");
    QString indicesCountry = QStringLiteral("0"); // "-1" disables "&Update Stock Prices"
    QString userId;                               // into the Service Login dialog
    QString password;
    bool passwordKnown = true; // false: not asked of the secret store yet (password on demand)
    QString passwordNotice;    // for the Service Login dialog; empty when it is remembered
    bool startFormUpdate = false;
    bool watchOn = true; // "Show Hotwatch Panel"
    int watchList = 0;   // the Update page's current list: 0 "Account Watch"
    QString quoteSource = QStringLiteral("stooq"); // [Quotes] Source, for the Options dialog
    QString chartSource = QStringLiteral("drawn"); // [Charts] Source: "drawn" or "picture"
};

class Settings {
public:
    // The user's settings file; a test passes a file of its own. Both keep the password in the
    // desktop's secret service.
    Settings();
    explicit Settings(const QString& iniPath);
    // A file and a secret store of the caller's choosing (tests use a MemorySecretStore).
    Settings(const QString& iniPath, std::shared_ptr<SecretStore> secrets);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // "StartForm": true opens an account on the Update page, false on the Activity page.
    bool startFormUpdate() const;
    void setStartFormUpdate(bool update);

    // "AutoBackups": how many automatic backups of an account are kept (0: none taken). The
    // Options dialog's save writes it.
    int automaticBackups() const;

    // "ShowStartForm": whether the start-up form shows at start-up ("False" after the user
    // chose not to see it again; shown when missing).
    bool showStartForm() const;
    void setShowStartForm(bool show);

    // Writes "Directory": the data folder, with a closing separator. Run once at start-up.
    void writeDirectory(const QString& folder);

    // The save run at every page change, option change and by the dialogs. Throws SettingsError
    // when the file cannot be written.
    void writeRegistrySet(const SettingsSave& save);
    // Reads every value with its default; takes the system proxy from env. A password an older
    // settings file holds is moved to the secret store and removed from the file.
    SettingsRead
    readRegistrySet(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // "LastUpdateWatch" and "LastUpdateAccount", at every change of the Update page's tabs.
    void storeUpdateStamps(const QString& lastUpdateWatch, const QString& lastUpdateAccount);

    // On demand, reads leave the secret store alone (it may be slow to answer, or hang where no
    // secret service runs): a read hands back the password only once this run knows it, and
    // says so in passwordKnown. servicePassword() asks the store when the password is needed.
    void setPasswordOnDemand(bool onDemand) { passwordOnDemand_ = onDemand; }
    // The quote-service password of a service, asked of the secret store the first time.
    QString servicePassword(const QString& service);

    // The API key of a quote source ("alphavantage"), kept in the secret store like the
    // password; empty when none is kept or no store answers. An empty key removes it.
    QString quoteSourceKey(const QString& source);
    void setQuoteSourceKey(const QString& source, const QString& key);
    // [Charts] Source as stored ("drawn", "picture"), "drawn" when none is: where the security
    // chart window takes its charts from, read at each chart.
    QString chartSource() const;
    // The Service Login user name of the selected service ("Service").
    QString serviceUser() const;

    // The cipher of passwords in older settings files ("PasswordCipher"; built-in by default).
    ScrambleKey passwordCipher() const;
    // Empty while the password is remembered; the notice for the Service Login dialog when the
    // secret store did not answer and it is kept for this run only.
    QString passwordNotice() const;

    QSettings& store() { return *store_; }

private:
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    void sync();
    QString loadPassword(const QString& service);
    void storePassword(const QString& service, const QString& password);
    void moveOldPassword(const QString& service);
    void movePasswordsLeftInFile();

    std::unique_ptr<QSettings> store_;
    std::shared_ptr<SecretStore> secrets_;
    QHash<QString, QString> passwords_; // service -> password as last read or written
    QSet<QString> unsaved_;   // known passwords that have not reached the secret store yet
    QSet<QString> oldInFile_; // services whose older settings file still holds the password
    bool secretsUnavailable_ = false;
    bool passwordOnDemand_ = false;
    std::optional<QString> indicesCountry_;
};

} // namespace holdfolio
