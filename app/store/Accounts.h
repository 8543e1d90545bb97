// Account folders under the accounts root: create, list, connect, convert, delete, compact.
//
// An account is a folder whose name is the account name and which holds "holdfolio.mdb".
// Functions return results or throw StoreError; texts a user reads are the constants below.
#pragma once

#include "app/store/Database.h"
#include "app/store/Passwords.h"

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <optional>

namespace holdfolio {

inline constexpr const char* kMsgCouldNotCreate = "Could not create account, change name and retry";
inline constexpr const char* kMsgNoAccountSelected =
    "No account was selected, click on account name to select account!";
inline constexpr const char* kMsgConversionDone = "Successful Account Conversion!";
inline constexpr int kAccountNameWidth = 35;

// Choices of the new-account panel, in the order shown; stored text exactly as listed.
const QStringList& accountTypes();   // "Personal" first
const QStringList& accountMethods(); // "Average Cost", "FIFO "

struct NewAccount {
    QString name;
    QString type = QStringLiteral("Personal");
    QString method = QStringLiteral("FIFO ");
    double startingBalance = 0;
};

// The account database file of an account folder (letter case of its name does not matter);
// the usual name when there is none yet.
QString accountDatabasePath(const QString& accountPath);
bool isAccountFolder(const QString& folder);
// Names of the account folders under root, sorted ignoring case.
QStringList listAccounts(const QString& root);
// The folder of account `name`, or nothing when the name is not a plain folder name under root.
std::optional<QString> accountFolder(const QString& root, const QString& name);

// Whether name may name a new account: a plain folder name of at most kAccountNameWidth
// characters, without control characters, a leading dot, blanks around it or text that was not
// valid UTF-8 (read as U+FFFD).
bool isValidNewAccountName(const QString& name);

// Creates folder, database, schema, Info row and (for a positive balance) the opening deposit.
// The name is taken exclusively: of two creations at once exactly one succeeds. A name equal to
// an existing one ignoring case is refused; a folder left empty, or holding only the scratch
// files of an interrupted creation, is used again. All or nothing: on any failure nothing new
// is left behind and StoreError(kMsgCouldNotCreate) is thrown. Returns the account path.
QString createAccount(const QString& root, const NewAccount& account);

// The starting cash balance as typed: a plain decimal amount ("1000", "1,000.50"), at most two
// decimals, not negative, below 10^13. On refusal returns nothing and sets reason.
std::optional<double> parseStartingBalance(const QString& text, QString* reason);

// Opens the account's database exclusively, with an optional encryption key, and refuses a
// damaged file (damagedFileMessage) after a quick check of it.
std::unique_ptr<Database> connectAccount(const QString& accountPath, const QString& key = {});

// How ConnectAccount opens the file.
struct ConnectOptions {
    // Only reads follow: the file is opened for reading only when it or its folder cannot be
    // written (otherwise read-write, so that an unfinished change is rolled back).
    bool readOnly = false;
    // The quick check of the file at open; off for the full check, which reports for itself.
    bool checkFile = true;
};
struct Connection {
    std::unique_ptr<Database> db;
    bool passwordUsed = false; // decides "&Add Password" or "&Change Password"
};
// ConnectAccount: connects without a password, and when the file does not open without one,
// once more with the password the source gives (trimmed). The window and holdfolio-cli both
// connect through here. Throws StoreError: accountInUseMessage when another program holds the
// account, accountLockedMessage when there is no password to try, accountWrongPasswordMessage
// when the password given does not open it (the file is left as it was); other errors with the
// password given reach the caller as they are.
Connection connectAccount(const QString& accountPath, const PasswordSource& password,
                          const ConnectOptions& options = {});

// Texts for connection failures.
QString accountInUseMessage(const QString& accountName);
QString accountLockedMessage(const QString& accountName);
QString accountWrongPasswordMessage(const QString& accountName);
QString accountFileGoneMessage(const QString& accountName);

// The Info row's facts.
struct AccountFacts {
    QString type;
    QString method;
    double cashBalance = 0;
    double currentValue = 0;
    QString version;
    std::optional<QDateTime> fileDate;
};
AccountFacts readAccountFacts(Database& db);

// Brings a database of the earlier layout to the current schema, in one transaction, by adding
// the columns it lacks; columns and indexes the program does not know are kept as they are.
// Returns true when it converted (a change of the transactions), false (having changed
// nothing) when it was current.
bool convertAccount(Database& db);

// The conversion guarded by the version record in iniPath ("dbVersion", "ver"). Returns the
// message to show, empty when there is none.
QString convertAccountsCommand(const QString& iniPath, Database* db);

// "3.6 " + the engine's version + " installed", or "3.6 Not Installed".
QString dataConnectionTest();

// The question asked before deleting.
QString deleteAccountQuestion(const QString& accountPath);
// Removes the account's files (the database, its journals, "temp.mdb", the side files and the
// scratch files of an interrupted creation), and its folder when that is then empty. The file
// stays locked until it is gone, so no program can open it in between; an account open
// elsewhere is refused (StoreError::Kind::InUse). A database that cannot be removed leaves the
// account whole; any file that could not be removed is reported by StoreError after the rest
// is done. The database must not be open in this process. sideFolder holds the
// "<name>_holdfol.mdb" file of older releases.
void deleteAccount(const QString& accountPath, const QString& sideFolder);

// Compacts and closes. The previous file is kept as "temp.mdb" until the next compaction; a
// failing compaction leaves the account file as it was. Returns false when it failed.
bool closeAccountDatabase(std::unique_ptr<Database> db);

// Puts `replacement`, a whole database file in the account folder, in place of the account's
// database by a rename, holding the account's lock so that no program has it open meanwhile.
// The current file is kept as `keepAs` (with the journal of an unfinished change, which belongs
// to it) when that is given; a crash at any moment leaves the old file or the new one in place.
// Refused (StoreError::Kind::InUse) while the account is open, here or elsewhere.
void replaceAccountDatabase(const QString& accountPath, const QString& replacement,
                            const QString& keepAs = {});

// Flushes a file, or a folder's entries, to the disk; false when that failed.
bool syncToDisk(const QString& path);

// Copies each holdings row's symbol into the transactions of its security, in one transaction;
// a change of the transactions when any row's symbol differed. With a security, only its
// holdings row's (after an entry, the only transactions that can lack their symbol).
void copySymbolsToTransactions(Database& db, const QString& security = {});

} // namespace holdfolio
