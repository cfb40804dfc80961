/*
 * Turns the sharing service's answers into the cells that the friends and sharing screens watch.
 * Received and sent records lose their adult entries, are converted to the state types and are
 * then split by kind, with the unseen counts per kind derived from those lists. The filtered inbox
 * is also written to the preferences, and the lists by kind fall back on that copy while the live
 * inbox has no usable value. Channel shares go further: the raw cells match each title to a
 * channel of the active playlist, with a memory in the preferences, and the listed cells then take
 * out what the viewer has hidden.
 */
#include "state/friends/FriendsState.h"

#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/app/AppCells.h"
#include "state/app/ServiceCells.h"
#include "state/cells/SettledValue.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/prefs/PrefHolders.h"
#include "state/search/CatalogueSearch.h"
#include "state/shares/ShareCells.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// A search of the look-up may wait this long for the index before it counts as finding nothing.
constexpr qint64 kShareSearchBoundMs = 20'000;

// An absent value, a value that is not text, empty text and JSON that is not an object all give
// none, and so does an exception on the way. A damaged cache therefore reads like a missing one,
// and callers need a single fallback.
std::optional<tarvonet::ShareInbox> friendsReadInboxCache(Preferences* prefs) {
    if (!prefs) return std::nullopt;
    try {
        const std::optional<QJsonValue> stored = prefs->value(kShareInboxCacheKey);
        if (!stored || !stored->isString() || stored->toString().isEmpty()) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toString().toUtf8());
        if (!doc.isObject()) return std::nullopt;
        return tarvonet::ShareInbox::fromJson(doc.object());
    } catch (...) {
        log::caught(u"friends inbox cache read");
        return std::nullopt;
    }
}

// Stores the inbox as compact JSON text, the form friendsReadInboxCache expects back. A failed
// write is logged and swallowed, so fetchShareInbox can still return the inbox it has just
// received.
void friendsWriteInboxCache(Preferences* prefs, const tarvonet::ShareInbox& inbox) {
    if (!prefs) return;
    try {
        prefs->setValue(kShareInboxCacheKey,
                        QString::fromUtf8(QJsonDocument(inbox.toJson()).toJson(QJsonDocument::Compact)));
    } catch (...) {
        log::caught(u"friends inbox cache write");
    }
}

// Watching ties the calling cell to the service, so a replaced service runs the fetch again.
// Without a service this throws, and the fetch fails instead of yielding an empty list that would
// look like an answer.
FriendsService& friendsServiceOf(Ref& ref, const char* what) {
    FriendsService* service = ref.watch(friendsServiceProvider);
    if (!service) throw std::runtime_error(what);
    return *service;
}

QList<SharedItem> friendsSharesOfKind(Ref& ref, const QString& kind) {
    // The live inbox, kept while it reloads; before its first answer (or after a failure of the
    // cell itself) the cached inbox.
    const AsyncValue<ShareInbox>& live = ref.watch(shareInboxProvider);
    // An error rules the live inbox out even if data is still held beside it. The pointer borrows
    // from the watched value, so only the matching items are copied.
    const ShareInbox* inbox = live.data && !live.hasError() ? &*live.data : nullptr;
    // Watched even when the live inbox is usable, so the cells this one depends on stay the same
    // from run to run.
    const AsyncValue<std::optional<ShareInbox>>& cached = ref.watch(cachedShareInboxProvider);
    // Two levels can be empty: the cell may not have finished reading, or it finished and found
    // nothing stored. Either way there is no inbox and the result is an empty list.
    if (!inbox && cached.value() && cached.value()->has_value()) inbox = &**cached.value();
    QList<SharedItem> out;
    if (!inbox) return out;
    for (const SharedItem& item : inbox->items)
        if (item.kind == kind) out.append(item);
    return out;
}

int friendsUnseenOf(const QList<SharedItem>& shares) {
    return static_cast<int>(std::count_if(shares.cbegin(), shares.cend(), [](const SharedItem& s) { return !s.seen; }));
}

QList<SharedItem> friendsNewestUnseen(QList<SharedItem> shares) {
    shares.removeIf([](const SharedItem& s) { return s.seen; });
    // Share times are whole seconds, so ties can happen; the stable sort leaves tied shares in the
    // order the inbox had them.
    std::stable_sort(shares.begin(), shares.end(),
                     [](const SharedItem& a, const SharedItem& b) { return a.time > b.time; });
    return shares;
}

