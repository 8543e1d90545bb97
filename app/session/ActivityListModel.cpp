/*
 * A table model over the invest table that holds only the ROWIDs of the listed rows and reads a
 * row's fields when a view asks. reload runs the list statement to collect the ROWIDs; fetch reads
 * one row by ROWID through a cached statement and keeps that row until another is asked for or
 * dropCachedRow is called. Columns are kept as positions in activityFields, which is also the row
 * statement's column order, so one index serves both.
 */
#include "app/session/ActivityListModel.h"

#include "common/DateText.h"

#include <QHash>
#include <QLocale>

namespace holdfolio {
namespace {

// The statement that reads one listed row: every field of the list, by ROWID.
const QString& rowStatement() {
    static const QString sql = [] {
        QStringList names;
        for (const ActivityField& f : activityFields())
            names.append(QLatin1StringView(f.name));
        // Selects every field in activityFields order, so value i of a fetched row belongs to
        // field i.
        return QStringLiteral("SELECT ") + names.join(u", ") +
               QStringLiteral(" FROM invest WHERE ROWID = ?");
    }();
    return sql;
}

// Each display picture of the field table, parsed once.
const Picture* pictureFor(const char* pattern) {
    static const QHash<QByteArray, Picture> byPattern = [] {
        QHash<QByteArray, Picture> out;
        for (const ActivityField& f : activityFields()) {
            const QByteArray p(f.picture);
            if (!p.isEmpty() && !out.contains(p))
                out.insert(p, Picture(QString::fromLatin1(p)));
        }
        return out;
    }();
    // The pointer is into a static hash that does not change after being built, so it stays valid.
    // Empty and unknown patterns give null.
    const auto it = byPattern.constFind(QByteArray(pattern));
    return it == byPattern.constEnd() ? nullptr : &*it;
}

bool isNumber(const QVariant& v) {
    const int t = v.typeId();
    // Any other type, such as text in a number column, is shown blank rather than converted.
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
}

} // namespace

ActivityListModel::ActivityListModel(QObject* parent) : QAbstractTableModel(parent) {
    setColumns(defaultVisibleFields());
}

void ActivityListModel::setColumns(const QStringList& fields) {
    beginResetModel();
    columns_.clear();
    fieldIndex_.clear();
    const QList<ActivityField>& all = activityFields();
    for (const QString& name : fields) {
        // Unknown names are skipped, so there can be fewer columns than names given.
        const ActivityField* f = activityField(name);
        if (!f)
            continue;
        columns_.append(QLatin1StringView(f->name));
        // The position in activityFields by pointer difference; this needs activityField to return
        // a pointer into that same list.
        fieldIndex_.append(int(f - all.constData()));
    }
    endResetModel();
}

void ActivityListModel::reload(Database* db, const ListStatement& statement) {
    beginResetModel();
    db_ = db;
    rowIds_.clear();
    cachedRow_ = -1;
    rowsRead_ = 0;
    try {
        if (db_) {
            Statement s = db_->prepare(statement.sql);
            // Parameters are 1-based. The statement's first column must be the ROWID.
            for (int i = 0; i < statement.parameters.size(); ++i)
                s.bind(i + 1, statement.parameters[i]);
            while (s.next())
                rowIds_.append(s.integer(0));
        }
    } catch (...) {
        // The reset is ended before rethrowing, so views are not left inside a reset; the model is
        // then empty.
        rowIds_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void ActivityListModel::dropCachedRow() {
    cachedRow_ = -1;
    if (!rowIds_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

const QList<QVariant>* ActivityListModel::fetch(int row) const {
    if (row < 0 || row >= rowIds_.size() || !db_)
        return nullptr;
    // Views read a row's columns in turn: with 5 columns of row 3 the row is read once and
    // rowsRead_ rises by 1.
    if (row != cachedRow_) {
        Statement& s = db_->cached(rowStatement());
        s.bind(1, rowIds_[row]);
        cachedFound_ = s.next();
        cachedValues_.clear();
        if (cachedFound_)
            for (int i = 0; i < s.columnCount(); ++i)
                cachedValues_.append(s.value(i));
        // Reset so the cached statement can take the next bind.
        s.reset();
        cachedRow_ = row;
        ++rowsRead_;
    }
    // A row deleted since reload gives null, and its cells show blank.
    return cachedFound_ ? &cachedValues_ : nullptr;
}

QVariant ActivityListModel::value(int row, QStringView field) const {
    const ActivityField* f = activityField(field);
    const QList<QVariant>* values = f ? fetch(row) : nullptr;
    if (!values)
        return {};
    return values->at(int(f - activityFields().constData()));
}

int ActivityListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rowIds_.size());
}

int ActivityListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QString ActivityListModel::display(const ActivityField& field, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (field.kind) {
    case ActivityField::Kind::Text:
        return value.toString();
    case ActivityField::Kind::Date:
    case ActivityField::Kind::DateTime: {
        const std::optional<QDateTime> moment = fromStoredDate(value.toString());
        if (!moment)
            return {};
        // Always the C locale with fixed patterns, whatever the system locale.
        return QLocale::c().toString(*moment, field.kind == ActivityField::Kind::Date
                                                  ? QStringLiteral("MM/dd/yyyy")
                                                  : QStringLiteral("M/d/yyyy h:mm:ss AP"));
    }
    case ActivityField::Kind::Number: {
        if (!isNumber(value))
            return {};
        const double v = value.toDouble();
        if (const Picture* p = pictureFor(field.picture))
            return p->format(v);
        return QString::number(v, 'g', 15);
    }
    }
    return {};
}

QVariant ActivityListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActivityField& field = activityFields()[fieldIndex_[index.column()]];
    switch (role) {
    case Qt::DisplayRole: {
        const QList<QVariant>* values = fetch(index.row());
        return values ? display(field, values->at(fieldIndex_[index.column()])) : QString();
    }
    case Qt::TextAlignmentRole:
        return field.kind == ActivityField::Kind::Number
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case RowIdRole:
        return rowIds_[index.row()];
    case RowColourRole:
        // Rows count from 1 for colouring: row 0 gets the odd colour, row 1 the even.
        return (index.row() + 1) % 2 == 0 ? kEvenRowColour : kOddRowColour;
    default:
        return {};
    }
}

QVariant ActivityListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    const ActivityField& field = activityFields()[fieldIndex_[section]];
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(field.title);
    // The field name identifies a column whatever its title.
    if (role == FieldRole)
        return columns_[section];
    return {};
}

} // namespace holdfolio
