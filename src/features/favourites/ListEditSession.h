#pragma once

// What an editor of one stored list (the favourites of a kind, or a group's members) shares with
// the saves it queued: the rows in the order on screen, the dirty mark and the work chain. The
// page holds it, and so does every queued step, so a save asked for by Back still runs, on the
// order the page last had, after the page is gone.

#include "data/database/Tables.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "features/favourites/WorkChain.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::features::favourites {

// One stored entry, from a favourites row or a group member, field for field.
struct EditRow {
    QString contentId;
    QString playlistId;
    std::optional<QString> title;
    std::optional<QString> image;
    std::optional<QString> year;
    std::optional<QString> containerExt;
    std::optional<QString> categoryId;
    bool adult{false};

    // The hub's key (playlist id, "|", content id): what the seen map is keyed by.
    [[nodiscard]] QString hubKey() const { return playlistId + u'|' + contentId; }
    // The reorder page's own key (content id, "|", playlist id).
    [[nodiscard]] QString rowKey() const { return contentId + u'|' + playlistId; }
};
[[nodiscard]] EditRow editRowOf(const db::Favourite& row);
[[nodiscard]] EditRow editRowOf(const db::MediaGroupMember& row);

enum class EditKey { hub, row };

struct ListEditSession {
    QString logTag;        // "MANAGE" or "REORDER"
    QString kind;          // the kind the page was opened for
    QString favouriteType; // the content type read and written without a group
    QString groupId;       // empty: the favourites
    EditKey key{EditKey::hub};
    std::shared_ptr<FavouritesRepository> favourites;
    std::shared_ptr<MediaGroupsRepository> groups;

    // Every stored entry in the order on screen, shown or not; none before the first read.
    std::optional<QList<EditRow>> full;
    // The order on screen changed since the last save.
    bool dirty{false};
    std::shared_ptr<WorkChain> chain{WorkChain::make()};
    // Set by the page while it is there.
    std::function<void()> onSaveFailed;
    // Writes that reached the store (the benchmark and the tests count them).
    int writes{0};

    [[nodiscard]] QString keyOf(const EditRow& row) const { return key == EditKey::hub ? row.hubKey() : row.rowKey(); }
    [[nodiscard]] bool isGroup() const { return !groupId.isEmpty(); }
    // "MANAGE channel grp_1: " and the like.
    void logFailure(const QString& error) const;
};

// The stored entries in saved order.
QCoro::Task<QList<EditRow>> readStored(std::shared_ptr<ListEditSession> session);

// Queues a save: when it runs and the order is dirty, it clears the mark, reads the stored list
// again, arranges it by the keys of the rows on screen at that moment and writes it, so entries
// added elsewhere meanwhile follow in their stored order and entries removed meanwhile are not
// written back. A failure is logged and told to the page; the store keeps the order it had.
void queueSave(const std::shared_ptr<ListEditSession>& session);

} // namespace tarvo::features::favourites