// Sent shares have no stored copy to fall back on, so the list is empty for as long as the sent
// cell has no value.
QList<SentShare> friendsSentOfKind(Ref& ref, const QString& kind) {
    QList<SentShare> out;
    const AsyncValue<QList<SentShare>>& sent = ref.watch(sentSharesProvider);
    if (!sent.value()) return out;
    for (const SentShare& share : *sent.value())
        if (share.kind == kind) out.append(share);
    return out;
}

// The part both raw cells share. The ref comes as a shared pointer because the coroutine is
// suspended while the playlists load and the channels are looked up, and a plain reference could
// dangle by the time it resumes.
QCoro::Task<QList<ResolvedShareChannel>> friendsResolveWanted(std::shared_ptr<Ref> ref,
                                                              QList<WantedShareChannel> wanted) {
    // Every change of the playlists runs the resolution again; the active one is read once.
    auto listing = awaitData(ref, playlistsProvider);
    // The playlists must have arrived before the active id is read: an empty id would make
    // resolveShareChannels work without its memory and search for every title.
    co_await std::move(listing);
    const QString playlistId = activePlaylistId(ref->read(activePlaylistProvider)).value_or(QString());
    QPointer<Preferences> prefs(ref->read(preferencesProvider));
    ShareChannelLookup lookup = ref->read(shareChannelLookupProvider);
    const int batch = DeviceTier::isLowRam() ? 1 : kShareLookupBatch;
    auto resolving = resolveShareChannels(prefs.data(), playlistId, std::move(wanted), std::move(lookup), batch);
    QList<ResolvedShareChannel> out = co_await std::move(resolving);
    co_return out;
}

QCoro::Task<QList<ResolvedShareChannel>> buildSharedChannelsRaw(std::shared_ptr<Ref> ref) {
    QList<WantedShareChannel> wanted;
    // Only seen shares are resolved. Unseen ones are offered by the new-shares lists instead, so a
    // share moves from there to here once it is marked as seen.
    for (const SharedItem& share : ref->watch(sharedChannelsProvider))
        if (share.seen) wanted.append({share.title, share.referenceId, share.fromName});
    auto resolving = friendsResolveWanted(ref, std::move(wanted));
    QList<ResolvedShareChannel> out = co_await std::move(resolving);
    co_return out;
}

QCoro::Task<QList<ResolvedShareChannel>> buildSentChannelsRaw(std::shared_ptr<Ref> ref) {
    QList<WantedShareChannel> wanted;
    // Sent shares are resolved whether seen or not, and the name they carry is the recipient's,
    // where received shares carry the sender's.
    for (const SentShare& share : ref->watch(sentChannelsProvider))
        wanted.append({share.title, share.referenceId, share.toName});
    auto resolving = friendsResolveWanted(ref, std::move(wanted));
    QList<ResolvedShareChannel> out = co_await std::move(resolving);
    co_return out;
}

// A failure to read the hidden lists by playlist counts as nothing hidden in them, so the channel
// list still appears. The caller applies the hidden channels and categories it reads directly in
// any case.
HiddenByPlaylist friendsHiddenOrNone(Ref& ref, const QString& key) {
    try {
        return ref.watch(hiddenByPlaylistProvider, key);
    } catch (...) {
        log::caught(u"friends hidden lists");
        return {};
    }
}

// The raw cell's channels less those hidden on their own line or on the active one.
ChannelListValue friendsListedChannels(Ref& ref, const FutureProvider<QList<ResolvedShareChannel>>& raw) {
    // Every input is watched before the early returns below, so a change of the active playlist or
    // of a hidden list reaches this cell even if its last run ended in an error or in loading.
    const std::optional<QString> activeId = activePlaylistId(ref.watch(activePlaylistProvider));
    const QStringList channels = ref.watch(hiddenChannelsProvider).state();
    const QStringList categories = ref.watch(hiddenLiveCategoriesProvider).state();
    const HiddenByPlaylist byChannels = friendsHiddenOrNone(ref, kHiddenChannels);
    const HiddenByPlaylist byCategories = friendsHiddenOrNone(ref, kHiddenLiveCategories);
    const AsyncValue<QList<ResolvedShareChannel>>& pairs = ref.watch(raw);
    // The error is tested before the data, so a failed resolution shows as an error even when
    // earlier channels are still held.
    if (pairs.hasError()) return ChannelListValue::ofError(pairs.error);
    if (!pairs.data) return ChannelListValue::loading();
    QList<LiveChannel> list;
    list.reserve(pairs.data->size());
    for (const ResolvedShareChannel& pair : *pairs.data) list.append(pair.channel);
    QList<LiveChannel> shown = applyHiddenLiveOnOwnLine(list, QSet<QString>(channels.cbegin(), channels.cend()),
                                                        QSet<QString>(categories.cbegin(), categories.cend()), activeId,
                                                        byChannels, byCategories);
    // While a new resolution runs, the earlier channels go out marked as loading, so a screen can
    // keep showing them instead of going blank.
    return pairs.isLoading() ? ChannelListValue::loading(std::move(shown)) : ChannelListValue::ofData(std::move(shown));
}

