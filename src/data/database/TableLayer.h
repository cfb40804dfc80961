#pragma once

// The typed table layer under AppDatabase.
//
// Every table has three things (see Tables.h):
//   * a table description (`ProfilesTable::info()`, a TableInfo): SQL name, columns in declaration
//     order, primary key, write checks and the CREATE statement;
//   * an immutable row struct (`Profile`) read from result rows with `fromRow`;
//   * a companion (`ProfilesCompanion`), a partial row whose fields are absent, present-NULL or
//     present with a value; inserts and updates write exactly its present fields.
//
// SQL text is only ever built from the table descriptions (trusted identifiers compiled into the
// program); every value travels as a bound parameter.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace SQLite {
class Statement;
class Column;
} // namespace SQLite

namespace tarvo::db {

// A value as SQLite stores it for our schema: NULL, a 64-bit integer (booleans are 0/1) or text.
using SqlValue = std::variant<std::monostate, qint64, QString>;

[[nodiscard]] inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }
[[nodiscard]] QString describe(const SqlValue& v);

// Ordered column-name → value pairs: what an insert or update writes.
using ColumnValues = std::vector<std::pair<QString, SqlValue>>;

// One result row keyed by result-column name (for joins, keys carry a "table." prefix).
using RowData = QHash<QString, SqlValue>;

// A companion field: absent (not written), present NULL, or present with a value.
template <typename T>
class Field {
public:
    Field() = default;
    Field(T v) : m_state(State::Value), m_value(std::move(v)) {} // NOLINT: a value makes it present
    Field(std::nullopt_t) : m_state(State::Null) {}              // NOLINT: present NULL
    Field(std::optional<T> v)                                    // NOLINT: none → present NULL
        : m_state(v ? State::Value : State::Null), m_value(v ? std::move(*v) : T{}) {}

    [[nodiscard]] static Field absent() { return Field(); }
    [[nodiscard]] static Field null() { return Field(std::nullopt); }

    [[nodiscard]] bool present() const { return m_state != State::Absent; }
    [[nodiscard]] bool isNull() const { return m_state == State::Null; }
    [[nodiscard]] const T& value() const { return m_value; }
    // The present value as an optional (none for absent or NULL).
    [[nodiscard]] std::optional<T> get() const {
        return m_state == State::Value ? std::optional<T>(m_value) : std::nullopt;
    }

    bool operator==(const Field& o) const {
        return m_state == o.m_state && (m_state != State::Value || m_value == o.m_value);
    }

private:
    enum class State : std::uint8_t { Absent, Null, Value };
    State m_state{State::Absent};
    T m_value{};
};

enum class ColumnType : std::uint8_t { Text, Integer, Boolean };

// One column of a table description; created once with its table and never copied by users.
struct ColumnDef {
    QString name;  // SQL name, e.g. "created_at"
    QString field; // row/companion field name, e.g. "createdAt"
    ColumnType type{ColumnType::Text};
    bool nullable{false};
    QString defaultSql; // SQL literal of the default, empty when none
    int minLength{-1};  // text length bounds (UTF-16 units); -1 when unchecked
    int maxLength{-1};
    QString tableAlias; // alias name of the owning table description

    [[nodiscard]] bool hasDefault() const { return !defaultSql.isEmpty(); }
    [[nodiscard]] QString checkConstraint() const; // boolean columns only, else empty
};

// Why a column failed the write check.
enum class CheckFailure : std::uint8_t { Missing, WrongType, Null, Length, UnknownColumn };

struct ColumnCheck {
    QString field;
    CheckFailure failure;
    QString message;
};

// Refused write: nothing was executed. what() names every failing field.
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(std::vector<ColumnCheck> failures);
    [[nodiscard]] const std::vector<ColumnCheck>& failures() const { return m_failures; }
    [[nodiscard]] bool hasField(const QString& field) const;

private:
    std::vector<ColumnCheck> m_failures;
};

