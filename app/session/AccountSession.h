// What the Accounts dialog and the main window keep about the current account: the selected
// folder, the one connection, the facts shown, which buttons and commands are usable, and the
// operations that change them. Widgets call these and show the messages they return; storage
// failures are thrown as StoreError for the general error display.
#pragma once

#include "app/session/Figures.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/store/Backup.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace holdfolio {

inline constexpr const char* kCaptionNoAccount = "Holdfolio 7";
inline constexpr const char* kApplicationTitle = "Holdfolio 2000";

// A message for the user; kind None when there is nothing to show.
struct SessionMessage {
    enum class Kind { None, Information, Warning };
    Kind kind = Kind::None;
    QString text;

    static SessionMessage information(const QString& t) { return {Kind::Information, t}; }
    static SessionMessage warning(const QString& t) { return {Kind::Warning, t}; }
    bool isEmpty() const { return kind == Kind::None; }
};

// The selected account's facts as the dialog shows them; all empty while nothing is shown.
struct ShownFacts {
    QString fileDate;
    QString type;
    QString method;
    ShownAmount cashBalance;
    QString cashHidden; // the plain amount picture
    ShownAmount currentValue;
};

class AccountSession : public QObject {
    Q_OBJECT
public:
    enum class State {
        NoAccount, // account commands disabled
        Selected,  // a folder with a database is selected and connected
        Open,      // the account is the main window's current account; commands enabled
    };

    // Asked for the password when the file does not open without one; returns the text typed,
    // or nothing when the user gave up.
    using PasswordPrompt = std::function<std::optional<QString>(const QString& accountName)>;

    // dataFolder holds the accounts root, "holdfolio.Ini" and older releases' side files.
    explicit AccountSession(const QString& dataFolder, QObject* parent = nullptr);
    ~AccountSession() override;
    AccountSession(const AccountSession&) = delete;
    AccountSession& operator=(const AccountSession&) = delete;

    const QString& dataFolder() const { return dataFolder_; }
    const QString& root() const { return root_; }
    // The selected account folder (no closing separator) and its name; empty when none.
    const QString& accountPath() const { return accountPath_; }
    const QString& accountName() const { return accountName_; }
    State state() const { return state_; }
    // The connected account (selected or open), or null.
    Account* account() const { return account_.get(); }
    bool isConnected() const { return account_ != nullptr; }

    const ShownFacts& facts() const { return facts_; }
    // The cash balance as plain number text, where cash adjustments start from.
    const QString& cashTotal() const { return cashTotal_; }
    // Open and Delete act only on an account the dialog shows selected.
    bool openEnabled() const { return openEnabled_; }
    bool deleteEnabled() const { return selected_; }
    bool accountCommandsEnabled() const { return state_ == State::Open; }
    // Whether the connection needed a password: it decides "&Add Password"/"&Change Password".
    bool passwordUsed() const { return passwordUsed_; }
    // How many automatic backups opening an account keeps (0: none taken).
    void setAutomaticBackupsKept(int keep) { automaticBackupsKept_ = keep; }
    // The main window's caption.
    const QString& mainCaption() const { return caption_; }

    // The start choice: true opens an account on the Update page, false on the Activity page.
    bool startOnUpdate() const { return startOnUpdate_; }
    // Emits startFormChanged so that the choice is saved at once.
    void setStartOnUpdate(bool update);
    // Takes the saved choice without announcing it.
    void loadStartOnUpdate(bool update) { startOnUpdate_ = update; }

    void setPasswordPrompt(PasswordPrompt prompt) { passwordPrompt_ = std::move(prompt); }

    // The dialog is shown: facts cleared, caption set to the application title, and nothing
    // selected, so Open and Delete wait for a selection (the connection stays).
    void dialogShown();
    // The tree shows no selection any more: Open and Delete wait for one.
    void clearSelection();
    // The dialog is activated: the accounts root is created when missing. False when it
    // could not be.
    bool ensureRoot();
    // Cancel or Esc in the dialog: back to no account (the connection stays).
    void cancelDialog();

    // A folder was selected in the tree. Connects its database when it has one, shows its
    // facts and brings an older layout up to date. Returns the conversion message when one
    // ran. Throws StoreError when the file is in use, needs a password or is no account.
    SessionMessage selectFolder(const QString& folder);

    struct OpenResult {
        bool opened = false;
        bool showUpdate = false; // where the main window goes next
        SessionMessage message;
    };
    // Makes the selected account the current one, or warns that none is selected.
    OpenResult openSelected();

    // Creates an account from the new-account panel and selects it, as selectFolder does.
    // balanceText is the panel's amount as typed. After a refusal nothing is selected.
    SessionMessage create(const QString& name, const QString& type, const QString& method,
                          const QString& balanceText);

    // The question to ask before deleting the selected account, which it names; nothing when no
    // account is selected. The question is a warning to be answered No by default.
    std::optional<QString> deleteQuestion() const;
    // Deletes the selected account when confirmed: its connection is closed first. Unconfirmed,
    // nothing changes and the account stays selected. With no account selected it warns.
    SessionMessage deleteSelected(bool confirmed);

    // Closes the connection before the account's file is rewritten (a password, a restore):
    // the account stays selected by path, to be opened again through the dialog.
    void closeAccount();

    // "Convert  &Accounts": the conversion guarded by the version record.
    SessionMessage convertAccountsCommand();
    // "&Data Connection Test".
    SessionMessage dataConnectionTest() const;

    // Program end: closes and compacts the connected account's file. False when the
    // compaction failed (the file is then as it was).
    bool closeWithCompaction();

signals:
    void stateChanged();
    void startFormChanged(bool update);
    // The connection was closed or replaced; pages drop what they hold of the old account.
    void connectionChanged();
    // The connected account's file was deleted or moved by another program: the connection is
    // closed and no account is selected any more; message says so.
    void accountFileGone(const QString& message);

private:
    void setState(State s);
    void dropConnection();
    void clearFacts();
    void showFacts(const AccountFacts& f);
    std::unique_ptr<Database> connect(const QString& path);

    QString dataFolder_;
    QString root_;
    QString accountPath_;
    QString accountName_;
    std::unique_ptr<Account> account_;
    ShownFacts facts_;
    QString cashTotal_;
    QString caption_;
    State state_ = State::NoAccount;
    bool openEnabled_ = false;
    bool selected_ = false; // an account folder is selected in the dialog and connected
    bool passwordUsed_ = false;
    int automaticBackupsKept_ = kDefaultAutomaticBackups;
    bool startOnUpdate_ = false;
    PasswordPrompt passwordPrompt_;
};

} // namespace holdfolio