// Maps stream id to the other person's name. The last pair wins when several people shared one
// channel: the pairs (7, A) and (7, B) leave 7 with B.
QHash<QString, QString> friendsNamesOf(Ref& ref, const FutureProvider<QList<ResolvedShareChannel>>& raw) {
    QHash<QString, QString> out;
    const AsyncValue<QList<ResolvedShareChannel>>& pairs = ref.watch(raw);
    if (!pairs.value()) return out;
    for (const ResolvedShareChannel& pair : *pairs.value()) out.insert(pair.channel.streamId(), pair.name);
    return out;
}

// Missing and null stay none instead of becoming empty text, so a field that was unset when the
// channel was stored is unset again after reading.
std::optional<QString> friendsTextIfAny(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return tarvonet::textOf(v);
}

} // namespace

// Each playlist has its own memory because the same title can lead to different channels in
// different playlists. The id "p1" gives the key "share_resolve_v1::p1".
QString shareResolveCacheKey(const QString& playlistId) { return u"share_resolve_v1::"_s + playlistId; }

// ---- the service ----

std::shared_ptr<tarvonet::TarvonetRepository> ServiceFriends::gateway() const {
    // The container may already be gone, in which case the calls below return their empty results.
    // The shared pointer handed out keeps the gateway alive through a suspended call, even if the
    // container replaces it meanwhile.
    if (!m_container) return {};
    return m_container->read(tarvonetRepositoryProvider);
}

QCoro::Task<tarvonet::FriendList> ServiceFriends::friendsList() {
    const auto gate = gateway();
    if (!gate) co_return tarvonet::FriendList{};
    auto asking = gate->friendsList();
    tarvonet::FriendList list = co_await std::move(asking);
    co_return list;
}

// None means there was no answer, which differs from an answered inbox that holds no shares.
// fetchShareInbox depends on this, since only an answer may replace the stored inbox.
QCoro::Task<std::optional<tarvonet::ShareInbox>> ServiceFriends::shareInbox() {
    const auto gate = gateway();
    if (!gate) co_return std::nullopt;
    auto asking = gate->shareInboxIfAnswered();
    std::optional<tarvonet::ShareInbox> inbox = co_await std::move(asking);
    co_return inbox;
}

QCoro::Task<QList<tarvonet::SentShare>> ServiceFriends::sentShares() {
    const auto gate = gateway();
    if (!gate) co_return QList<tarvonet::SentShare>{};
    auto asking = gate->sentShares();
    QList<tarvonet::SentShare> shares = co_await std::move(asking);
    co_return shares;
}

QCoro::Task<std::optional<tarvonet::FriendProfile>> ServiceFriends::myFriendProfile() {
    const auto gate = gateway();
    if (!gate) co_return std::nullopt;
    auto asking = gate->myFriendProfile();
    std::optional<tarvonet::FriendProfile> profile = co_await std::move(asking);
    co_return profile;
}

// ---- records ----

bool sharedItemIsAdult(const QString& title, const std::optional<QJsonObject>& extra) {
    if (extra) {
        const QJsonValue flag = extra->value(u"isAdult");
        if (flag.isBool() && flag.toBool()) return true;
        if (flag.isDouble() && flag.toDouble() == 1) return true;
        if (flag.isString() && (flag.toString() == u"true" || flag.toString() == u"1")) return true;
    }
    // Also reached when the flag is present but false or of another type. A flag can therefore
    // mark a share as adult, but it cannot clear one whose title carries a marker.
    return isAdultTitleStrict(title);
}

