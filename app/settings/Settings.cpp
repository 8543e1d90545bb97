/*
 * Implements Settings over QSettings text values, and keeps the quote-service passwords and
 * quote-source keys in a SecretStore. Passwords are cached per service in passwords_, so the store
 * is asked only for a service this run does not know yet. unsaved_ and oldInFile_ track passwords
 * found scrambled in an older file that still have to reach the store and leave the file. A read
 * records IndicesCountry and those leftover passwords, and the next save writes that
 * IndicesCountry back and moves the passwords. Every method that writes the file syncs it and
 * throws SettingsError when the file cannot be written.
 */
#include "app/settings/Settings.h"

#include "common/Paths.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace holdfolio {

namespace {

// Booleans are stored as the words True and False, and each reader compares against one word, so a
// missing or odd value reads false where True is tested and true where False is tested.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString yesNo(bool value) {
    return value ? kTrue : kFalse;
}

// Each call builds a new keychain store named from the organisation and application names, and the
// unique_ptr converts into the shared_ptr the members hold.
std::shared_ptr<SecretStore> keychain() {
    return makeKeychainSecretStore(QStringLiteral("%1 %2").arg(QLatin1StringView(kOrganization),
                                                               QLatin1StringView(kApplication)));
}

// The secret-store key per service index, e.g. service "0" gives "quote-service/0/password".
QString secretKey(const QString& service) {
    return QStringLiteral("quote-service/%1/password").arg(service);
}

// The settings name of a per-service login value, e.g. "0/UserID", or "0/password" where an older
// file keeps the scrambled password.
QString loginValue(const QString& service, const char* name) {
    return service + u'/' + QLatin1StringView(name);
}

} // namespace

QString refreshText(RefreshInterval interval) {
    switch (interval) {
    case RefreshInterval::Off:
        return QStringLiteral("Off");
    case RefreshInterval::OneMinute:
        return QStringLiteral("1min");
    case RefreshInterval::FiveMinutes:
        return QStringLiteral("5min");
    case RefreshInterval::FifteenMinutes:
        return QStringLiteral("15min");
    }
    // Reached only for a value outside the four enumerators, and gives empty text.
    return {};
}

// Matching is exact and case-sensitive: "5min" reads, but "5 min" or "5MIN" give nothing.
std::optional<RefreshInterval> refreshFromText(const QString& text) {
    if (text.isEmpty()) {
        return RefreshInterval::Off;
    }
    for (RefreshInterval i : {RefreshInterval::Off, RefreshInterval::OneMinute,
                              RefreshInterval::FiveMinutes, RefreshInterval::FifteenMinutes}) {
        if (text == refreshText(i)) {
            return i;
        }
    }
    return std::nullopt;
}

// The default constructor uses the per-user INI location for the organisation and application
// names.
Settings::Settings()
    : store_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                         QLatin1StringView(kOrganization),
                                         QLatin1StringView(kApplication))),
      secrets_(keychain()) {}

Settings::Settings(const QString& iniPath)
    : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)), secrets_(keychain()) {}

Settings::Settings(const QString& iniPath, std::shared_ptr<SecretStore> secrets)
    : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)),
      secrets_(std::move(secrets)) {}

Settings::~Settings() = default;

// A missing value gives an invalid QVariant, which converts to empty text.
QString Settings::text(const QString& name) const {
    const QVariant v = store_->value(name);
    // An unquoted value with commas in a hand-edited file reads as a list; it was one text.
    if (v.metaType().id() == QMetaType::QStringList) {
        // The parts are joined back with a comma and a space.
        return v.toStringList().join(QLatin1StringView(", "));
    }
    return v.toString();
}

void Settings::setText(const QString& name, const QString& value) {
    store_->setValue(name, value);
}

// Only an AccessError status after sync raises SettingsError; other statuses, FormatError among
// them, pass silently.
void Settings::sync() {
    store_->sync();
    if (store_->status() == QSettings::AccessError) {
        throw SettingsError(
            QStringLiteral("Could not save the settings to %1").arg(store_->fileName()));
    }
}

bool Settings::startFormUpdate() const {
    return text(QStringLiteral("StartForm")) == kTrue;
}

