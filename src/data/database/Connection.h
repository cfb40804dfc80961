#pragma once

// The open SQLite handle as the database worker sees it, with the typed helpers every query is
// written with. Only the worker thread ever touches a Connection (see AppDatabase::run).
//
// Statement text comes from code or from the table descriptions; values are always bound.

#include "data/database/TableLayer.h"

#include <QSet>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::db {

enum class OnConflict : std::uint8_t { Abort, Ignore, Replace };

class Connection {
public:
    // Opens (creating when missing) the file at `path`; ":memory:" opens a private in-memory store.
    explicit Connection(const QString& path, int busyTimeoutMs = 8000);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] SQLite::Database& raw() { return m_db; }

    // Runs statements without parameters (schema work, pragmas). Returns the changed row count.
    int exec(const QString& sql);
    // One statement with bound values. Returns the changed row count.
    int execute(const QString& sql, const std::vector<SqlValue>& binds = {});
    // Runs `sql` once per entry of `rows`, reusing one prepared statement.
    void executeMany(const QString& sql, const std::vector<std::vector<SqlValue>>& rows);

    // Calls `onRow` for every result row.
    void query(const QString& sql, const std::vector<SqlValue>& binds,
               const std::function<void(SQLite::Statement&)>& onRow);
    [[nodiscard]] std::vector<RowData> rows(const QString& sql, const std::vector<SqlValue>& binds = {});
    // First column of the first row, or NULL when there is none.
    [[nodiscard]] SqlValue scalar(const QString& sql, const std::vector<SqlValue>& binds = {});
    [[nodiscard]] qint64 scalarInt(const QString& sql, const std::vector<SqlValue>& binds = {}, qint64 fallback = 0);

    template <typename Table>
    [[nodiscard]] std::vector<typename Table::Row> select(const QString& sql, const std::vector<SqlValue>& binds = {},
                                                          const QString& prefix = {}) {
        std::vector<typename Table::Row> out;
        query(sql, binds, [&](SQLite::Statement& st) { out.push_back(Table::Row::fromRow(rowData(st), prefix)); });
        return out;
    }

    // ---- checked writes through a table description ----
    // INSERT of exactly `values` after the write check. Returns the new row id.
    qint64 insertValues(const TableInfo& table, const ColumnValues& values, OnConflict mode = OnConflict::Abort);
    // INSERT ... ON CONFLICT(primary key) DO UPDATE SET every non-key column of `values`.
    qint64 upsertValues(const TableInfo& table, const ColumnValues& values);
    // UPDATE of `values` on the rows whose columns equal `where` (all pairs ANDed).
    int updateValues(const TableInfo& table, const ColumnValues& values, const ColumnValues& where);
    // DELETE of the rows whose columns equal `where`; an empty `where` deletes every row.
    int deleteWhere(const TableInfo& table, const ColumnValues& where);

    // Batches: every entry is checked first (one bad entry refuses the whole batch before any
    // SQL), then all are written in one transaction, reusing the statement between entries that
    // name the same columns.
    void insertMany(const TableInfo& table, const std::vector<ColumnValues>& entries,
                    OnConflict mode = OnConflict::Abort);
    void upsertMany(const TableInfo& table, const std::vector<ColumnValues>& entries);

    template <typename Table, typename Item>
    void insertAll(const std::vector<Item>& items, OnConflict mode = OnConflict::Abort) {
        insertMany(Table::info(), columnsOf(items), mode);
    }
    template <typename Table, typename Item>
    void upsertAll(const std::vector<Item>& items) {
        upsertMany(Table::info(), columnsOf(items));
    }

    // The single row of a query, or none.
    template <typename Table>
    [[nodiscard]] std::optional<typename Table::Row> selectOne(const QString& sql,
                                                               const std::vector<SqlValue>& binds = {}) {
        auto rows = select<Table>(sql, binds);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }

    template <typename Table>
    qint64 insert(const typename Table::Companion& c, OnConflict mode = OnConflict::Abort) {
        return insertValues(Table::info(), c.toColumns(), mode);
    }
    template <typename Table>
    qint64 insertRow(const typename Table::Row& r, OnConflict mode = OnConflict::Abort) {
        return insertValues(Table::info(), r.toColumns(), mode);
    }
    template <typename Table>
    qint64 upsert(const typename Table::Companion& c) {
        return upsertValues(Table::info(), c.toColumns());
    }
    template <typename Table>
    qint64 upsertRow(const typename Table::Row& r) {
        return upsertValues(Table::info(), r.toColumns());
    }
    template <typename Table>
    int update(const typename Table::Companion& c, const ColumnValues& where) {
        return updateValues(Table::info(), c.toColumns(), where);
    }

    // Runs `body` atomically (a savepoint, so transactions nest). Rolls back and rethrows on error.
    template <typename F>
    auto transaction(F&& body) -> decltype(body()) {
        Savepoint sp(*this);
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            sp.release();
        } else {
            auto result = body();
            sp.release();
            return result;
        }
    }
    [[nodiscard]] bool inTransaction() const;

    // Tables written by committed statements since the last call (table-layer tables only).
    [[nodiscard]] QSet<QString> takeCommittedWrites();
    // Records a write the update hook cannot see (a statement that rewrites rows without
    // reporting them, e.g. in schema upgrades).
    void noteWrite(const QString& table);

    [[nodiscard]] int userVersion();
    void setUserVersion(int version);

private:
    template <typename Item>
    static std::vector<ColumnValues> columnsOf(const std::vector<Item>& items) {
        std::vector<ColumnValues> out;
        out.reserve(items.size());
        for (const Item& i : items) out.push_back(i.toColumns());
        return out;
    }
    void writeMany(const TableInfo& table, const std::vector<ColumnValues>& entries, bool upsert, OnConflict mode);

    class Savepoint {
    public:
        explicit Savepoint(Connection& c);
        ~Savepoint();
        void release();

    private:
        Connection& m_conn;
        QString m_name;
        bool m_done{false};
    };

    static void onUpdate(void* self, int op, const char* db, const char* table, long long rowid);
    static int onCommit(void* self);
    static void onRollback(void* self);
    static int onAuthorize(void* self, int action, const char* table, const char*, const char*, const char*);

    SQLite::Database m_db;
    int m_savepointDepth{0};
    int m_savepointSerial{0};
    QSet<QString> m_known;
    QString m_dropping; // table of the DROP TABLE being prepared
    QSet<QString> m_pending;
    QSet<QString> m_committed;
};

} // namespace tarvo::db