tarvonet::ShareInbox withoutAdultShares(tarvonet::ShareInbox inbox) {
    const qsizetype before = inbox.shares.size();
    inbox.shares.removeIf([](const tarvonet::SharedItem& s) { return sharedItemIsAdult(s.title, s.extra); });
    if (inbox.shares.size() == before) return inbox;
    // Recounted over what is left, so the badge does not announce a share that was taken out: of
    // three unseen shares with one of them adult, the count becomes 2.
    inbox.unseen = std::count_if(inbox.shares.cbegin(), inbox.shares.cend(),
                                 [](const tarvonet::SharedItem& s) { return !s.seen; });
    return inbox;
}

SharedItem sharedItemOf(const tarvonet::SharedItem& item) {
    SharedItem out;
    out.id = item.id;
    out.seen = item.seen;
    out.kind = item.kind;
    // An absent reference id becomes empty text, which lookUpSharedChannel takes as having no id
    // to compare.
    out.referenceId = item.refId.value_or(QString());
    out.title = item.title;
    out.logo = item.logo.value_or(QString());
    if (item.extra) out.extras = item.extra->toVariantMap();
    out.note = item.note.value_or(QString());
    // The record holds whole seconds since the epoch; the time stays in UTC here.
    out.time = QDateTime::fromSecsSinceEpoch(item.ts, Qt::UTC);
    out.fromName = item.fromName;
    out.fromCode = item.fromCode;
    return out;
}

ShareInbox shareInboxOf(const tarvonet::ShareInbox& inbox) {
    ShareInbox out;
    out.items.reserve(inbox.shares.size());
    for (const tarvonet::SharedItem& item : inbox.shares) out.items.push_back(sharedItemOf(item));
    // Taken from the record, not counted again. For a fresh answer withoutAdultShares has already
    // brought it into line with the shares kept.
    out.unseen = static_cast<int>(inbox.unseen);
    return out;
}

SentShare sentShareOf(const tarvonet::SentShare& share) {
    SentShare out;
    out.id = share.id;
    out.kind = share.kind;
    out.referenceId = share.refId.value_or(QString());
    out.title = share.title;
    out.logo = share.logo.value_or(QString());
    if (share.extra) out.extras = share.extra->toVariantMap();
    out.time = QDateTime::fromSecsSinceEpoch(share.ts, Qt::UTC);
    out.toName = share.toName;
    out.seen = share.seen;
    // Set only when the record carries that time, so seenAt can stay at its default even if seen
    // is true.
    if (share.seenTs) out.seenAt = QDateTime::fromSecsSinceEpoch(*share.seenTs, Qt::UTC);
    return out;
}

FriendList friendListOf(const tarvonet::FriendList& list) {
    const auto convert = [](const QList<tarvonet::Friend>& friends) {
        std::vector<Friend> out;
        out.reserve(friends.size());
        for (const tarvonet::Friend& f : friends)
            out.push_back(Friend{f.code, f.displayName(), f.myAlias(), f.myNickname()});
        return out;
    };
    // The lists are passed by position and all have the same type, so a swapped pair would compile
    // and show requests under the wrong heading.
    return FriendList{convert(list.friends), convert(list.incoming), convert(list.outgoing)};
}

LiveChannel unresolvedShareChannel(const QString& title) { return LiveChannel(kUnresolvedSharePrefix + title, title); }

// Optional fields are left out when unset. The keys must match those in shareChannelFromCache: a
// key renamed on one side only would make remembered channels lose that field until they are
// looked up again.
QJsonObject shareChannelToCache(const LiveChannel& channel) {
    QJsonObject map{{u"stream_id"_s, channel.streamId()}, {u"name"_s, channel.name()}};
    if (channel.icon()) map.insert(u"stream_icon"_s, *channel.icon());
    if (channel.epgChannelId()) map.insert(u"epg_channel_id"_s, *channel.epgChannelId());
    if (channel.categoryId()) map.insert(u"category_id"_s, *channel.categoryId());
    if (channel.num()) map.insert(u"num"_s, *channel.num());
    map.insert(u"is_adult"_s, channel.isAdult());
    map.insert(u"tv_archive"_s, channel.tvArchive());
    return map;
}

