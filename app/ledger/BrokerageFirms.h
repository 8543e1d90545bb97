// Brokerage firms: the BFirm record of each firm the transactions name. Listing them, renaming
// a firm in its record and in every transaction (merging onto a firm that has a record
// already), and saving the details of one record.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace holdfolio {

class Database;

inline constexpr const char* kMsgFirmBlank = "Firm cannot be blank";

struct FirmRecord {
    QString firm;
    QString account;
    QString phone;
    QString contact;
    QString notes;
};

// Every record, ordered by name, texts as stored.
std::vector<FirmRecord> listFirms(Database& db);
// The record of exactly that name, each field trimmed; nothing when there is none.
std::optional<FirmRecord> loadFirm(Database& db, const QString& name);

// The question asked before updateFirm; it says when the new name merges two firms.
QString updateFirmQuestion(Database& db, const QString& oldName, const FirmRecord& record);
// Gives the firm oldName (as stored) the record's name and details, in its record and in every
// transaction. When another firm has the new name already, both firms' transactions go under
// it and one record remains, with the details given. All or nothing. Returns the refusal
// instead when there is one.
std::optional<QString> updateFirm(Database& db, const QString& oldName, const FirmRecord& record);
// The firm card's save: the details of the record named record.firm; never renames. Returns
// whether a record was there to take them.
bool saveFirmCard(Database& db, const FirmRecord& record);

} // namespace holdfolio
