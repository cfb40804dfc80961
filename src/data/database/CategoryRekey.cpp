#include "data/database/CategoryRekey.h"

#include "data/database/Tables.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::db {

namespace {

QString rekeySql(const char* text) { return QString::fromLatin1(text); }

// Old ids go into IN lists of bound values, a bounded number at a time.
constexpr qsizetype kRekeyIdsPerStatement = 200;

template <typename F>
void forEachRekeyChunk(const QStringList& ids, F&& onChunk) {
    for (qsizetype from = 0; from < ids.size(); from += kRekeyIdsPerStatement) {
        const QStringList chunk = ids.mid(from, kRekeyIdsPerStatement);
        QString marks;
        std::vector<SqlValue> binds;
        binds.reserve(std::size_t(chunk.size()));
        for (const QString& id : chunk) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            binds.emplace_back(id);
        }
        onChunk(marks, std::move(binds));
    }
}

QString columnText(SQLite::Statement& st, int column) {
    const SQLite::Column c = st.getColumn(column);
    return c.isText() ? QString::fromUtf8(c.getText(), c.getBytes()) : QString();
}

struct StoredId {
    QString item;
    QString oldId;
};

struct StoredOrder {
    QString item;
    qint64 position{};
};

// The (item, old id) pairs of the playlist's rows in `sqlBefore` + IN list + `sqlAfter`; the
// statement's first bound value is the playlist id, its two columns the item and the old id.
std::vector<StoredId> storedIds(Connection& c, const QString& playlistId, const QStringList& oldIds,
                                const QString& sqlBefore, const QString& sqlAfter) {
    std::vector<StoredId> out;
    forEachRekeyChunk(oldIds, [&](const QString& marks, std::vector<SqlValue> binds) {
        binds.insert(binds.begin(), playlistId);
        c.query(sqlBefore + marks + sqlAfter, binds, [&](SQLite::Statement& st) {
            out.push_back({columnText(st, 0), columnText(st, 1)});
        });
    });
    return out;
}

} // namespace

namespace q {

bool categoryRekeyPending(Connection& c, const QString& playlistId) {
    return c.scalarInt(rekeySql("SELECT EXISTS(SELECT 1 FROM m3u_category_rekey WHERE playlist_id = ?)"),
                       {playlistId}) != 0;
}

CategoryRekeyReport rekeyCategories(Connection& c, const QString& playlistId, const CategoryRekey& rekey) {
    return c.transaction([&] {
        CategoryRekeyReport report;
        if (!categoryRekeyPending(c, playlistId)) return report;
        report.ran = true;
        const QStringList oldIds = rekey.newIds.keys();

        // What is stored under an old id: rows of one item each, and the channel orders.
        struct Table {
            const char* name;
            std::vector<StoredId> rows;
        };
        std::vector<Table> tables{{"favourites", {}}, {"watch_history", {}}, {"media_group_members", {}}};
        for (Table& t : tables) {
            t.rows = storedIds(c, playlistId, oldIds,
                               QStringLiteral("SELECT DISTINCT content_id, category_id FROM %1 WHERE playlist_id = ? "
                                              "AND category_id IN (")
                                   .arg(QString::fromLatin1(t.name)),
                               QStringLiteral(")"));
        }
        // The search index keeps each channel's summary, its category among it: search hides the
        // channels of hidden categories by it.
        const std::vector<StoredId> searchRows = storedIds(
            c, playlistId, oldIds,
            rekeySql("SELECT item_id, json_extract(summary_json, '$.category_id') FROM search_index "
                     "WHERE playlist_id = ? AND kind = 0 AND json_valid(summary_json) "
                     "AND json_extract(summary_json, '$.category_id') IN ("),
            QStringLiteral(")"));
        std::map<std::pair<QString, QString>, std::vector<StoredOrder>> orders; // (kind, old id) -> rows
        forEachRekeyChunk(oldIds, [&](const QString& marks, std::vector<SqlValue> binds) {
            binds.insert(binds.begin(), playlistId);
            c.query(rekeySql("SELECT kind, category_id, item_id, position FROM channel_order "
                             "WHERE playlist_id = ? AND category_id IN (") +
                        marks + rekeySql(") ORDER BY position"),
                    binds, [&](SQLite::Statement& st) {
                        orders[{columnText(st, 0), columnText(st, 1)}].push_back(
                            {columnText(st, 2), st.getColumn(3).getInt64()});
                    });
        });

        QSet<QString> items;
        for (const Table& t : tables)
            for (const StoredId& r : t.rows) items.insert(r.item);
        for (const StoredId& r : searchRows) items.insert(r.item);
        for (const auto& [key, list] : orders)
            for (const StoredOrder& o : list) items.insert(o.item);
        const QHash<QString, QStringList> entries = items.isEmpty() || !rekey.categoriesOf
                                                        ? QHash<QString, QStringList>{}
                                                        : rekey.categoriesOf(items);

        const auto newIdOf = [&](const StoredId& r) -> std::optional<QString> {
            const auto known = rekey.newIds.constFind(r.oldId);
            if (known == rekey.newIds.constEnd()) return std::nullopt;
            const QStringList& news = *known;
            const auto found = entries.constFind(r.item);
            if (found != entries.constEnd() && !found->isEmpty()) {
                for (const QString& id : *found)
                    if (news.contains(id)) return id;
                // The item moved to another group since it was stored: it is there now.
                return found->first();
            }
            if (news.size() == 1) return news.first();
            // Several groups were one for this row and the list no longer says which it was.
            return std::nullopt;
        };

        for (const Table& t : tables) {
            const QString update = QStringLiteral(
                                       "UPDATE %1 SET category_id = ? WHERE playlist_id = ? AND content_id = ? "
                                       "AND category_id = ?")
                                       .arg(QString::fromLatin1(t.name));
            for (const StoredId& r : t.rows) {
                const std::optional<QString> id = newIdOf(r);
                if (id && *id != r.oldId) report.rows += c.execute(update, {*id, playlistId, r.item, r.oldId});
            }
        }
        for (const StoredId& r : searchRows) {
            const std::optional<QString> id = newIdOf(r);
            if (!id || *id == r.oldId) continue;
            report.rows += c.execute(rekeySql("UPDATE search_index SET summary_json = json_set(summary_json, "
                                              "'$.category_id', ?) WHERE playlist_id = ? AND kind = 0 AND item_id = ?"),
                                     {*id, playlistId, r.item});
        }

        for (const auto& [key, list] : orders) {
            const auto& [kind, oldId] = key;
            const auto known = rekey.newIds.constFind(oldId);
            if (known == rekey.newIds.constEnd()) continue;
            const QStringList& news = *known;
            c.execute(rekeySql("DELETE FROM channel_order WHERE playlist_id = ? AND kind = ? AND category_id = ?"),
                      {playlistId, kind, oldId});
            for (const StoredOrder& o : list) {
                // The groups that were one: each keeps its own channels in the order given to all of them.
                QStringList targets;
                for (const QString& id : entries.value(o.item))
                    if (news.contains(id) && !targets.contains(id)) targets << id;
                if (targets.isEmpty()) targets = news;
                for (const QString& id : targets) {
                    // A row the user already made under the new id stays.
                    c.insert<ChannelOrderTable>(ChannelOrderCompanion::insert(playlistId, kind, id, o.item, o.position),
                                                OnConflict::Ignore);
                    if (c.raw().getChanges() > 0) ++report.orders;
                }
            }
        }

        c.execute(rekeySql("DELETE FROM m3u_category_rekey WHERE playlist_id = ?"), {playlistId});
        return report;
    });
}

} // namespace q

} // namespace tarvo::db
