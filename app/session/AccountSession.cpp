#include "app/session/AccountSession.h"

#include "common/DateText.h"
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

QString amount(double value) {
    return formatFloat(kMoneyPattern, value);
}

} // namespace

AccountSession::AccountSession(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(QDir::cleanPath(dataFolder)), root_(accountsRoot(dataFolder_)),
      caption_(QLatin1StringView(kCaptionNoAccount)) {}

AccountSession::~AccountSession() = default;

void AccountSession::setState(State s) {
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

void AccountSession::setStartOnUpdate(bool update) {
    startOnUpdate_ = update;
    emit startFormChanged(update);
}

void AccountSession::dropConnection() {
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
    facts_.cashBalance = amount(f.cashBalance);
    facts_.cashHidden = formatFloat(kPlainAmountPattern, f.cashBalance);
    facts_.currentValue = amount(f.currentValue);
    cashTotal_ = QString::number(f.cashBalance, 'g', 15);
}

void AccountSession::dialogShown() {
    caption_ = QLatin1StringView(kApplicationTitle);
    clearFacts();
    setState(State::NoAccount);
}

bool AccountSession::ensureRoot() {
    return QDir().mkpath(root_);
}

void AccountSession::cancelDialog() {
    setState(State::NoAccount);
}

std::unique_ptr<Database> AccountSession::connect(const QString& path) {
    Connection c = connectAccount(path, passwordPrompt_);
    passwordUsed_ = c.passwordUsed;
    return std::move(c.db);
}

SessionMessage AccountSession::selectFolder(const QString& folder) {
    clearFacts();
    openEnabled_ = false;
    deleteEnabled_ = false;
    dropConnection();
    setState(State::NoAccount);
    accountPath_ = QDir::cleanPath(folder);
    accountName_.clear();

    if (!isAccountFolder(accountPath_))
        return {};
    if (const QDateTime modified = QFileInfo(accountDatabasePath(accountPath_)).lastModified();
        modified.isValid())
        facts_.fileDate = shownDateTime(modified);

    auto db = connect(accountPath_);
    account_ = std::make_unique<Account>(std::move(db), accountPath_);
    QObject::connect(account_.get(), &Account::fileGone, this,
                     [this] { emit accountFileGone(accountFileGoneMessage(accountName_)); });
    emit connectionChanged();

    showFacts(readAccountFacts(account_->db()));
    openEnabled_ = true;
    deleteEnabled_ = true;
    accountName_ = account_->name();
    setState(State::Selected);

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
    openEnabled_ = false;
    if (account_ && !accountPath_.isEmpty() && isAccountFolder(accountPath_) &&
        QDir::cleanPath(account_->path()) == accountPath_) {
        caption_ = QStringLiteral("Holdfolio ") + accountName_;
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
    setState(State::NoAccount);
    accountPath_.clear();
    accountName_.clear();

    NewAccount account;
    account.name = name;
    account.type = type;
    account.method = method;
    account.startingBalance = parseShownAmount(balanceText).value_or(0.0);

    SessionMessage message;
    try {
        createAccount(root_, account);
        facts_.fileDate = shownDateTime(nowToSecond());
        AccountFacts shown;
        shown.type = type;
        shown.method = method;
        shown.cashBalance = account.startingBalance; // a new account has no value yet
        showFacts(shown);
    } catch (const StoreError&) {
        message = SessionMessage::warning(QLatin1StringView(kMsgCouldNotCreate));
    }
    // As after the panel closes in any case: the buttons are usable again, nothing selected.
    openEnabled_ = true;
    deleteEnabled_ = true;
    return message;
}

std::optional<QString> AccountSession::deleteQuestion() {
    dropConnection();
    setState(State::NoAccount);
    // Only a folder under the accounts root may be deleted, never the root or anything outside.
    const QFileInfo folder(accountPath_);
    if (accountPath_.isEmpty() || QDir::cleanPath(folder.absolutePath()) != root_)
        return std::nullopt;
    return deleteAccountQuestion(accountPath_);
}

SessionMessage AccountSession::deleteSelected(bool confirmed) {
    const bool selected =
        !accountPath_.isEmpty() && QDir::cleanPath(QFileInfo(accountPath_).absolutePath()) == root_;
    if (!confirmed || !selected)
        return SessionMessage::warning(QLatin1StringView(kMsgNoAccountSelected));
    dropConnection();
    deleteAccount(accountPath_, dataFolder_);
    accountPath_.clear();
    accountName_.clear();
    clearFacts();
    openEnabled_ = false;
    deleteEnabled_ = false;
    setState(State::NoAccount);
    return {};
}

SessionMessage AccountSession::convertAccountsCommand() {
    const QString ini = QDir(dataFolder_).filePath(QStringLiteral("holdfolio.Ini"));
    QString text;
    try {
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
    std::unique_ptr<Account> account = std::move(account_);
    passwordUsed_ = false;
    setState(State::NoAccount);
    emit connectionChanged();
    return closeAccountDatabase(account->release());
}

} // namespace holdfolio
