#include "cli/Cli.h"

#include "app/store/Accounts.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

namespace holdfolio::cli {
namespace {

QString csvField(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::asprintf("%.15g", v.toDouble());
    if (v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    QString t = v.toString();
    if (t.contains(u',') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r')) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + t + u'"';
    }
    return t;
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
    return std::move(c.db);
}

void dumpTable(Database& db, const QString& tableName, QTextStream& out) {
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
    Statement s = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY ROWID")
                                 .arg(select.join(u", "), QLatin1StringView(table->name)));
    const int n = s.columnCount();
    QStringList fields;
    while (s.next() && out.status() == QTextStream::Ok) {
        fields.clear();
        for (int i = 0; i < n; ++i)
            fields << csvField(s.value(i));
        out << fields.join(u',') << '\n';
    }
}

} // namespace holdfolio::cli