// A result row that cannot be mapped (NULL in a NOT NULL column, wrong storage type).
class RowReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TableInfo {
public:
    TableInfo(QString sqlName, std::vector<ColumnDef> columns, QStringList primaryKey, QString alias = {});

    [[nodiscard]] const QString& sqlName() const { return m_sqlName; }
    // The alias when one is set, else the SQL name.
    [[nodiscard]] const QString& aliasName() const { return m_alias.isEmpty() ? m_sqlName : m_alias; }
    [[nodiscard]] const std::vector<ColumnDef>& columns() const { return m_columns; }
    [[nodiscard]] const QStringList& primaryKey() const { return m_primaryKey; }
    [[nodiscard]] const ColumnDef* column(QStringView sqlName) const;
    // The table's key is a single INTEGER column, i.e. SQLite's row id.
    [[nodiscard]] bool keyIsRowId() const;
    [[nodiscard]] bool requiredOnInsert(const ColumnDef& c) const;

    // A copy under another alias (the upsert names the proposed row "excluded").
    [[nodiscard]] std::shared_ptr<const TableInfo> aliased(const QString& alias) const;

    // Failures of a write (empty when accepted). Insert adds the missing required columns.
    [[nodiscard]] std::vector<ColumnCheck> validate(const ColumnValues& values, bool isInsert) const;
    // Throws InvalidDataError when validate() reports anything.
    void validateOrThrow(const ColumnValues& values, bool isInsert) const;

    // "CREATE TABLE IF NOT EXISTS ..." from the full current definition.
    [[nodiscard]] QString createSql() const;

    bool operator==(const TableInfo& o) const { return m_sqlName == o.m_sqlName && aliasName() == o.aliasName(); }

private:
    QString m_sqlName;
    std::vector<ColumnDef> m_columns;
    QStringList m_primaryKey;
    QString m_alias;
};

size_t qHash(const TableInfo& t, size_t seed = 0);

// Quotes an identifier from a table description (never outside input).
[[nodiscard]] QString quoted(const QString& identifier);

// Binds values 1..n in order.
void bindAll(SQLite::Statement& st, const std::vector<SqlValue>& values, int firstIndex = 1);
void bindValue(SQLite::Statement& st, int index, const SqlValue& v);
[[nodiscard]] SqlValue readColumn(const SQLite::Column& c);
// The current result row of `st` keyed by column name.
[[nodiscard]] RowData rowData(SQLite::Statement& st);

// ---- conversions between field types and SqlValue (used by Tables.h mapping) ----
namespace detail {

inline SqlValue toSql(const QString& v) { return v; }
inline SqlValue toSql(qint64 v) { return v; }
inline SqlValue toSql(bool v) { return static_cast<qint64>(v ? 1 : 0); }
template <typename T>
SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue{};
}

// Reads a value for a column; throws RowReadError on NULL in NOT NULL or on a storage mismatch.
void fromSql(const SqlValue& v, const ColumnDef& c, QString& out);
void fromSql(const SqlValue& v, const ColumnDef& c, qint64& out);
void fromSql(const SqlValue& v, const ColumnDef& c, bool& out);
template <typename T>
void fromSql(const SqlValue& v, const ColumnDef& c, std::optional<T>& out) {
    if (isNull(v)) {
        out.reset();
        return;
    }
    T inner{};
    fromSql(v, c, inner);
    out = std::move(inner);
}

inline QJsonValue toJson(const QString& v) { return v; }
inline QJsonValue toJson(qint64 v) { return static_cast<double>(v); }
inline QJsonValue toJson(bool v) { return v; }
template <typename T>
QJsonValue toJson(const std::optional<T>& v) {
    return v ? toJson(*v) : QJsonValue(QJsonValue::Null);
}

inline QString toText(const QString& v) { return v; }
inline QString toText(qint64 v) { return QString::number(v); }
inline QString toText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
template <typename T>
QString toText(const std::optional<T>& v) {
    return v ? toText(*v) : QStringLiteral("null");
}

template <typename T>
struct Unwrap {
    using type = T;
};
template <typename T>
struct Unwrap<std::optional<T>> {
    using type = T;
};

} // namespace detail