LiveChannel shareChannelFromCache(const QJsonObject& map) {
    LiveChannel::Data d;
    d.streamId = tarvonet::textOr(map.value(u"stream_id"));
    // An entry without a readable name still gives a channel, under a fixed name, instead of being
    // rejected.
    d.name = tarvonet::str(map.value(u"name")).value_or(u"Unknown"_s);
    d.icon = friendsTextIfAny(map, "stream_icon");
    d.epgChannelId = friendsTextIfAny(map, "epg_channel_id");
    d.categoryId = friendsTextIfAny(map, "category_id");
    d.num = tarvonet::asInt(map.value(u"num"));
    d.isAdult = tarvonet::asBool(map.value(u"is_adult"));
    d.tvArchive = tarvonet::asBool(map.value(u"tv_archive"));
    return LiveChannel(d);
}

// ---- channel resolution ----

QCoro::Task<QList<ResolvedShareChannel>> resolveShareChannels(Preferences* prefsIn, QString playlistId,
                                                              QList<WantedShareChannel> wanted,
                                                              ShareChannelLookup lookup, int batch) {
    // The preferences may go away while look-ups are awaited, so the raw pointer is wrapped before
    // the first wait and tested again before the write.
    QPointer<Preferences> prefs(prefsIn);
    const bool remember = !playlistId.isEmpty() && prefs;
    const QString cacheKey = shareResolveCacheKey(playlistId);
    QJsonObject cache;
    if (remember) {
        const std::optional<QJsonValue> stored = prefs->value(cacheKey);
        if (stored && stored->isString()) {
            const QJsonDocument doc = QJsonDocument::fromJson(stored->toString().toUtf8());
            if (doc.isObject()) cache = doc.object();
        }
    }
    // One time serves the whole run: it judges the age of the stored entries and is stamped on the
    // new ones, however long their look-ups take.
    const qint64 now = Clock::instance().nowMs();
    // The person's name is part of the key, so one title from two people has two entries: "News"
    // shared by A is kept as "A|News".
    const auto keyOf = [](const WantedShareChannel& w) { return w.name + u'|' + w.title; };

    // The slots run parallel to the wanted list, so a result may come from the memory or from any
    // round of look-ups and the output still follows the wanted order. A slot left empty means
    // that no channel is listed for that share.
    std::vector<std::optional<LiveChannel>> found(static_cast<size_t>(wanted.size()));
    QList<qsizetype> misses;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QJsonValue entry = cache.value(keyOf(wanted[i]));
        if (!entry.isObject()) {
            misses.append(i);
            continue;
        }
        const QJsonObject o = entry.toObject();
        // A missing or non-numeric time counts as 0, which makes the entry look far too old and
        // sends the share to a new look-up.
        const qint64 at = static_cast<qint64>(o.value(u"at").toDouble(0));
        const QJsonValue ch = o.value(u"ch");
        // An object is a found channel; anything else is a remembered miss, which the write below
        // stores as null. The two age differently: after 3 hours (10,800,000 ms) a found channel
        // is still used, its limit being 604,800,000 ms, while a miss is past its 7,200,000 ms and
        // is searched for again.
        if (ch.isObject()) {
            if (now - at >= kShareHitKeepMs) misses.append(i);
            else found[static_cast<size_t>(i)] = shareChannelFromCache(ch.toObject());
        } else if (now - at >= kShareMissKeepMs) {
            misses.append(i);
        } else {
            // A miss that is still fresh gives the placeholder at once, so the share stays listed
            // although no search runs.
            found[static_cast<size_t>(i)] = unresolvedShareChannel(wanted[i].title);
        }
    }

    // A long list of shares never starts many searches at once.
    const int step = std::max(1, batch);
    // With 10 misses and a batch of 4 the rounds cover positions 0 to 3, 4 to 7 and 8 to 9, and
    // each starts only when the one before has been fully awaited. The step is at least 1, so a
    // batch of 0 or less cannot stall the loop.
    for (qsizetype start = 0; start < misses.size(); start += step) {
        std::vector<QCoro::Task<std::optional<LiveChannel>>> running;
        const qsizetype end = std::min<qsizetype>(misses.size(), start + step);
        for (qsizetype m = start; m < end; ++m) {
            const WantedShareChannel& w = wanted[misses[m]];
            // The whole round is started before any of it is awaited, which is what lets the
            // searches overlap. Awaiting here would run them one after another.
            running.push_back(lookup(w.title, w.referenceId));
        }
        for (qsizetype m = start; m < end; ++m) {
            std::optional<LiveChannel> result;
            // The try surrounds a single await, so a failed search affects its own share only and
            // the rest of the round is still collected.
            try {
                auto& task = running[static_cast<size_t>(m - start)];
                result = co_await std::move(task);
            } catch (...) {
                log::caught(u"friends share lookup");
                const QString title = wanted[misses[m]].title.trimmed();
                // A failed search ends as a placeholder and is remembered like any other miss, so
                // it is not repeated until the miss expires. A blank title gives nothing to list.
                if (!title.isEmpty()) result = unresolvedShareChannel(title);
            }
            found[static_cast<size_t>(misses[m])] = std::move(result);
        }
    }

    if (remember && !misses.isEmpty() && prefs) {
        for (const qsizetype i : misses) {
            const std::optional<LiveChannel>& result = found[static_cast<size_t>(i)];
            // Without a channel there is nothing to remember, not even a miss; lookUpSharedChannel
            // answers this way for a blank title.
            if (!result) continue;
            const bool unresolved = isUnresolvedShareId(result->streamId());
            cache.insert(keyOf(wanted[i]),
                         QJsonObject{{u"ch"_s, unresolved ? QJsonValue() : QJsonValue(shareChannelToCache(*result))},
                                     {u"at"_s, now}});
        }
        QSet<QString> keep;
        for (const WantedShareChannel& w : wanted) keep.insert(keyOf(w));
        // keys() returns a list of its own, so removing entries does not disturb the loop.
        for (const QString& key : cache.keys())
            if (!keep.contains(key)) cache.remove(key);
        prefs->setValue(cacheKey, QString::fromUtf8(QJsonDocument(cache).toJson(QJsonDocument::Compact)));
    }

    QList<ResolvedShareChannel> out;
    QSet<QString> listed;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const std::optional<LiveChannel>& result = found[static_cast<size_t>(i)];
        if (!result) continue;
        // Two titles from one person that lead to the same channel name are listed once, the first
        // in the wanted order. The same channel from two people stays twice, because the name is
        // part of the key.
        const QString pairKey = wanted[i].name + u' ' + result->name();
        if (listed.contains(pairKey)) continue;
        listed.insert(pairKey);
        out.append({*result, wanted[i].name});
    }
    co_return out;
}

