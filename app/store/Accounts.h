// Account folders under the accounts root: create, list, connect, convert, delete, compact.
//
// An account is a folder whose name is the account name and which holds "holdfolio.mdb".
// Functions return results or throw StoreError; texts a user reads are the constants below.
#pragma once

#include "app/store/Database.h"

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

// Creates folder, database, schema, Info row and (for a positive balance) the opening deposit.
// All or nothing: on any failure nothing new is left behind and StoreError(kMsgCouldNotCreate)
// is thrown. Returns the account path.
QString createAccount(const QString& root, const NewAccount& account);

// Opens the account's database exclusively, with an optional encryption key.
std::unique_ptr<Database> connectAccount(const QString& accountPath, const QString& key = {});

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

// Brings a database of the earlier layout to the current schema, in one transaction.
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
// Removes the account's known files, and its folder when that is then empty. The database must
// be closed. sideFolder holds the "<name>_holdfol.mdb" file of older releases.
void deleteAccount(const QString& accountPath, const QString& sideFolder);

// Compacts and closes. The previous file is kept as "temp.mdb" until the next compaction; a
// failing compaction leaves the account file as it was. Returns false when it failed.
bool closeAccountDatabase(std::unique_ptr<Database> db);

// Copies each holdings row's symbol into the transactions of its security, in one transaction;
// a change of the transactions when any row's symbol differed.
void copySymbolsToTransactions(Database& db);

} // namespace holdfolio
