/*
 * Runs bound SQL on one SQLite handle and tracks which known tables have committed writes. Table
 * names enter m_pending through the update hook or noteWrite, move to m_committed when the
 * transaction commits, and are dropped when it rolls back; takeCommittedWrites then hands the
 * committed set over and empties it. The table-based writes check column values against a
 * TableInfo, build SQL with one mark per bound value, and run it through execute or writeMany. A
 * Savepoint undoes its work on destruction unless release was called first, and depth counting
 * tells the outermost one from those nested in it.
 */
#include "data/database/Connection.h"

#include "core/utils/Log.h"
#include "data/database/Tables.h"

#include <sqlite3.h>

namespace tarvo::db {

static QString conflictWord(OnConflict mode) {
    switch (mode) {
    // Abort is SQLite's default conflict handling, so it needs no OR clause.
    case OnConflict::Abort: return QStringLiteral("INSERT");
    case OnConflict::Ignore: return QStringLiteral("INSERT OR IGNORE");
    case OnConflict::Replace: return QStringLiteral("INSERT OR REPLACE");
    }
    return QStringLiteral("INSERT");
}

Connection::Connection(const QString& path, int busyTimeoutMs)
    : m_db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX, busyTimeoutMs) {
    // m_known decides which tables the hooks react to, so it is filled before they are registered.
    for (const TableInfo* t : allSchemaEntities()) m_known.insert(t->sqlName());
    sqlite3* h = m_db.getHandle();
    // Each hook gets this object's address, so the object must stay where it is for as long as the
    // hooks are set.
    sqlite3_update_hook(h, &Connection::onUpdate, this);
    sqlite3_commit_hook(h, &Connection::onCommit, this);
    sqlite3_rollback_hook(h, &Connection::onRollback, this);
    sqlite3_set_authorizer(h, &Connection::onAuthorize, this);
}

// m_db is destroyed only after this body, so the handle is still open here and the hooks come off
// before the members they use go away.
Connection::~Connection() {
    sqlite3* h = m_db.getHandle();
    sqlite3_update_hook(h, nullptr, nullptr);
    sqlite3_commit_hook(h, nullptr, nullptr);
    sqlite3_rollback_hook(h, nullptr, nullptr);
    sqlite3_set_authorizer(h, nullptr, nullptr);
}

// A DELETE without WHERE normally empties the table in one go, which the update hook never
// sees; answering SQLITE_IGNORE for our tables makes the engine delete row by row instead
// (the statement still runs), so watch queries hear of it however the statement was written.
// DROP TABLE asks for DELETE on the table right after DROP_TABLE; ignoring that one would skip the
// drop itself, so it is let through.
int Connection::onAuthorize(void* self, int action, const char* arg1, const char*, const char*, const char*) {
    // SQLite asks while it compiles a statement, not while it runs it, so m_dropping is set and
    // used up during the preparation of one DROP.
    auto* c = static_cast<Connection*>(self);
    if (action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE) {
        c->m_dropping = arg1 ? QString::fromUtf8(arg1) : QString();
        return SQLITE_OK;
    }
    if (action != SQLITE_DELETE || !arg1) return SQLITE_OK;
    const QString table = QString::fromUtf8(arg1);
    // The exemption holds for one DELETE request: once matched, the name is cleared, and a later
    // DELETE on a table of that name is answered by the m_known test again.
    if (!c->m_dropping.isEmpty() && table == c->m_dropping) {
        c->m_dropping.clear();
        return SQLITE_OK;
    }
    return c->m_known.contains(table) ? SQLITE_IGNORE : SQLITE_OK;
}

// Called per changed row; the set reduces a thousand rows of one table to one name. SQLite does
// not call this hook for WITHOUT ROWID tables.
void Connection::onUpdate(void* self, int, const char*, const char* table, long long) {
    auto* c = static_cast<Connection*>(self);
    const QString name = QString::fromUtf8(table);
    if (c->m_known.contains(name)) c->m_pending.insert(name);
}

int Connection::onCommit(void* self) {
    auto* c = static_cast<Connection*>(self);
    c->m_committed.unite(c->m_pending);
    c->m_pending.clear();
    // Zero lets the commit go on; any other value would turn it into a rollback.
    return 0;
}

void Connection::onRollback(void* self) { static_cast<Connection*>(self)->m_pending.clear(); }

QSet<QString> Connection::takeCommittedWrites() {
    // Inside a transaction the answer is empty, but m_committed is left untouched, so earlier
    // names are still there for a call made after it ends.
    if (inTransaction()) return {};
    QSet<QString> out;
    out.swap(m_committed);
    return out;
}

// Records a write by hand. Within a transaction the name shares its fate through m_pending;
// outside one no commit need follow to move it, so it goes straight to m_committed.
void Connection::noteWrite(const QString& table) {
    if (!m_known.contains(table)) return;
    if (inTransaction()) m_pending.insert(table);
    else m_committed.insert(table);
}

// SQLite switches autocommit off from BEGIN or an outermost SAVEPOINT until that transaction ends.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(m_db.getHandle()) == 0; }

