/*
 * Builds SQL text and write checks from table descriptions, and moves values between SqlValue and
 * SQLite statements. On the way in, validate() compares the column values with the ColumnDefs and
 * gathers failures, and bindAll() passes values as parameters. On the way out, rowData() reads the
 * statement's current row into a hash, and the fromSql overloads turn a value into a field or
 * throw RowReadError.
 */
#include "data/database/TableLayer.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace tarvo::db {

QString describe(const SqlValue& v) {
    if (isNull(v)) return QStringLiteral("NULL");
    if (const auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
    return QLatin1Char('"') + std::get<QString>(v) + QLatin1Char('"');
}

QString ColumnDef::checkConstraint() const {
    if (type != ColumnType::Boolean) return {};
    // A CHECK that evaluates to NULL passes in SQLite, so a nullable boolean column would still
    // accept NULL.
    return QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoted(name));
}

static QString failureText(CheckFailure f) {
    switch (f) {
    case CheckFailure::Missing: return QStringLiteral("missing");
    case CheckFailure::WrongType: return QStringLiteral("wrong type");
    case CheckFailure::Null: return QStringLiteral("null");
    case CheckFailure::Length: return QStringLiteral("length");
    case CheckFailure::UnknownColumn: return QStringLiteral("unknown column");
    }
    return {};
}

static std::string joinFailures(const std::vector<ColumnCheck>& failures) {
    QStringList parts;
    for (const auto& f : failures) parts << f.field + QStringLiteral(": ") + f.message;
    return (QStringLiteral("invalid data: ") + parts.join(QStringLiteral("; "))).toStdString();
}

// The base class is initialised before m_failures, so the message is built while the parameter
// still holds its list; the move comes after.
InvalidDataError::InvalidDataError(std::vector<ColumnCheck> failures)
    : std::runtime_error(joinFailures(failures)), m_failures(std::move(failures)) {}

bool InvalidDataError::hasField(const QString& field) const {
    for (const auto& f : m_failures)
        if (f.field == field) return true;
    return false;
}

TableInfo::TableInfo(QString sqlName, std::vector<ColumnDef> columns, QStringList primaryKey, QString alias)
    : m_sqlName(std::move(sqlName)), m_columns(std::move(columns)), m_primaryKey(std::move(primaryKey)),
      m_alias(std::move(alias)) {
    // Replaces whatever alias the caller passed, so read errors name the right table, also in a
    // copy made by aliased().
    for (auto& c : m_columns) c.tableAlias = aliasName();
}

// The pointer refers into m_columns and is valid only while this TableInfo lives; an unknown name
// gives nullptr.
const ColumnDef* TableInfo::column(QStringView sqlName) const {
    for (const auto& c : m_columns)
        if (c.name == sqlName) return &c;
    return nullptr;
}

bool TableInfo::keyIsRowId() const {
    if (m_primaryKey.size() != 1) return false;
    const ColumnDef* c = column(m_primaryKey.front());
    return c && c->type == ColumnType::Integer;
}

bool TableInfo::requiredOnInsert(const ColumnDef& c) const {
    if (c.nullable || c.hasDefault()) return false;
    // SQLite assigns a row id itself when the key is left out, so such a key may be missing.
    return !(keyIsRowId() && m_primaryKey.front() == c.name);
}

std::shared_ptr<const TableInfo> TableInfo::aliased(const QString& alias) const {
    return std::make_shared<const TableInfo>(m_sqlName, m_columns, m_primaryKey, alias);
}

std::vector<ColumnCheck> TableInfo::validate(const ColumnValues& values, bool isInsert) const {
    std::vector<ColumnCheck> failures;
    for (const auto& [name, value] : values) {
        const ColumnDef* c = column(name);
        if (!c) {
            failures.push_back({name, CheckFailure::UnknownColumn, failureText(CheckFailure::UnknownColumn)});
            continue;
        }
        if (isNull(value)) {
            // A default does not help here: SQLite applies it when the column is left out, not for
            // an explicit NULL.
            if (!c->nullable) failures.push_back({c->field, CheckFailure::Null, QStringLiteral("null")});
            continue;
        }
        const bool isText = std::holds_alternative<QString>(value);
        // Integer and Boolean columns both need a qint64: an Integer column given text compares
        // false != true and fails.
        if ((c->type == ColumnType::Text) != isText) {
            failures.push_back({c->field, CheckFailure::WrongType, failureText(CheckFailure::WrongType)});
            continue;
        }
        if (c->type == ColumnType::Boolean) {
            const qint64 b = std::get<qint64>(value);
            if (b != 0 && b != 1)
                failures.push_back({c->field, CheckFailure::WrongType, QStringLiteral("not a boolean")});
            continue;
        }
        if (isText && (c->minLength >= 0 || c->maxLength >= 0)) {
            const auto len = std::get<QString>(value).size();
            // Both bounds are inclusive and -1 turns one off: with 1 and 20, lengths 0 and 21 fail
            // while 1 and 20 pass.
            if ((c->minLength >= 0 && len < c->minLength) || (c->maxLength >= 0 && len > c->maxLength)) {
                failures.push_back({c->field, CheckFailure::Length,
                                    QStringLiteral("length must be between %1 and %2, is %3")
                                        .arg(c->minLength)
                                        .arg(c->maxLength)
                                        .arg(len)});
            }
        }
    }
    if (isInsert) {
        for (const auto& c : m_columns) {
            if (!requiredOnInsert(c)) continue;
            bool given = false;
            for (const auto& kv : values)
                if (kv.first == c.name) {
                    given = true;
                    break;
                }
            if (!given) failures.push_back({c.field, CheckFailure::Missing, failureText(CheckFailure::Missing)});
        }
    }
    return failures;
}

