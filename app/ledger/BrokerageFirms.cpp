/*
 * Reads and rewrites BFirm records, which hold one firm's details keyed by FIRM, and keeps the
 * FIRM column of invest in step when a firm is renamed. Each text is fitted to its column through
 * schema::fitToColumn before it is bound, so the name tested for a merge is the name that will be
 * stored. updateFirmQuestion runs before updateFirm and detects the same merge with the same test.
 * updateFirm and saveFirmCard work inside a DbTransaction and call noteChange before commit.
 */
#include "app/ledger/BrokerageFirms.h"

#include "app/ledger/SecurityCards.h"
#include "app/store/Database.h"
#include "app/store/Schema.h"

namespace holdfolio {
namespace {

// Fits text to the named BFirm column. Callers compare and store this fitted value, so a long name
// that gets cut still matches the stored record.
QVariant cut(const char* column, const QString& text) {
    return schema::fitToColumn(schema::BFirm, QString::fromLatin1(column), text);
}

// True when at least one BFirm row carries exactly that name.
bool hasRecord(Database& db, const QString& name) {
    Statement s = db.prepare(QStringLiteral("SELECT 1 FROM BFirm WHERE FIRM = ?"));
    s.bind(1, name);
    return s.next();
}

// Another firm's record already carries the new name.
bool mergesOnto(Database& db, const QString& oldName, const QString& newName) {
    // Keeping a firm's own name is not a merge, even though hasRecord would find the firm's own
    // record.
    return newName != oldName && hasRecord(db, newName);
}

// Overwrites every column of the rows named name, FIRM included, so this call also renames the
// record. Its result is what run() reports, and saveFirmCard reads a value above 0 as a record
// having taken the details.
int setDetails(Database& db, const QString& name, const FirmRecord& r) {
    Statement s = db.prepare(QStringLiteral("UPDATE BFirm SET FIRM = ?, ACCOUNT = ?, PHONE = ?, "
                                            "CONTACT = ?, XNOTES = ? WHERE FIRM = ?"));
    // The WHERE name is bound as the caller passes it, unfitted. The phone goes through phoneText
    // before it is cut.
    s.bindAll({cut("FIRM", r.firm), cut("ACCOUNT", r.account), cut("PHONE", phoneText(r.phone)),
               cut("CONTACT", r.contact), cut("XNOTES", r.notes), name});
    return s.run();
}

} // namespace

// DISTINCT only drops rows that repeat all five fields. Two rows with the same name but different
// details both appear.
std::vector<FirmRecord> listFirms(Database& db) {
    std::vector<FirmRecord> out;
    Statement s = db.prepare(QStringLiteral(
        "SELECT DISTINCT FIRM, ACCOUNT, PHONE, CONTACT, XNOTES FROM BFirm ORDER BY FIRM"));
    while (s.next())
        out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)});
    return out;
}

// LIMIT 1 takes a single row even when several rows share the name.
std::optional<FirmRecord> loadFirm(Database& db, const QString& name) {
    Statement s = db.prepare(QStringLiteral(
        "SELECT FIRM, ACCOUNT, PHONE, CONTACT, XNOTES FROM BFirm WHERE FIRM = ? LIMIT 1"));
    s.bind(1, name);
    if (!s.next())
        return std::nullopt;
    return FirmRecord{s.text(0).trimmed(), s.text(1).trimmed(), s.text(2).trimmed(),
                      s.text(3).trimmed(), s.text(4).trimmed()};
}

QString updateFirmQuestion(Database& db, const QString& oldName, const FirmRecord& record) {
    QString question = QStringLiteral("Update Brokerage Firm Information from ") +
                       oldName.trimmed() + QStringLiteral(" To ") + record.firm +
                       QStringLiteral(" ?");
    // The fitted name is used so that the merge test here agrees with the one updateFirm makes.
    const QString newName = cut("FIRM", record.firm).toString();
    if (mergesOnto(db, oldName, newName))
        question += QStringLiteral("\n\n\"%1\" has a record already: the transactions of both "
                                   "firms are merged under that name and one record is kept, "
                                   "with the details above.")
                        .arg(newName.trimmed());
    return question;
}

// The order matters. Transactions move first, then the record already holding the new name is
// deleted, then the old record is rewritten under the new name. If setDetails ran before the
// delete, the delete would also remove the renamed record.
std::optional<QString> updateFirm(Database& db, const QString& oldName, const FirmRecord& record) {
    // A name of only spaces is refused before any change, and kMsgFirmBlank is returned as the
    // message.
    if (record.firm.trimmed().isEmpty())
        return QString::fromLatin1(kMsgFirmBlank);
    const QString newName = cut("FIRM", record.firm).toString();
    DbTransaction tx(db);
    Statement trades = db.prepare(QStringLiteral("UPDATE invest SET FIRM = ? WHERE FIRM = ?"));
    trades.bindAll({newName, oldName});
    trades.run();
    // One record per firm: the one being renamed takes over the name.
    if (mergesOnto(db, oldName, newName)) {
        Statement drop = db.prepare(QStringLiteral("DELETE FROM BFirm WHERE FIRM = ?"));
        drop.bind(1, newName);
        drop.run();
    }
    // Finds the record by its old name and gives it the new name and all the new details.
    setDetails(db, oldName, record);
    db.noteChange(DataChange::Firms | DataChange::Transactions);
    tx.commit();
    return std::nullopt;
}

// Only an empty name is refused here. The record is looked up by the fitted name and written back
// with that same name, so it is never renamed.
bool saveFirmCard(Database& db, const FirmRecord& record) {
    if (record.firm.isEmpty())
        return false;
    DbTransaction tx(db);
    const bool saved = setDetails(db, cut("FIRM", record.firm).toString(), record) > 0;
    // noteChange is reported only when a record actually took the details.
    if (saved)
        db.noteChange(DataChange::Firms);
    tx.commit();
    return saved;
}

} // namespace holdfolio