QCoro::Task<std::optional<LiveChannel>> lookUpSharedChannel(QPointer<Container> container, QString title,
                                                            QString referenceId) {
    const QString wanted = title.trimmed();
    if (wanted.isEmpty()) co_return std::nullopt;
    try {
        const QString plain = plainSearchTitle(wanted);
        auto searching = settledValue(container, SettleBound{kShareSearchBoundMs}, catalogLiveSearchProvider, plain);
        const std::optional<QList<LiveChannel>> first = co_await std::move(searching);
        QList<LiveChannel> found = first.value_or(QList<LiveChannel>{});
        // The title as it was shared is tried only when its plain form found nothing and the two
        // differ, so the same search is not run twice. Each search has its own bound, so the two
        // together can take up to 40 seconds.
        if (found.isEmpty() && plain != wanted) {
            auto again = settledValue(container, SettleBound{kShareSearchBoundMs}, catalogLiveSearchProvider, wanted);
            const std::optional<QList<LiveChannel>> second = co_await std::move(again);
            found = second.value_or(QList<LiveChannel>{});
        }
        const auto matches = matchChannels(
            found, [](const LiveChannel&) { return QString(); }, [](const LiveChannel& c) { return c.name(); }, wanted);
        if (!matches.isEmpty()) co_return matches.first().item;
        // The id is a last resort, because it comes from the other person's playlist and may
        // belong to another channel here. It is compared only with channels that the title search
        // has already found.
        if (!referenceId.isEmpty())
            for (const LiveChannel& channel : found)
                if (channel.streamId() == referenceId) co_return channel;
    } catch (...) {
        log::caught(u"friends share lookup");
    }
    // No match, searches that ran out of time and failures all end here, so a title that is not
    // blank always yields some channel.
    co_return unresolvedShareChannel(wanted);
}

// ---- the badge's two fetches ----

QCoro::Task<FriendList> fetchFriendsList(std::shared_ptr<Ref> ref) {
    FriendsService& service = friendsServiceOf(*ref, "friends are not available");
    auto fetching = service.friendsList();
    const tarvonet::FriendList list = co_await std::move(fetching);
    co_return friendListOf(list);
}

