#include "cli/Cli.h"

#include "app/settings/Settings.h"
#include "app/store/Accounts.h"
#include "app/store/Backup.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QStringList>
#include <unistd.h>
#include <vector>

namespace holdfolio::cli {
namespace {

// Appends text as a CSV field, quoted when it holds a comma, a quote or a line break.
void appendCsvText(QByteArray& line, QByteArrayView text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') &&
        !text.contains('\r')) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// Appends a value as a CSV field: numbers with at most 15 significant digits (as "%.15g", but
// without parsing a format for each of the hundreds of thousands of fields a large table has),
// NULL as nothing.
void appendCsvValue(QByteArray& line, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return;
    if (v.typeId() == QMetaType::Double)
        line += QByteArray::number(v.toDouble(), 'g', 15);
    else if (v.typeId() == QMetaType::LongLong)
        line += QByteArray::number(v.toLongLong());
    else
        appendCsvText(line, v.toString().toUtf8());
}

std::optional<QString> passwordFromEnvironmentOrTerminal(const QString& accountName) {
    const QString set = qEnvironmentVariable("HOLDFOLIO_PASSWORD");
    if (!set.isEmpty())
        return set;
    return askPasswordOnTerminal(accountName);
}

} // namespace

std::optional<QString> takeOption(QStringList& args, const QString& name) {
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= args.size())
        throw UsageError{name + QStringLiteral(" needs a value")};
    QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

void expectPlain(const QStringList& args, int count) {
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--")))
            throw UsageError{QStringLiteral("unknown option ") + a};
    if (args.size() != count)
        throw UsageError{QStringLiteral("wrong number of arguments")};
}

std::unique_ptr<Database> openAccount(const Context& ctx, const QString& name, Access access) {
    const auto folder = accountFolder(accountsRoot(ctx.home), name);
    if (!folder || !isAccountFolder(*folder))
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("No account named %1").arg(name));
    ConnectOptions options;
    options.readOnly = access != Access::Write;
    options.checkFile = access != Access::Inspect;
    Connection c = connectAccount(*folder, passwordFromEnvironmentOrTerminal, options);
    // Accounts of the earlier layout are brought up to date on every open, as the window does.
    if (access != Access::Inspect && !c.db->isReadOnly())
        convertAccount(*c.db);
    // A command that writes takes the automatic backup the window takes when it opens the
    // account; the command runs without it rather than not at all.
    if (access == Access::Write && !c.db->isReadOnly()) {
        try {
            makeAutomaticBackup(*c.db, *folder, Settings().automaticBackups());
        } catch (const StoreError& e) {
            ctx.err << "holdfolio-cli: no automatic backup: " << e.text() << '\n';
        }
    }
    return std::move(c.db);
}

void dumpTable(Database& db, const QString& tableName, QTextStream& out,
               std::optional<qint64> rowid) {
    const Table* table = schema::findTable(tableName);
    if (!table)
        throw StoreError(QStringLiteral("no such table: %1").arg(tableName));
    if (!db.hasTable(QLatin1StringView(table->name)))
        throw StoreError(QStringLiteral("no such table: %1").arg(QLatin1StringView(table->name)));
    // Columns an older file lacks print as empty fields, so the header is always the same.
    QStringList select{QStringLiteral("ROWID")};
    QStringList header{QStringLiteral("ROWID")};
    for (const Column& c : table->columns) {
        const QString name = QLatin1StringView(c.name);
        header << name;
        select << (db.hasColumn(QLatin1StringView(table->name), name) ? name
                                                                      : QStringLiteral("NULL"));
    }
    out << header.join(u',') << '\n';
    Statement s = db.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY ROWID")
                                 .arg(select.join(u", "), QLatin1StringView(table->name),
                                      rowid ? QStringLiteral(" WHERE ROWID = ?") : QString()));
    if (rowid)
        s.bind(1, *rowid);
    // A text column holds nothing but text (or NULL), printed from the stored UTF-8 as it is.
    std::vector<bool> textColumn{false};
    for (const Column& c : table->columns)
        textColumn.push_back(c.type == ColumnType::Text);
    // The lines go to the stream's device as they are, when it has one: the stream would turn
    // them into UTF-16 and back.
    QIODevice* device = out.device();
    if (device)
        out.flush();
    QByteArray line;
    while (s.next()) {
        line.truncate(0);
        for (int i = 0; i < int(textColumn.size()); ++i) {
            if (i > 0)
                line += ',';
            if (!textColumn[size_t(i)])
                appendCsvValue(line, s.value(i));
            else if (!s.isNull(i))
                appendCsvText(line, s.bytes(i));
        }
        line += '\n';
        if (!device)
            out << line;
        else if (device->write(line) != line.size())
            out.setStatus(QTextStream::WriteFailed);
    }
    // The stream flushes its file only when it has text of its own to write.
    if (auto* file = qobject_cast<QFileDevice*>(device); file && !file->flush())
        out.setStatus(QTextStream::WriteFailed);
}

} // namespace holdfolio::cli