void Settings::setStartFormUpdate(bool update) {
    setText(QStringLiteral("StartForm"), yesNo(update));
    sync();
}

int Settings::automaticBackups() const {
    bool ok = false;
    const int keep = text(QStringLiteral("AutoBackups")).toInt(&ok);
    // A missing, non-numeric or negative value falls back to kDefaultAutomaticBackups, while 0 is
    // kept and means no backups.
    return ok && keep >= 0 ? keep : kDefaultAutomaticBackups;
}

bool Settings::showStartForm() const {
    return text(QStringLiteral("ShowStartForm")) != kFalse;
}

void Settings::setShowStartForm(bool show) {
    setText(QStringLiteral("ShowStartForm"), yesNo(show));
    sync();
}

void Settings::writeDirectory(const QString& folder) {
    QString dir = QDir::fromNativeSeparators(folder);
    // Native separators become "/" and one closing "/" is added when missing, e.g. "/home/u/data"
    // becomes "/home/u/data/".
    if (!dir.endsWith(u'/')) {
        dir += u'/';
    }
    setText(QStringLiteral("Directory"), dir);
    sync();
}

void Settings::writeRegistrySet(const SettingsSave& s) {
    // While the Accounts dialog exists, this branch writes only StartForm; WatchOn, HotWatchOFF
    // and the move of leftover passwords follow in both cases.
    if (!s.accountsDialogExists) {
        const QString service = QString::number(s.serviceIndex);
        setText(QStringLiteral("Service"), service);
        // IndicesCountry is no dialog value: it is written back as the last read found it, or,
        // when no read has run, read from the file now with "0" for a missing value.
        if (!indicesCountry_) {
            const QString stored = text(QStringLiteral("IndicesCountry"));
            indicesCountry_ = stored.isEmpty() ? QStringLiteral("0") : stored;
        }
        setText(QStringLiteral("IndicesCountry"), *indicesCountry_);
        setText(loginValue(service, "UserID"), s.userId);
        // When this run never knew the password, nothing is written and the stored one stays.
        if (s.passwordKnown) {
            storePassword(service, s.password);
        }
        setText(QStringLiteral("Proxy"), s.proxy);
        setText(QStringLiteral("Port"), s.port);
        // With no refresh button checked, the stored Refresh stays as it is.
        if (s.refresh) {
            setText(QStringLiteral("Refresh"), refreshText(*s.refresh));
        }
        setText(QStringLiteral("ShowPage"), yesNo(s.showBorder));
        setText(QStringLiteral("MrkTime"), yesNo(s.showMTime));
        setText(QStringLiteral("FontStockUpdate"), s.fontStockUpdate);
        if (s.activityPageActive) {
            setText(QStringLiteral("FontTrans"), s.fontTrans);
            setText(QStringLiteral("SortOrder"), s.sortOrder);
        }
        setText(QStringLiteral("GridLinesVal"), QString::number(s.gridLineWidth));
        // A negative count is stored as 0.
        setText(QStringLiteral("AutoBackups"), QString::number(std::max(s.automaticBackups, 0)));
        if (!s.quoteSource.isEmpty())
            setText(QStringLiteral("Quotes/Source"), s.quoteSource);
        if (!s.chartSource.isEmpty())
            setText(QStringLiteral("Charts/Source"), s.chartSource);
    } else {
        setText(QStringLiteral("StartForm"), yesNo(s.startFormUpdate));
    }
    setText(QStringLiteral("WatchOn"), yesNo(s.watchOn));
    setText(QStringLiteral("HotWatchOFF"), yesNo(s.hotWatchCurrent));
    // Passwords found in the file by an on-demand read are moved here, before the sync, so this
    // write drops them from the file.
    movePasswordsLeftInFile();
    sync();
}

void Settings::movePasswordsLeftInFile() {
    // Only passwords still unsaved are stored here. One that storePassword has written since has
    // already left unsaved_, so it is not overwritten with the old value.
    for (const QString& service : std::as_const(oldInFile_)) {
        if (unsaved_.contains(service)) {
            storePassword(service, passwords_.value(service));
        }
        // Taken out of the file even when no secret store answers: the file must not keep it.
        store_->remove(loginValue(service, "password"));
    }
    oldInFile_.clear();
}