void TableInfo::validateOrThrow(const ColumnValues& values, bool isInsert) const {
    auto failures = validate(values, isInsert);
    if (!failures.empty()) throw InvalidDataError(std::move(failures));
}

QString TableInfo::createSql() const {
    QStringList defs;
    const bool rowIdKey = keyIsRowId();
    for (const auto& c : m_columns) {
        // The parts follow in a fixed order, for example "is_kid" INTEGER NOT NULL DEFAULT 0 CHECK
        // ("is_kid" IN (0, 1)).
        QString d = quoted(c.name) +
                    (c.type == ColumnType::Text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER"));
        if (!c.nullable) d += QStringLiteral(" NOT NULL");
        if (rowIdKey && c.name == m_primaryKey.front()) d += QStringLiteral(" PRIMARY KEY");
        if (c.hasDefault()) d += QStringLiteral(" DEFAULT ") + c.defaultSql;
        const QString check = c.checkConstraint();
        if (!check.isEmpty()) d += QLatin1Char(' ') + check;
        defs << d;
    }
    // A text or multi-column key becomes a table constraint after the columns; a row-id key was
    // already marked inline.
    if (!rowIdKey) {
        QStringList keys;
        for (const auto& k : m_primaryKey) keys << quoted(k);
        defs << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // IF NOT EXISTS leaves an existing table as it is, so a changed description does not alter its
    // columns.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(m_sqlName) + QStringLiteral(" (") +
           defs.join(QStringLiteral(", ")) + QLatin1Char(')');
}

size_t qHash(const TableInfo& t, size_t seed) {
    // Uses the same two names as operator==, so equal tables hash equally. Without an alias both
    // hashes come from one name, and the shift keeps the XOR from cancelling to zero.
    return ::qHash(t.aliasName(), seed) ^ (::qHash(t.sqlName(), seed) << 1);
}

QString quoted(const QString& identifier) {
    QString s = identifier;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void bindValue(SQLite::Statement& st, int index, const SqlValue& v) {
    if (isNull(v)) {
        st.bind(index);
    } else if (const auto* i = std::get_if<qint64>(&v)) {
        // qint64 is long long, while int64_t is long on some platforms; the cast selects the
        // 64-bit overload without ambiguity.
        st.bind(index, static_cast<int64_t>(*i));
    } else {
        // Bound as TEXT (SQLite copies it); the const void* overload would store a BLOB, which
        // never equals text.
        st.bind(index, std::get<QString>(v).toStdString());
    }
}

// SQLite numbers parameters from 1; a higher firstIndex continues after ones already bound.
void bindAll(SQLite::Statement& st, const std::vector<SqlValue>& values, int firstIndex) {
    int i = firstIndex;
    for (const auto& v : values) bindValue(st, i++, v);
}

SqlValue readColumn(const SQLite::Column& c) {
    switch (c.getType()) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return static_cast<qint64>(c.getInt64());
    // Drops the fraction, so 2.9 reads as 2, because SqlValue has no floating-point form.
    case SQLITE_FLOAT: return static_cast<qint64>(c.getDouble());
    default: {
        const char* text = c.getText();
        // getText() has run first, so getBytes() gives the length of the UTF-8 text.
        return QString::fromUtf8(text, c.getBytes());
    }
    }
}

// Needs a statement standing on a row. Result columns with the same name collapse to the last one,
// so joins need distinct names.
RowData rowData(SQLite::Statement& st) {
    RowData out;
    const int n = st.getColumnCount();
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.insert(QString::fromUtf8(st.getColumnName(i)), readColumn(st.getColumn(i)));
    return out;
}

namespace detail {

static RowReadError readError(const ColumnDef& c, const char* why) {
    return RowReadError(QStringLiteral("%1.%2: %3").arg(c.tableAlias, c.name, QString::fromLatin1(why)).toStdString());
}

void fromSql(const SqlValue& v, const ColumnDef& c, QString& out) {
    if (isNull(v)) throw readError(c, "NULL in a NOT NULL column");
    if (const auto* s = std::get_if<QString>(&v)) out = *s;
    else out = QString::number(std::get<qint64>(v)); // SQLite's own text affinity would do the same
}

void fromSql(const SqlValue& v, const ColumnDef& c, qint64& out) {
    if (isNull(v)) throw readError(c, "NULL in a NOT NULL column");
    if (const auto* i = std::get_if<qint64>(&v)) {
        out = *i;
        return;
    }
    bool ok = false;
    // The text "42" converts to 42, while "4x" or an empty string clears ok and throws.
    out = std::get<QString>(v).toLongLong(&ok);
    if (!ok) throw readError(c, "text in an integer column");
}

void fromSql(const SqlValue& v, const ColumnDef& c, bool& out) {
    qint64 i = 0;
    // Goes through the qint64 overload, so NULL and bad text throw the same way; a non-zero number
    // such as 2 reads as true.
    fromSql(v, c, i);
    out = i != 0;
}

} // namespace detail

} // namespace tarvo::db
