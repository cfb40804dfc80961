/*
 * Moves channel favourites to the playlist that really lists them, once the playlists' catalogues
 * can be compared. runOnce guards the pass with a process flag and a stored done mark; run reads
 * rows and playlists from the database, collects a listing from each playlist that answers, lets
 * plan decide the steps and then applies them. plan touches no storage, so the decision depends on
 * its arguments alone. The container may go away during a wait, so it is tested again before later
 * use.
 */
#include "state/favourites/FavouritesRepair.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/ContentRepository.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/NextChange.h"
#include "state/prefs/PrefHolders.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

bool g_repairStarted = false;
constexpr qint64 kCatalogueWaitMs = 20'000;

QString repairKey(const QString& contentId, const QString& playlistId) { return contentId + u'|' + playlistId; }

// Waits for the playlist's repository to become available, then reads its live channels. An error,
// a null repository, a timeout or a vanished container all give no value, which run treats as a
// playlist that did not answer.
QCoro::Task<std::optional<QList<LiveChannel>>> catalogueChannels(QPointer<Container> container, QString playlistId) {
    if (!container) co_return std::nullopt;
    auto& cell = container->cell(contentRepoForPlaylistProvider, playlistId);
    for (;;) {
        // The cell reference comes from the container, so the container is tested on each round
        // before the cell is read again after a wait.
        if (!container) co_return std::nullopt;
        const auto& value = cell.get();
        if (value.hasError()) co_return std::nullopt;
        if (const auto* repo = value.value()) {
            if (!*repo) co_return std::nullopt;
            ListOptions options;
            options.priority = FetchPriority::background;
            // This copy of the shared pointer keeps the repository alive during the read, even if
            // the cell takes on another value meanwhile.
            std::shared_ptr<ContentRepository> keep = *repo;
            auto reading = keep->liveStreams(options);
            QList<LiveChannel> channels = co_await std::move(reading);
            co_return channels;
        }
        // The limit of 20,000 ms applies to one wait for a change, so a cell that changes without
        // delivering a value starts a new wait.
        NextChange next(cell, kCatalogueWaitMs);
        const bool changed = co_await next;
        if (!changed) co_return std::nullopt;
    }
}

} // namespace

// For example, "  News   ONE " becomes "news one", so spacing and case do not stop two names from
// matching.
QString FavouritesRepair::normaliseName(const QString& name) {
    static const QRegularExpression blanks(u"\\s+"_s);
    return name.trimmed().toLower().replace(blanks, u" "_s);
}

FavouritesRepair::Listing FavouritesRepair::listingOf(const QList<LiveChannel>& channels,
                                                      const QSet<QString>& favouriteIds) {
    Listing listing;
    listing.streamIds.reserve(channels.size());
    for (const LiveChannel& ch : channels) {
        const QString id = ch.streamId();
        listing.streamIds.insert(id);
        // Names are kept just for favourite ids, as a set, because a playlist may list one stream
        // id more than once under different names.
        if (favouriteIds.contains(id)) listing.namesOf[id].insert(normaliseName(ch.name()));
    }
    return listing;
}

std::vector<FavouritesRepair::Step> FavouritesRepair::plan(const std::vector<db::Favourite>& rows,
                                                           const QStringList& playlistOrder,
                                                           const QHash<QString, Listing>& listings) {
    std::vector<Step> steps;
    QSet<QString> existing;
    for (const auto& row : rows) existing.insert(repairKey(row.contentId, row.playlistId));
    for (const auto& row : rows) {
        const auto own = listings.constFind(row.playlistId);
        // A playlist without a listing gives no evidence that the channel is gone, so its rows are
        // left alone, as are rows whose own playlist still lists the id.
        if (own == listings.constEnd() || own->streamIds.contains(row.contentId)) continue;
        QString target;
        int holders = 0;
        for (const QString& other : playlistOrder) {
            if (other == row.playlistId) continue;
            const auto it = listings.constFind(other);
            if (it == listings.constEnd() || !it->streamIds.contains(row.contentId)) continue;
            ++holders;
            target = other;
        }
        // If favourite 7 is missing from A and listed by B alone, B is the target; if B and C both
        // list it, the choice is ambiguous and the row stays.
        if (holders != 1) continue;
        const QString title = normaliseName(row.title.value_or(QString()));
        // Stream ids can coincide between playlists, so the name must match as well. A row without
        // a title cannot be confirmed and is not moved.
        if (title.isEmpty() || !listings[target].namesOf.value(row.contentId).contains(title)) continue;
        const QString key = repairKey(row.contentId, target);
        // Planned moves count as held too. If 7 on A and 7 on C both belong on B, the first is
        // moved and the second becomes a removal, which avoids a duplicate on B.
        const bool held = existing.contains(key);
        existing.insert(key);
        steps.push_back({row, target, held});
    }
    return steps;
}