SettingsRead Settings::readRegistrySet(const QProcessEnvironment& env) {
    SettingsRead r;
    r.lastUpdateWatch = text(QStringLiteral("LastUpdateWatch"));
    r.lastUpdateAccount = text(QStringLiteral("LastUpdateAccount"));
    r.sortOrder = text(QStringLiteral("SortOrder"));
    r.refresh = refreshFromText(text(QStringLiteral("Refresh")));
    r.fontTrans = text(QStringLiteral("FontTrans"));
    // Fonts are parsed only when the text is longer than each grid's minimum, e.g. an Activity
    // font text must exceed 12 characters; shorter text gives no font.
    r.activityFont = fontForGrid(r.fontTrans, kActivityGridFontMinLength);
    r.fontStockUpdate = text(QStringLiteral("FontStockUpdate"));
    r.updateFont = fontForGrid(r.fontStockUpdate, kUpdateGridFontMinLength);

    // The system proxy is read from env at every read but is used only while no Proxy is stored.
    r.proxy = applyProxySettings(text(QStringLiteral("Proxy")), text(QStringLiteral("Port")),
                                 systemProxy(env));

    r.showBorder = text(QStringLiteral("ShowPage")) != kFalse;
    r.showMTime = text(QStringLiteral("MrkTime")) == kTrue;

    bool isInt = false;
    const int lines = text(QStringLiteral("GridLinesVal")).toInt(&isInt);
    // A missing or non-numeric value leaves width 1 and gridLinesStored false, so the dialog keeps
    // its own width. A stored "9" reads as 5, and "-2" as 0.
    if (isInt) {
        // Outside the dialog's range a grid cannot be drawn as asked; take the nearest width.
        r.gridLineWidth = std::clamp(lines, 0, 5);
        r.gridLinesStored = true;
    }

    r.automaticBackups = automaticBackups();

    const QString service = text(QStringLiteral("Service"));
    r.service = service.isEmpty() ? QStringLiteral("0") : service;
    const QString indices = text(QStringLiteral("IndicesCountry"));
    r.indicesCountry = indices.isEmpty() ? QStringLiteral("0") : indices;
    // Remembered for the next save, which writes it back unchanged.
    indicesCountry_ = r.indicesCountry;

    // Runs before the password is read because it puts any password from an older file into
    // passwords_, and, unless on demand, into the store, so the lookup below finds it.
    moveOldPassword(r.service);
    // On demand, a service this run has not loaded gets no password and passwordKnown false, and
    // the secret store is not asked.
    if (passwordOnDemand_ && !passwords_.contains(r.service)) {
        r.passwordKnown = false;
    } else {
        r.password = loadPassword(r.service);
    }
    r.userId = text(loginValue(r.service, "UserID"));
    // Taken after loadPassword, which may have set secretsUnavailable_.
    r.passwordNotice = passwordNotice();

    r.startFormUpdate = text(QStringLiteral("StartForm")) == kTrue;
    r.watchOn = text(QStringLiteral("WatchOn")) != kFalse;
    // The current list always starts at 0, Account Watch, and is not read from the file.
    r.watchList = 0;
    // A missing Quotes/Source keeps the SettingsRead default.
    if (const QString source = text(QStringLiteral("Quotes/Source")); !source.isEmpty())
        r.quoteSource = source;
    r.chartSource = chartSource();
    return r;
}

QString Settings::chartSource() const {
    const QString source = text(QStringLiteral("Charts/Source"));
    return source.isEmpty() ? QStringLiteral("drawn") : source;
}

void Settings::storeUpdateStamps(const QString& lastUpdateWatch, const QString& lastUpdateAccount) {
    setText(QStringLiteral("LastUpdateWatch"), lastUpdateWatch);
    setText(QStringLiteral("LastUpdateAccount"), lastUpdateAccount);
    sync();
}

ScrambleKey Settings::passwordCipher() const {
    return ScrambleKey::fromText(text(QStringLiteral("PasswordCipher"))).value_or(ScrambleKey{});
}

