#include "app/store/Integrity.h"

#include "app/store/Database.h"

#include <QFileInfo>
#include <cstring>
#include <optional>
#include <sqlcipher/sqlite3.h>

namespace holdfolio {
namespace {

// Names read from the file itself are quoted, never trusted as SQL.
QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

quint64 fnv1a(quint64 h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// Aggregate digest(v1, v2, ...): the sum of a hash of each row's values. A sum does not depend
// on the order of the rows, so a scan of the index and one of the table agree when, and only
// when (but for a one in 2^64 chance), they hold the same rows.
void digestStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(ctx, sizeof(quint64)));
    if (!sum)
        return;
    quint64 h = 14695981039346656037ULL;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        const unsigned char tag = static_cast<unsigned char>(type);
        h = fnv1a(h, &tag, 1);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            h = fnv1a(h, &v, sizeof v);
        } else if (type == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(argv[i]);
            h = fnv1a(h, &v, sizeof v);
        } else if (type != SQLITE_NULL) {
            const void* bytes = sqlite3_value_blob(argv[i]);
            h = fnv1a(h, bytes, size_t(sqlite3_value_bytes(argv[i])));
        }
    }
    *sum += h;
}

void digestFinal(sqlite3_context* ctx) {
    const auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_int64 out = 0;
    if (sum)
        std::memcpy(&out, sum, sizeof out);
    sqlite3_result_int64(ctx, out);
}

QStringList pragmaLines(Database& db, const QString& pragma) {
    QStringList lines;
    Statement s = db.prepare(pragma);
    while (s.next())
        lines << s.text(0);
    if (lines == QStringList{QStringLiteral("ok")})
        lines.clear();
    return lines;
}

struct IndexColumns {
    QString name;
    QStringList columns;
};

// Plain indexes of a table: partial ones hold only some rows and expression ones no column,
// so neither can be compared with a scan of the table.
QList<IndexColumns> plainIndexes(Database& db, const QString& table) {
    QList<IndexColumns> out;
    Statement list = db.prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table)));
    const int partial = list.columnIndex(u"partial");
    QStringList names;
    while (list.next())
        if (partial < 0 || list.integer(partial) == 0)
            names << list.text(list.columnIndex(u"name"));
    for (const QString& name : names) {
        IndexColumns index{name, {}};
        Statement info = db.prepare(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(name)));
        bool plain = true;
        while (info.next()) {
            if (info.isNull(2)) // an expression, not a column
                plain = false;
            index.columns << quoted(info.text(2));
        }
        if (plain && !index.columns.isEmpty())
            out << index;
    }
    return out;
}

QStringList indexMismatches(Database& db) {
    const int rc = sqlite3_create_function_v2(db.handle(), "holdfolio_digest", -1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                              digestStep, digestFinal, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(QStringLiteral("The file check could not be prepared"));
    QStringList tables;
    {
        Statement s =
            db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                      "'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (s.next())
            tables << s.text(0);
    }
    QStringList problems;
    for (const QString& table : tables) {
        const QList<IndexColumns> indexes = plainIndexes(db, table);
        if (indexes.isEmpty())
            continue;
        QStringList digests;
        for (const IndexColumns& index : indexes)
            digests << QStringLiteral("holdfolio_digest(rowid, %1)").arg(index.columns.join(u", "));
        std::optional<Statement> whole;
        try {
            whole.emplace(db, QStringLiteral("SELECT count(*), %1 FROM %2 NOT INDEXED")
                                  .arg(digests.join(u", "), quoted(table)));
        } catch (const StoreError&) {
            continue; // a table without rowid: its rows live in the index itself
        }
        if (!whole->next())
            continue;
        for (int i = 0; i < indexes.size(); ++i) {
            Statement part =
                db.prepare(QStringLiteral("SELECT count(*), %1 FROM %2 INDEXED BY %3")
                               .arg(digests.at(i), quoted(table), quoted(indexes.at(i).name)));
            if (!part.next() || part.integer(0) != whole->integer(0) ||
                part.integer(1) != whole->integer(i + 1))
                problems << QStringLiteral("index %1 does not match table %2")
                                .arg(indexes.at(i).name, table);
        }
    }
    return problems;
}

} // namespace

QStringList quickCheckProblems(Database& db) {
    QStringList problems = pragmaLines(db, QStringLiteral("PRAGMA quick_check"));
    if (problems.isEmpty())
        problems = indexMismatches(db);
    return problems;
}

QStringList integrityProblems(Database& db) {
    return pragmaLines(db, QStringLiteral("PRAGMA integrity_check"));
}

QString damagedFileMessage(const QString& file, const QString& firstProblem) {
    return QStringLiteral("The account file %1 is damaged (%2) and was not opened. Restore the "
                          "account from a backup copy.")
        .arg(file, firstProblem);
}

} // namespace holdfolio