QCoro::Task<ShareInbox> fetchShareInbox(std::shared_ptr<Ref> ref) {
    FriendsService& service = friendsServiceOf(*ref, "shares are not available");
    // Fetched before the wait and held by a guarded pointer, as the preferences may be gone when
    // the answer arrives. Both cache helpers accept null.
    QPointer<Preferences> prefs(ref->read(preferencesProvider));
    auto fetching = service.shareInbox();
    std::optional<tarvonet::ShareInbox> answer = co_await std::move(fetching);
    if (!answer) {
        // The service could not be asked: what was shown stays, and the cache keeps the last
        // answered inbox rather than an empty one.
        log::line(u"FRIENDS", {{u"inbox", u"kept"_s}});
        // With no stored copy either, the result is an inbox without shares. The copy is not
        // filtered again, because the write below stores an inbox that has already been filtered.
        co_return shareInboxOf(friendsReadInboxCache(prefs.data()).value_or(tarvonet::ShareInbox{}));
    }
    // Filtered before it is stored, so the inbox shown from the cache at the next start has no
    // adult shares either.
    const tarvonet::ShareInbox kept = withoutAdultShares(std::move(*answer));
    friendsWriteInboxCache(prefs.data(), kept);
    co_return shareInboxOf(kept);
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<ShareChannelLookup> shareChannelLookupProvider{
    "shareChannelLookupProvider", [](Ref& ref) -> ShareChannelLookup {
        // The returned function is called later, from coroutines, so it captures a guarded pointer
        // to the container and not the Ref, which may no longer be valid by then.
        QPointer<Container> container(&ref.container());
        return [container](QString title, QString referenceId) {
            return lookUpSharedChannel(container, std::move(title), std::move(referenceId));
        };
    }};

// Reads 0 for as long as the friend list has no value.
const Provider<int> incomingFriendRequestsProvider{"incomingFriendRequestsProvider", [](Ref& ref) {
                                                       const auto* list = ref.watch(friendsListProvider).value();
                                                       return list ? static_cast<int>(list->incoming.size()) : 0;
                                                   }};

const FutureProvider<std::optional<tarvonet::FriendProfile>> myFriendProfileProvider{
    "myFriendProfileProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<tarvonet::FriendProfile>> {
        FriendsService& service = friendsServiceOf(*ref, "friends are not available");
        auto asking = service.myFriendProfile();
        std::optional<tarvonet::FriendProfile> profile = co_await std::move(asking);
        co_return profile;
    }};

const FutureProvider<std::optional<ShareInbox>> cachedShareInboxProvider{
    "cachedShareInboxProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<ShareInbox>> {
        const std::optional<tarvonet::ShareInbox> cached = friendsReadInboxCache(ref->read(preferencesProvider));
        std::optional<ShareInbox> out;
        if (cached) out = shareInboxOf(*cached);
        co_return out;
    }};

// Uses the live inbox alone: before its first answer this is 0, even where the counts by kind
// already come from the cached inbox.
const Provider<int> unseenSharesProvider{"unseenSharesProvider", [](Ref& ref) {
                                             const auto* inbox = ref.watch(shareInboxProvider).value();
                                             return inbox ? inbox->unseen : 0;
                                         }};

const Provider<QList<SharedItem>> sharedChannelsProvider{
    "sharedChannelsProvider", [](Ref& ref) { return friendsSharesOfKind(ref, u"channel"_s); }};

const Family<QString, Provider<QList<SharedItem>>> newSharesOfKindListProvider{
    "newSharesOfKindListProvider", [](const QString& kind) {
        return [kind](Ref& ref) {
            // Every word other than "movie" and "series" is taken as channels, so an unknown kind
            // gives the channel list and not an empty one.
            const QString which = kind == u"movie" || kind == u"series" ? kind : u"channel"_s;
            return friendsNewestUnseen(friendsSharesOfKind(ref, which));
        };
    }};

const FutureProvider<QList<SentShare>> sentSharesProvider{
    "sentSharesProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<SentShare>> {
        FriendsService& service = friendsServiceOf(*ref, "shares are not available");
        auto asking = service.sentShares();
        const QList<tarvonet::SentShare> sent = co_await std::move(asking);
        QList<SentShare> out;
        // The adult test runs on the service's record, before conversion, because it needs the
        // extras as JSON.
        for (const tarvonet::SentShare& share : sent)
            if (!sharedItemIsAdult(share.title, share.extra)) out.append(sentShareOf(share));
        co_return out;
    }};