// Generic row/companion behaviour, driven by each table's `forEachColumn(f)` which calls
// f(const ColumnDef&, RowMember, CompanionMember) in declaration order.
template <typename Table>
typename Table::Row rowFromData(const RowData& data, const QString& prefix = {}) {
    typename Table::Row row{};
    const auto& info = Table::info();
    int i = 0;
    Table::forEachColumn([&](auto rowMember, auto) {
        const ColumnDef& c = info.columns()[static_cast<size_t>(i++)];
        const QString key = prefix.isEmpty() ? c.name : prefix + QLatin1Char('.') + c.name;
        const auto it = data.constFind(key);
        detail::fromSql(it == data.constEnd() ? SqlValue{} : *it, c, row.*rowMember);
    });
    return row;
}

// Every NOT NULL column and each nullable column whose value is not NULL.
template <typename Table>
ColumnValues rowToColumns(const typename Table::Row& row) {
    ColumnValues out;
    const auto& info = Table::info();
    int i = 0;
    Table::forEachColumn([&](auto rowMember, auto) {
        const ColumnDef& c = info.columns()[static_cast<size_t>(i++)];
        SqlValue v = detail::toSql(row.*rowMember);
        if (!isNull(v) || !c.nullable) out.emplace_back(c.name, std::move(v));
    });
    return out;
}

// Exactly the present fields.
template <typename Table>
ColumnValues companionToColumns(const typename Table::Companion& comp) {
    ColumnValues out;
    const auto& info = Table::info();
    int i = 0;
    Table::forEachColumn([&](auto, auto compMember) {
        const ColumnDef& c = info.columns()[static_cast<size_t>(i++)];
        const auto& f = comp.*compMember;
        if (!f.present()) return;
        out.emplace_back(c.name, f.isNull() ? SqlValue{} : detail::toSql(f.value()));
    });
    return out;
}

template <typename Table>
QJsonObject rowToJson(const typename Table::Row& row) {
    QJsonObject o;
    const auto& info = Table::info();
    int i = 0;
    Table::forEachColumn([&](auto rowMember, auto) {
        o.insert(info.columns()[static_cast<size_t>(i++)].field, detail::toJson(row.*rowMember));
    });
    return o;
}

// "Profile(id: default, name: Default, ...)"
template <typename Table>
QString rowToString(const typename Table::Row& row) {
    QStringList parts;
    const auto& info = Table::info();
    int i = 0;
    Table::forEachColumn([&](auto rowMember, auto) {
        parts << info.columns()[static_cast<size_t>(i++)].field + QStringLiteral(": ") + detail::toText(row.*rowMember);
    });
    return QString::fromLatin1(Table::rowClassName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

template <typename Table>
QString companionToString(const typename Table::Companion& comp) {
    QStringList parts;
    const auto& info = Table::info();
    int i = 0;
    Table::forEachColumn([&](auto, auto compMember) {
        const auto& f = comp.*compMember;
        parts << info.columns()[static_cast<size_t>(i++)].field + QStringLiteral(": ") +
                     (!f.present() ? QStringLiteral("absent")
                      : f.isNull() ? QStringLiteral("null")
                                   : detail::toText(f.value()));
    });
    if constexpr (Table::hasRowId) {
        parts << QStringLiteral("rowid: ") +
                     (comp.rowid.present() ? detail::toText(comp.rowid.value()) : QStringLiteral("absent"));
    }
    return QString::fromLatin1(Table::companionClassName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

template <typename Table>
size_t rowHash(const typename Table::Row& row, size_t seed = 0) {
    size_t h = seed;
    Table::forEachColumn([&](auto rowMember, auto) {
        const auto& v = row.*rowMember;
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, typename detail::Unwrap<V>::type>) {
            h = ::qHash(v, h) ^ (h << 1);
        } else {
            h = (v ? ::qHash(*v, h) : h * 31 + 7) ^ (h << 1);
        }
    });
    return h;
}

} // namespace tarvo::db