QString Settings::passwordNotice() const {
    return secretsUnavailable_ ? QString(QLatin1StringView(kMsgPasswordNotRemembered)) : QString();
}

QString Settings::quoteSourceKey(const QString& source) {
    QString key;
    // Any answer other than Ok, Unavailable included, gives empty text. Unlike passwords, keys are
    // not cached, so each call asks the store.
    if (secrets_->read(QStringLiteral("quote-source/%1/key").arg(source), key) !=
        SecretStore::Result::Ok)
        key.clear();
    return key;
}

void Settings::setQuoteSourceKey(const QString& source, const QString& key) {
    const QString name = QStringLiteral("quote-source/%1/key").arg(source);
    const SecretStore::Result r =
        key.isEmpty() ? secrets_->remove(name) : secrets_->write(name, key);
    // Only a failed write marks the store unavailable; a failed removal does not, and success
    // never clears the flag here.
    if (r == SecretStore::Result::Unavailable && !key.isEmpty())
        secretsUnavailable_ = true;
}

QString Settings::serviceUser() const {
    const QString service = text(QStringLiteral("Service"));
    // Reads Service from the file itself, so it does not depend on an earlier readRegistrySet.
    return text(loginValue(service.isEmpty() ? QStringLiteral("0") : service, "UserID"));
}

QString Settings::servicePassword(const QString& service) {
    return loadPassword(service);
}

QString Settings::loadPassword(const QString& service) {
    // A cached entry wins, so the store is asked only for a service not yet in passwords_.
    if (const auto it = passwords_.constFind(service); it != passwords_.cend()) {
        return *it;
    }
    QString secret;
    switch (secrets_->read(secretKey(service), secret)) {
    case SecretStore::Result::Ok:
        break;
    case SecretStore::Result::NotFound:
        secret.clear();
        break;
    case SecretStore::Result::Unavailable:
        secretsUnavailable_ = true;
        secret.clear();
        break;
    }
    // An empty result is cached too, so a missing or unreachable entry is not asked for again this
    // run.
    passwords_.insert(service, secret);
    return secret;
}

void Settings::storePassword(const QString& service, const QString& password) {
    // Skips the store when the same password is already cached and saved, as in every page-change
    // save with unchanged login fields.
    if (const auto it = passwords_.constFind(service);
        it != passwords_.cend() && *it == password && !unsaved_.contains(service)) {
        return;
    }
    unsaved_.remove(service);
    // Kept for this run whatever the store answers, so a missing secret service costs the user
    // only the next run's login.
    passwords_.insert(service, password);
    // An empty password removes the entry rather than storing empty text.
    const SecretStore::Result r = password.isEmpty()
                                      ? secrets_->remove(secretKey(service))
                                      : secrets_->write(secretKey(service), password);
    // A failed removal of an empty password leaves the flag alone, NotFound leaves it as it is,
    // and any Ok answer clears it because the store answered.
    if (r == SecretStore::Result::Unavailable && !password.isEmpty()) {
        secretsUnavailable_ = true;
    } else if (r == SecretStore::Result::Ok) {
        secretsUnavailable_ = false;
    }
}

void Settings::moveOldPassword(const QString& service) {
    const QString name = loginValue(service, "password");
    // A service already noted in oldInFile_ during this run, or a file without the old password
    // value, is left alone.
    if (oldInFile_.contains(service) || !store_->contains(name)) {
        return;
    }
    // Decoded with the PasswordCipher value, or with the built-in key when that value is missing
    // or unreadable.
    const QString old = descramblePasswordText(text(name), passwordCipher());
    if (passwordOnDemand_) {
        // Known now without asking the store; the next save moves it (movePasswordsLeftInFile).
        passwords_.insert(service, old);
        unsaved_.insert(service);
        oldInFile_.insert(service);
        return;
    }
    // Taken out of the file even when no secret store answers: the file must not keep it.
    store_->remove(name);
    // Synced at once, so the file drops the password even if storing it below fails; this sync can
    // throw SettingsError during a read.
    sync();
    // The cache entry is dropped first so that storePassword cannot skip the write as an unchanged
    // password.
    passwords_.remove(service);
    storePassword(service, old);
}

} // namespace holdfolio