int Connection::exec(const QString& sql) { return m_db.exec(sql.toStdString()); }

int Connection::execute(const QString& sql, const std::vector<SqlValue>& binds) {
    SQLite::Statement st(m_db, sql.toStdString());
    bindAll(st, binds);
    // SQLiteCpp's exec throws if the statement yields a row, so reads go through query or scalar.
    return st.exec();
}

// Prepares once and runs per row. No transaction is opened here, so a caller that needs all rows
// or none must already be in one.
void Connection::executeMany(const QString& sql, const std::vector<std::vector<SqlValue>>& rows) {
    SQLite::Statement st(m_db, sql.toStdString());
    for (const auto& row : rows) {
        bindAll(st, row);
        st.exec();
        // SQLite refuses new bindings on a stepped statement until it is reset; clearing them
        // keeps a shorter row from inheriting the previous row's values.
        st.reset();
        st.clearBindings();
    }
}

void Connection::query(const QString& sql, const std::vector<SqlValue>& binds,
                       const std::function<void(SQLite::Statement&)>& onRow) {
    SQLite::Statement st(m_db, sql.toStdString());
    bindAll(st, binds);
    while (st.executeStep()) onRow(st);
}

std::vector<RowData> Connection::rows(const QString& sql, const std::vector<SqlValue>& binds) {
    std::vector<RowData> out;
    query(sql, binds, [&](SQLite::Statement& st) { out.push_back(rowData(st)); });
    return out;
}

SqlValue Connection::scalar(const QString& sql, const std::vector<SqlValue>& binds) {
    SQLite::Statement st(m_db, sql.toStdString());
    bindAll(st, binds);
    if (!st.executeStep()) return {};
    return readColumn(st.getColumn(0));
}

// Falls back whenever the value is not held as qint64, so a text "5" gives the fallback, not 5.
qint64 Connection::scalarInt(const QString& sql, const std::vector<SqlValue>& binds, qint64 fallback) {
    const SqlValue v = scalar(sql, binds);
    if (const auto* i = std::get_if<qint64>(&v)) return *i;
    return fallback;
}

// Appends its values to binds, so the caller must already have pushed those of any earlier marks.
// An empty condition gives no WHERE at all, which means every row.
static QString whereClause(const TableInfo& table, const ColumnValues& where, std::vector<SqlValue>& binds) {
    if (where.empty()) return {};
    QStringList parts;
    for (const auto& [name, value] : where) {
        if (!table.column(name))
            throw InvalidDataError({{name, CheckFailure::UnknownColumn, QStringLiteral("unknown column")}});
        // In SQL "= NULL" matches nothing, hence IS NULL and no bound value: {a: 5, b: null}
        // becomes "a = ? AND b IS NULL" with the single bind 5.
        if (isNull(value)) {
            parts << quoted(name) + QStringLiteral(" IS NULL");
        } else {
            parts << quoted(name) + QStringLiteral(" = ?");
            binds.push_back(value);
        }
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

namespace {

QString insertSql(const TableInfo& table, const ColumnValues& values, OnConflict mode) {
    QStringList cols;
    QStringList marks;
    for (const auto& kv : values) {
        cols << quoted(kv.first);
        marks << QStringLiteral("?");
    }
    // An empty column list is not valid SQL, so a row without values takes the DEFAULT VALUES
    // form.
    if (cols.isEmpty())
        return conflictWord(mode) + QStringLiteral(" INTO ") + quoted(table.sqlName()) +
               QStringLiteral(" DEFAULT VALUES");
    return conflictWord(mode) + QStringLiteral(" INTO ") + quoted(table.sqlName()) + QStringLiteral(" (") +
           cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// INSERT ... ON CONFLICT (key) DO UPDATE SET c = excluded.c for every given non-key column.
QString upsertSql(const TableInfo& table, const ColumnValues& values) {
    const auto excluded = table.aliased(QStringLiteral("excluded"));
    QStringList sets;
    for (const auto& kv : values) {
        if (!table.primaryKey().contains(kv.first))
            sets << quoted(kv.first) + QStringLiteral(" = ") + excluded->aliasName() + QLatin1Char('.') +
                        quoted(kv.first);
    }
    QStringList keys;
    for (const auto& k : table.primaryKey()) keys << quoted(k);
    return insertSql(table, values, OnConflict::Abort) + QStringLiteral(" ON CONFLICT (") +
           keys.join(QStringLiteral(", ")) + QStringLiteral(") DO ") +
           (sets.isEmpty() ? QStringLiteral("NOTHING")
                           : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", ")));
}

// Keeps the order of the pairs, which must match the marks insertSql writes.
std::vector<SqlValue> valuesOf(const ColumnValues& values) {
    std::vector<SqlValue> out;
    out.reserve(values.size());
    for (const auto& kv : values) out.push_back(kv.second);
    return out;
}

// Order counts as well as names, because values are bound by position: (a, b) and (b, a) need
// different statements.
bool sameColumns(const ColumnValues& a, const ColumnValues& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first) return false;
    return true;
}

} // namespace