QCoro::Task<FavouritesRepair::Outcome> FavouritesRepair::run(QPointer<Container> container, ChannelsOf channelsOf) {
    if (!container) co_return Outcome{};
    if (!channelsOf)
        channelsOf = [container](QString playlistId) { return catalogueChannels(container, std::move(playlistId)); };
    std::shared_ptr<db::AppDatabase> database = container->read(appDatabaseProvider);
    Preferences* prefs = container->read(preferencesProvider);

    Outcome outcome;
    auto settingsReading = database->getSettings();
    const db::AppSetting settings = co_await std::move(settingsReading);
    const QString profile = settings.currentProfileId.value_or(u"default"_s);
    auto rowsReading = database->favouritesFor(profile, u"channel"_s);
    const std::vector<db::Favourite> rows = co_await std::move(rowsReading);
    if (!container) co_return Outcome{};

    // The playlist list as stored: the stream cell may not have delivered it yet this early.
    auto playlistsReading = database->allPlaylists();
    const std::vector<db::Playlist> playlists = co_await std::move(playlistsReading);
    QStringList order;
    for (const auto& p : playlists) order << p.id;

    // With no favourites or fewer than two playlists there is nothing to compare, so the pass
    // counts as settled.
    if (rows.empty() || order.size() < 2) {
        outcome.settled = true;
    } else {
        QSet<QString> favouriteIds;
        for (const auto& row : rows) favouriteIds.insert(row.contentId);
        QHash<QString, Listing> listings;
        for (const QString& id : order) {
            try {
                auto reading = channelsOf(id);
                const std::optional<QList<LiveChannel>> channels = co_await std::move(reading);
                // An empty catalogue is treated as no answer; accepted as a listing, it would make
                // every favourite of that playlist look missing.
                if (channels && !channels->isEmpty()) listings.insert(id, listingOf(*channels, favouriteIds));
            } catch (...) {
                log::caught(u"FAVREPAIR playlist"); // that playlist takes no part
            }
            if (!container) co_return Outcome{};
        }
        // Settled once at least two playlists answered and every playlist that holds one of the
        // favourites did: a row whose own playlist said nothing was never judged.
        bool ownAnswered = true;
        // Rows whose playlist is no longer stored are ignored here, since that playlist could
        // never answer and would keep the pass unsettled for good.
        for (const auto& row : rows)
            if (order.contains(row.playlistId) && !listings.contains(row.playlistId)) ownAnswered = false;
        outcome.settled = listings.size() >= 2 && ownAnswered;
        // Steps are applied even when the pass is not settled: if A and B answered but C, which
        // holds a favourite, did not, rows of A and B can be corrected now and C's wait for a
        // later start.
        if (listings.size() >= 2) {
            for (const Step& step : plan(rows, order, listings)) {
                if (step.remove) {
                    auto removing = database->removeFavourite(profile, u"channel"_s, step.row.contentId,
                                                              step.row.playlistId);
                    co_await std::move(removing);
                } else {
                    auto moving = database->moveFavouritePlaylist(step.row.contentId, u"channel"_s, step.row.playlistId,
                                                                  profile, step.target);
                    (void)co_await std::move(moving);
                }
                ++outcome.corrected;
            }
        }
    }
    // The mark is written after the steps, so an exception from the database leaves it unset and a
    // later start tries again.
    if (outcome.settled) {
        if (prefs) prefs->setValue(kDoneKey, true);
        log::line(u"FAVREPAIR", u"done — %1 row(s) corrected"_s.arg(outcome.corrected));
    } else {
        log::line(u"FAVREPAIR",
                  u"not settled — %1 row(s) corrected; tried again at the next start"_s.arg(outcome.corrected));
    }
    co_return outcome;
}

QCoro::Task<> FavouritesRepair::runOnce(QPointer<Container> container) {
    if (g_repairStarted) co_return;
    // Set before the first wait, so a second call returns even while the first pass is still
    // running. It is not cleared after a failure, which leaves the retry to the next process.
    g_repairStarted = true;
    try {
        if (!container) co_return;
        Preferences* prefs = container->read(preferencesProvider);
        if (prefs && prefs->value(kDoneKey).value_or(QJsonValue(false)).toBool()) co_return;
        auto running = run(container);
        (void)co_await std::move(running);
    } catch (const std::exception& e) {
        log::line(u"FAVREPAIR", u"skipped: "_s + QString::fromUtf8(e.what()));
    } catch (...) {
        log::line(u"FAVREPAIR", u"skipped: unknown error"_s);
    }
}

} // namespace tarvo::state
