/*
 * Reads and writes one stored list on behalf of its editor page. `readStored` turns favourites or
 * group members into the same `EditRow`, so a page handles both alike. A save takes the other
 * direction: `queueSave` puts `writeOrder` on the session's chain, and that step takes only the
 * keys from the screen, then arranges and stores freshly read database rows.
 */
#include "features/favourites/ListEditSession.h"

#include "core/utils/Log.h"
#include "data/domain/Reorder.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

// Values go to `EditRow` by position, so this list must follow its field order; the two leading
// ids are both strings, and swapping them would still compile.
EditRow editRowOf(const db::Favourite& row) {
    return {row.contentId, row.playlistId,   row.title,      row.imageUrl,
            row.year,      row.containerExt, row.categoryId, row.isAdult};
}

EditRow editRowOf(const db::MediaGroupMember& row) {
    return {row.contentId, row.playlistId,   row.title,      row.imageUrl,
            row.year,      row.containerExt, row.categoryId, row.isAdult};
}

void ListEditSession::logFailure(const QString& error) const {
    log::line(logTag, kind + u' ' + groupId + u": "_s + error);
}

QCoro::Task<QList<EditRow>> readStored(std::shared_ptr<ListEditSession> session) {
    QList<EditRow> out;
    if (session->isGroup()) {
        auto reading = session->groups->orderedMembers(session->groupId);
        const std::vector<db::MediaGroupMember> members = co_await std::move(reading);
        out.reserve(qsizetype(members.size()));
        for (const auto& m : members) out.push_back(editRowOf(m));
    } else {
        auto reading = session->favourites->ordered(session->favouriteType);
        const std::vector<db::Favourite> rows = co_await std::move(reading);
        out.reserve(qsizetype(rows.size()));
        for (const auto& r : rows) out.push_back(editRowOf(r));
    }
    co_return out;
}

namespace {

template <typename Row>
std::vector<Row> arranged(std::vector<Row> stored, const QStringList& keys, EditKey key) {
    QList<Row> list(stored.begin(), stored.end());
    // Must build the same string as `keyOf`, or no row would match: content 42 of playlist p1 is
    // "p1|42" for the hub key and "42|p1" for the row key.
    const QList<Row> out = arrangeByKeys(list, keys, [key](const Row& r) {
        return key == EditKey::hub ? r.playlistId + u'|' + r.contentId : r.contentId + u'|' + r.playlistId;
    });
    return {out.begin(), out.end()};
}

QCoro::Task<> writeOrder(std::shared_ptr<ListEditSession> session) {
    if (!session->dirty) co_return;
    // Cleared before the first wait, so a move made while this write is under way sets it again
    // and the save queued by that move finds work to do.
    session->dirty = false;
    if (!session->full) co_return;
    QStringList keys;
    keys.reserve(session->full->size());
    for (const EditRow& row : *session->full) keys << session->keyOf(row);
    if (session->isGroup()) {
        auto reading = session->groups->orderedMembers(session->groupId);
        std::vector<db::MediaGroupMember> stored = co_await std::move(reading);
        auto members = arranged(std::move(stored), keys, session->key);
        auto writing = session->groups->saveMemberOrder(std::move(members));
        co_await std::move(writing);
    } else {
        auto reading = session->favourites->ordered(session->favouriteType);
        std::vector<db::Favourite> stored = co_await std::move(reading);
        auto rows = arranged(std::move(stored), keys, session->key);
        auto writing = session->favourites->saveOrder(std::move(rows));
        co_await std::move(writing);
    }
    ++session->writes;
}

} // namespace

void queueSave(const std::shared_ptr<ListEditSession>& session) {
    // The step owns the session until it has run; the error handler only looks at it, and stays
    // silent once it is gone.
    std::weak_ptr<ListEditSession> weak = session;
    session->chain->append([session] { return writeOrder(session); },
                           [weak](const QString& error) {
                               const auto s = weak.lock();
                               if (!s) return;
                               s->logFailure(error);
                               if (s->onSaveFailed) s->onSaveFailed();
                           });
}

} // namespace tarvo::features::favourites