qint64 Connection::insertValues(const TableInfo& table, const ColumnValues& values, OnConflict mode) {
    table.validateOrThrow(values, true);
    execute(insertSql(table, values, mode), valuesOf(values));
    return m_db.getLastInsertRowid();
}

qint64 Connection::upsertValues(const TableInfo& table, const ColumnValues& values) {
    table.validateOrThrow(values, true);
    execute(upsertSql(table, values), valuesOf(values));
    return m_db.getLastInsertRowid();
}

void Connection::insertMany(const TableInfo& table, const std::vector<ColumnValues>& entries, OnConflict mode) {
    writeMany(table, entries, false, mode);
}

void Connection::upsertMany(const TableInfo& table, const std::vector<ColumnValues>& entries) {
    writeMany(table, entries, true, OnConflict::Abort);
}

void Connection::writeMany(const TableInfo& table, const std::vector<ColumnValues>& entries, bool upsert,
                           OnConflict mode) {
    if (entries.empty()) return;
    // All entries are checked before the first write, so one bad entry stops the whole batch and
    // the exception carries the failures of every entry.
    std::vector<ColumnCheck> failures;
    for (const auto& e : entries) {
        auto f = table.validate(e, true);
        failures.insert(failures.end(), f.begin(), f.end());
    }
    if (!failures.empty()) throw InvalidDataError(std::move(failures));
    transaction([&] {
        std::unique_ptr<SQLite::Statement> st;
        const ColumnValues* shape = nullptr;
        for (const auto& e : entries) {
            // A new statement is prepared only when the columns differ from the previous entry's:
            // shapes A, A, B, A take three preparations, so grouping equal shapes saves work.
            if (!shape || !sameColumns(*shape, e)) {
                const QString sql = upsert ? upsertSql(table, e) : insertSql(table, e, mode);
                st = std::make_unique<SQLite::Statement>(m_db, sql.toStdString());
                shape = &e;
            } else {
                st->reset();
                st->clearBindings();
            }
            bindAll(*st, valuesOf(e));
            st->exec();
        }
    });
}

int Connection::updateValues(const TableInfo& table, const ColumnValues& values, const ColumnValues& where) {
    table.validateOrThrow(values, false);
    if (values.empty()) return 0;
    QStringList sets;
    std::vector<SqlValue> binds;
    for (const auto& [name, value] : values) {
        sets << quoted(name) + QStringLiteral(" = ?");
        binds.push_back(value);
    }
    // The SET values are already in binds when whereClause adds its own, matching the order of the
    // marks in the text.
    const QString sql = QStringLiteral("UPDATE ") + quoted(table.sqlName()) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + whereClause(table, where, binds);
    return execute(sql, binds);
}

// An empty where deletes every row of the table.
int Connection::deleteWhere(const TableInfo& table, const ColumnValues& where) {
    std::vector<SqlValue> binds;
    const QString sql = QStringLiteral("DELETE FROM ") + quoted(table.sqlName()) + whereClause(table, where, binds);
    return execute(sql, binds);
}

int Connection::userVersion() { return static_cast<int>(scalarInt(QStringLiteral("PRAGMA user_version"))); }

void Connection::setUserVersion(int version) {
    // PRAGMA takes no bound parameters; the value is our own integer.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

Connection::Savepoint::Savepoint(Connection& c) : m_conn(c) {
    // The serial only grows, so nested savepoints get distinct names, such as tx_1 and tx_2, and
    // ROLLBACK TO or RELEASE cannot hit the wrong one.
    m_name = QStringLiteral("tx_%1").arg(++m_conn.m_savepointSerial);
    m_conn.exec(QStringLiteral("SAVEPOINT ") + m_name);
    // Counted only after SAVEPOINT succeeded; if it throws, the destructor never runs and the
    // depth stays right.
    ++m_conn.m_savepointDepth;
}

void Connection::Savepoint::release() {
    // Releasing the outermost savepoint is the real commit and can fail. m_done is then still
    // false, so the destructor rolls back and lowers the depth instead.
    m_conn.exec(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
    --m_conn.m_savepointDepth;
}

Connection::Savepoint::~Savepoint() {
    if (m_done) return;
    // Lowered before the checks below, so zero there means this was the outermost savepoint. After
    // an inner rollback the depth is at least 1 and m_pending stays, since it also holds the outer
    // writes.
    --m_conn.m_savepointDepth;
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE must follow.
        m_conn.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        // Releasing the outermost savepoint commits the (now empty) transaction, and the commit
        // hook would report the undone writes; forget them first.
        if (m_conn.m_savepointDepth == 0) m_conn.m_pending.clear();
        m_conn.exec(QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
        // The exception ends here, because one leaving a destructor would terminate the program.
        log::caught(u"Savepoint.rollback");
        // The engine already rolled the whole transaction back (e.g. after SQLITE_FULL).
    }
    if (m_conn.m_savepointDepth == 0) m_conn.m_pending.clear();
}

} // namespace tarvo::db
