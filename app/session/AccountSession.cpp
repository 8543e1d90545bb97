/*
 * Keeps the state behind the Accounts dialog: at most one connected Account, the selected folder
 * and name, the facts shown, the enabled flags and a three-step State. Selecting a folder connects
 * it and moves to Selected; openSelected then moves to Open, and create ends in a selection the
 * same way. Paths that leave an account reset the same pieces through dropConnection, clearFacts,
 * clearSelection and setState. A fileGone from the account is handled later through a queued
 * connection.
 */
#include "app/session/AccountSession.h"

#include "common/FormatFloat.h"
#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace holdfolio {

namespace {

QString shownDateTime(const QDateTime& moment) {
    return QLocale::system().toString(moment, QLocale::ShortFormat);
}

} // namespace

AccountSession::AccountSession(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(QDir::cleanPath(dataFolder)), root_(accountsRoot(dataFolder_)),
      caption_(QLatin1StringView(kCaptionNoAccount)) {}

AccountSession::~AccountSession() = default;

void AccountSession::setState(State s) {
    // Repeated resets to the same state emit nothing.
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

void AccountSession::setStartOnUpdate(bool update) {
    startOnUpdate_ = update;
    // Emitted even when the value is unchanged.
    emit startFormChanged(update);
}

void AccountSession::dropConnection() {
    // Without a connection nothing changes and connectionChanged is not emitted.
    if (!account_)
        return;
    account_.reset();
    passwordUsed_ = false;
    emit connectionChanged();
}

void AccountSession::clearFacts() {
    facts_ = {};
    cashTotal_.clear();
}

void AccountSession::showFacts(const AccountFacts& f) {
    facts_.type = f.type;
    facts_.method = f.method;
    facts_.cashBalance = shownMoney(f.cashBalance);
    facts_.cashHidden = formatFloat(pictures::kPlainAmount, f.cashBalance);
    facts_.currentValue = shownMoney(f.currentValue);
    // Plain text with up to 15 significant digits, unlike the shown amounts: 1234.5 stays
    // "1234.5".
    cashTotal_ = QString::number(f.cashBalance, 'g', 15);
}

void AccountSession::dialogShown() {
    caption_ = QLatin1StringView(kApplicationTitle);
    clearFacts();
    clearSelection();
    setState(State::NoAccount);
}

void AccountSession::clearSelection() {
    selected_ = false;
    openEnabled_ = false;
}

bool AccountSession::ensureRoot() {
    // mkpath also reports true when the folder already exists.
    return QDir().mkpath(root_);
}

void AccountSession::cancelDialog() {
    setState(State::NoAccount);
}

std::unique_ptr<Database> AccountSession::connect(const QString& path) {
    Connection c = connectAccount(path, passwordPrompt_);
    // Replaced on each connection and cleared when it is dropped.
    passwordUsed_ = c.passwordUsed;
    return std::move(c.db);
}

SessionMessage AccountSession::selectFolder(const QString& folder) {
    // The previous selection is dropped first, so a folder that is no account leaves nothing
    // selected and no message.
    clearFacts();
    clearSelection();
    dropConnection();
    setState(State::NoAccount);
    accountPath_ = QDir::cleanPath(folder);
    accountName_.clear();

    if (!isAccountFolder(accountPath_))
        return {};
    if (const QDateTime modified = QFileInfo(accountDatabasePath(accountPath_)).lastModified();
        modified.isValid())
        facts_.fileDate = shownDateTime(modified);

    // If connecting throws, account_ is still null and the state stays NoAccount.
    auto db = connect(accountPath_);
    account_ = std::make_unique<Account>(std::move(db), accountPath_);
    // Queued: the connection is closed here, which must not happen inside the account's own
    // signal. Work on a file that is gone would be lost, so nothing more is done on it.
    QObject::connect(
        account_.get(), &Account::fileGone, this,
        [this] {
            const QString message = accountFileGoneMessage(accountName_);
            dropConnection();
            clearFacts();
            selected_ = false;
            openEnabled_ = false;
            setState(State::NoAccount);
            emit accountFileGone(message);
        },
        Qt::QueuedConnection);
    emit connectionChanged();

    showFacts(readAccountFacts(account_->db()));
    openEnabled_ = true;
    selected_ = true;
    accountName_ = account_->name();
    setState(State::Selected);

    // Runs after the state is Selected, so the selection stands whatever the conversion does.
    try {
        if (convertAccount(account_->db()))
            return SessionMessage::information(QLatin1StringView(kMsgConversionDone));
    } catch (const StoreError&) {
        // A failed conversion is silent; being one transaction, it left the file as it was.
    }
    return {};
}

AccountSession::OpenResult AccountSession::openSelected() {
    OpenResult result;
    // Cleared first, so Open stays disabled after this call whether or not it succeeds.
    openEnabled_ = false;
    // The connection must still belong to the selected folder and that folder must still be an
    // account; otherwise the warning below is returned.
    if (selected_ && account_ && isAccountFolder(accountPath_) &&
        QDir::cleanPath(account_->path()) == accountPath_) {
        caption_ = QStringLiteral("Holdfolio ") + accountName_;
        try {
            makeAutomaticBackup(account_->db(), accountPath_, automaticBackupsKept_);
        } catch (const StoreError& e) {
            // The account opens all the same; the user learns why there is no new copy.
            result.message = SessionMessage::warning(e.text());
        }
        setState(State::Open);
        result.opened = true;
        result.showUpdate = startOnUpdate_;
        return result;
    }
    result.message = SessionMessage::warning(QLatin1StringView(kMsgNoAccountSelected));
    return result;
}

SessionMessage AccountSession::create(const QString& name, const QString& type,
                                      const QString& method, const QString& balanceText) {
    dropConnection();
    clearFacts();
    clearSelection();
    setState(State::NoAccount);
    accountPath_.clear();
    accountName_.clear();

    NewAccount account;
    account.name = name;
    account.type = type;
    account.method = method;
    // Text that does not parse starts the account at 0.
    account.startingBalance = parseShownAmount(balanceText).value_or(0.0);

    QString folder;
    try {
        folder = createAccount(root_, account);
    } catch (const StoreError&) {
        return SessionMessage::warning(QLatin1StringView(kMsgCouldNotCreate));
    }
    // The new account is selected at once, so that Open opens it.
    return selectFolder(folder);
}

std::optional<QString> AccountSession::deleteQuestion() const {
    // Only a folder under the accounts root may be deleted, never the root or anything outside.
    if (!selected_ || QDir::cleanPath(QFileInfo(accountPath_).absolutePath()) != root_)
        return std::nullopt;
    return deleteAccountQuestion(accountPath_);
}

SessionMessage AccountSession::deleteSelected(bool confirmed) {
    if (!deleteQuestion())
        return SessionMessage::warning(QLatin1StringView(kMsgNoAccountSelected));
    if (!confirmed)
        return {};
    // The connection is closed before the folder is removed, so the database file is not held
    // open.
    dropConnection();
    deleteAccount(accountPath_, dataFolder_);
    accountPath_.clear();
    accountName_.clear();
    clearFacts();
    clearSelection();
    setState(State::NoAccount);
    return {};
}

void AccountSession::closeAccount() {
    dropConnection();
    clearFacts();
    clearSelection();
    setState(State::NoAccount);
}

SessionMessage AccountSession::convertAccountsCommand() {
    const QString ini = QDir(dataFolder_).filePath(QStringLiteral("holdfolio.Ini"));
    QString text;
    try {
        // A null database is passed when nothing is connected.
        text = holdfolio::convertAccountsCommand(ini, account_ ? &account_->db() : nullptr);
    } catch (const StoreError&) {
        // A failed conversion is silent, as on selection.
    }
    if (text.isEmpty())
        return {};
    return SessionMessage::information(text);
}

SessionMessage AccountSession::dataConnectionTest() const {
    return SessionMessage::information(holdfolio::dataConnectionTest());
}

bool AccountSession::closeWithCompaction() {
    if (!account_)
        return true;
    // Moved out first so account_ is already null when the state and connection signals reach
    // their listeners; the file is closed and compacted afterwards.
    std::unique_ptr<Account> account = std::move(account_);
    passwordUsed_ = false;
    clearSelection();
    setState(State::NoAccount);
    emit connectionChanged();
    return closeAccountDatabase(account->release());
}

} // namespace holdfolio
