/*
 * Backs a two-argument SQL function with a vector of ComputedRow sorted by ROWID, so one statement
 * can read values computed in C++ for each row. The constructor sorts the rows and registers
 * rowValue with a pointer to the Lookup as user data. The destructor removes the function by
 * registering the same name with no callbacks. rowValue finds the row by trying the last position,
 * then the one after it, then a binary search. It returns the requested value as NULL, a double or
 * text.
 */
#include "app/valuation/RowFunction.h"

#include <algorithm>
#include <sqlcipher/sqlite3.h>

namespace holdfolio::valuation {
namespace {

void rowValue(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* lookup = static_cast<RowFunction::Lookup*>(sqlite3_user_data(context));
    const std::vector<ComputedRow>& rows = *lookup->rows;
    const qint64 rowid = sqlite3_value_int64(argv[0]);
    const int column = sqlite3_value_int(argv[1]);
    size_t at = lookup->hint;
    // Worked example: the hint is at ROWID 40, the call asks for 42, and the next entry has 45.
    // The next entry is then where lower_bound would land, so one step replaces the search.
    if (at >= rows.size() || rows[at].rowid != rowid) {
        if (at < rows.size() && rows[at].rowid < rowid && at + 1 < rows.size() &&
            rows[at + 1].rowid >= rowid)
            ++at;
        else
            at = size_t(
                std::lower_bound(rows.begin(), rows.end(), rowid,
                                 [](const ComputedRow& r, qint64 id) { return r.rowid < id; }) -
                rows.begin());
        lookup->hint = at;
    }
    const auto it = rows.begin() + qsizetype(at);
    // Valid columns run from -1 to 3; anything else, or a ROWID with no entry, reads as NULL.
    if (it == rows.end() || it->rowid != rowid || column < -1 || column >= 4) {
        sqlite3_result_null(context);
        return;
    }
    if (column == -1) {
        sqlite3_result_int(context, 1);
        return;
    }
    const QVariant& v = it->values[size_t(column)];
    if (!v.isValid()) {
        sqlite3_result_null(context);
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(context, v.toDouble());
    } else if (v.typeId() == QMetaType::QByteArray) {
        // The rows outlive the statement, so the engine may use the bytes where they are.
        const QByteArray& text = *static_cast<const QByteArray*>(v.constData());
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_STATIC);
    } else {
        // For other types, text is made on the spot and the engine copies it, because the buffer
        // dies at the end of this block.
        const QByteArray text = v.toString().toUtf8();
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

} // namespace

RowFunction::RowFunction(Database& db, const char* name, std::vector<ComputedRow>& rows)
    : db_(db), name_(name), lookup_{&rows, 0} {
    // The caller's vector is sorted in place, so its order after construction is ROWID order.
    std::sort(rows.begin(), rows.end(),
              [](const ComputedRow& a, const ComputedRow& b) { return a.rowid < b.rowid; });
    // The function is registered as deterministic, so the engine may treat equal arguments as
    // giving equal results. If registration fails, the engine's message is thrown as StoreError.
    if (sqlite3_create_function_v2(db.handle(), name, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   &lookup_, rowValue, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
}

RowFunction::~RowFunction() {
    // Passing no callbacks for the same name and argument count removes the function from the
    // connection.
    sqlite3_create_function_v2(db_.handle(), name_, 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

} // namespace holdfolio::valuation