const Provider<QList<SentShare>> sentChannelsProvider{"sentChannelsProvider",
                                                      [](Ref& ref) { return friendsSentOfKind(ref, u"channel"_s); }};

// Resolution is kept apart from hiding. A change to a hidden list only runs friendsListedChannels
// again over these channels, and no title is looked up anew.
const FutureProvider<QList<ResolvedShareChannel>> sharedChannelsRawProvider{
    "sharedChannelsRawProvider", [](std::shared_ptr<Ref> ref) { return buildSharedChannelsRaw(std::move(ref)); }};

const FutureProvider<QList<ResolvedShareChannel>> sentChannelsRawProvider{
    "sentChannelsRawProvider", [](std::shared_ptr<Ref> ref) { return buildSentChannelsRaw(std::move(ref)); }};

// Built from the raw cell, so it also holds names for channels that the hidden lists keep out of
// view.
const Provider<QHash<QString, QString>> sharedChannelSendersProvider{
    "sharedChannelSendersProvider", [](Ref& ref) { return friendsNamesOf(ref, sharedChannelsRawProvider); }};

const Provider<QHash<QString, QString>> sentChannelRecipientsProvider{
    "sentChannelRecipientsProvider", [](Ref& ref) { return friendsNamesOf(ref, sentChannelsRawProvider); }};

// The neighbours' seams over these cells.

const Provider<ChannelListValue> resolvedSharedChannelsProvider{
    "resolvedSharedChannelsProvider", [](Ref& ref) { return friendsListedChannels(ref, sharedChannelsRawProvider); }};

const Provider<ChannelListValue> resolvedSentChannelsProvider{
    "resolvedSentChannelsProvider", [](Ref& ref) { return friendsListedChannels(ref, sentChannelsRawProvider); }};

// Counted from the channel shares, since the inbox's own unseen number covers all kinds together.
const StateProvider<int> unseenSharedChannelsProvider{
    "unseenSharedChannelsProvider", [](Ref& ref) { return friendsUnseenOf(ref.watch(sharedChannelsProvider)); }};

const Provider<QList<SharedItem>> newSharedChannelsProvider{
    "newSharedChannelsProvider", [](Ref& ref) { return ref.watch(newSharesOfKindListProvider, u"channel"_s); }};

// Nothing is awaited here: the cell completes at once, with an empty list if there is no inbox
// yet, and the watches inside friendsSharesOfKind run it again when one arrives.
const FutureProvider<QList<SharedItem>> sharedMoviesProvider{
    "sharedMoviesProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<SharedItem>> {
        co_return friendsSharesOfKind(*ref, u"movie"_s);
    }};

const FutureProvider<QList<SharedItem>> sharedSeriesProvider{
    "sharedSeriesProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<SharedItem>> {
        co_return friendsSharesOfKind(*ref, u"series"_s);
    }};

const FutureProvider<QList<SentShare>> sentMoviesProvider{
    "sentMoviesProvider",
    [](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<SentShare>> { co_return friendsSentOfKind(*ref, u"movie"_s); }};

const FutureProvider<QList<SentShare>> sentSeriesProvider{
    "sentSeriesProvider",
    [](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<SentShare>> { co_return friendsSentOfKind(*ref, u"series"_s); }};

const StateProvider<int> unseenSharedMoviesProvider{
    "unseenSharedMoviesProvider", [](Ref& ref) { return friendsUnseenOf(friendsSharesOfKind(ref, u"movie"_s)); }};

const StateProvider<int> unseenSharedSeriesProvider{
    "unseenSharedSeriesProvider", [](Ref& ref) { return friendsUnseenOf(friendsSharesOfKind(ref, u"series"_s)); }};

const Provider<NewSharesOfKind> newSharesOfKindProvider{
    "newSharesOfKindProvider", [](Ref& ref) -> NewSharesOfKind {
        // All three lists are watched while the cell builds, because the returned function runs
        // outside it and has no Ref. The function holds its own copy, so a caller must take the
        // cell's new function to see later shares.
        QHash<QString, QList<SharedItem>> lists;
        for (const QString& kind : {u"channel"_s, u"movie"_s, u"series"_s})
            lists.insert(kind, ref.watch(newSharesOfKindListProvider, kind));
        return [lists](const QString& kind) {
            return lists.value(kind == u"movie" || kind == u"series" ? kind : u"channel"_s);
        };
    }};

} // namespace tarvo::state
