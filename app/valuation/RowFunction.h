// Values computed in C++ for some rows, made readable by one SQL statement as
// name(ROWID, n): the n-th value of that row (NULL when the row has none), or with n = -1,
// 1 when the row has values and NULL otherwise. Lets a build write thousands of rows with one
// statement instead of one statement per row.
#pragma once

#include "app/store/Database.h"

#include <QVariant>
#include <array>
#include <vector>

namespace holdfolio::valuation {

// The values computed for one row.
struct ComputedRow {
    qint64 rowid = 0;
    // doubles, texts or invalid (NULL). Texts held as UTF-8 QByteArrays are handed to the
    // engine without conversion.
    std::array<QVariant, 4> values;
};

// Registers the function on the connection for the life of the object. rows must outlive it;
// they are sorted by ROWID here.
class RowFunction {
public:
    RowFunction(Database& db, const char* name, std::vector<ComputedRow>& rows);
    ~RowFunction();
    RowFunction(const RowFunction&) = delete;
    RowFunction& operator=(const RowFunction&) = delete;

    // Where the last lookup ended: the statements visit rows in ROWID order, so the next
    // row is almost always here or just after.
    struct Lookup {
        const std::vector<ComputedRow>* rows;
        size_t hint = 0;
    };

private:
    Database& db_;
    const char* name_;
    Lookup lookup_;
};

} // namespace holdfolio::valuation
