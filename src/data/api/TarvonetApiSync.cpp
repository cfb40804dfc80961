// The sync state, removals, history, line and feed calls of the service client.

#include "data/api/TarvonetApi.h"

#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

namespace {

// Common start of the calls whose endpoint serves several operations: identity first, then the
// action that selects one.
Fields actionFields(const LinkInfo& link, const QString& action) {
    Fields fields = identityFields(link);
    fields.add(u"action"_s, action);
    return fields;
}

} // namespace

// Reads a pulled state leniently: toObject() turns a missing or mistyped section into an empty
// object, so the result simply lacks that part and nothing throws.
RemoteSyncState TarvonetApi::remoteSyncStateOf(const QJsonObject& answer) {
    RemoteSyncState state;
    const QJsonObject canonical = answer.value(u"playlist_canonical").toObject();
    for (auto it = canonical.begin(); it != canonical.end(); ++it) {
        const QString value = textOf(it.value());
        // A mapping needs both ends, so pairs with an empty key or value are dropped.
        if (!it.key().isEmpty() && !value.isEmpty()) state.canonicalPlaylistIds.insert(it.key(), value);
    }
    const QJsonObject styles = answer.value(u"playlist_style").toObject();
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        // Only objects count as styles. One without usable fields is still inserted, so its
        // playlist appears in the map with nothing set.
        if (!it.value().isObject()) continue;
        const QJsonObject o = it.value().toObject();
        state.playlistStyles.insert(it.key(),
                                    PlaylistStyle{lenientNumber(o.value(u"colour")), lenientNumber(o.value(u"icon")),
                                                  optionalText(o.value(u"name"))});
    }
    // These five stay raw JSON objects; interpreting their rows is left to the caller.
    state.favourites = listOfObjects(answer.value(u"favourites"));
    state.groups = listOfObjects(answer.value(u"groups"));
    state.groupMembers = listOfObjects(answer.value(u"group_members"));
    state.hidden = listOfObjects(answer.value(u"hidden"));
    state.orders = listOfObjects(answer.value(u"orders"));
    return state;
}

QCoro::Task<std::optional<qint64>> TarvonetApi::syncStamp(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = post(u"device-sync"_s, actionFields(link, u"stamp"_s));
    const QJsonObject answer = co_await std::move(asking);
    // Nullopt means that the answer held no usable stamp, which is not the same as a stamp of 0.
    co_return lenientNumber(answer.value(u"stamp"));
}

QCoro::Task<RemoteSyncState> TarvonetApi::syncPull(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = post(u"device-sync"_s, actionFields(link, u"pull"_s));
    const QJsonObject answer = co_await std::move(asking);
    co_return remoteSyncStateOf(answer);
}

QCoro::Task<bool> TarvonetApi::syncPush(LinkInfo link, QJsonObject state) {
    Fields fields = actionFields(link, u"push"_s);
    fields.add(u"state"_s, state);
    QCoro::Task<QJsonObject> asking = post(u"device-sync"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    // False means that the service answered without confirming; a failed request throws.
    co_return exactlyTrue(answer.value(u"ok"));
}

QCoro::Task<int> TarvonetApi::pushPlaylistStyles(LinkInfo link, QMap<QString, PlaylistStyle> styles) {
    if (styles.isEmpty()) co_return 0;
    QJsonObject all;
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        const PlaylistStyle& s = it.value();
        // An unset colour or icon is sent as an explicit null, while an unset or empty name is
        // left out. A style with colour 3 alone becomes {"colour": 3, "icon": null}.
        QJsonObject one{{u"colour"_s, s.colour ? QJsonValue(*s.colour) : QJsonValue(QJsonValue::Null)},
                        {u"icon"_s, s.icon ? QJsonValue(*s.icon) : QJsonValue(QJsonValue::Null)}};
        if (s.name && !s.name->isEmpty()) one.insert(u"name"_s, *s.name);
        all.insert(it.key(), one);
    }
    Fields fields = actionFields(link, u"playlist_style"_s);
    fields.add(u"styles"_s, all);
    QCoro::Task<QJsonObject> asking = post(u"device-sync"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    // The service's own count of saved styles; an answer without one gives 0.
    co_return static_cast<int>(lenientNumber(answer.value(u"saved")).value_or(0));
}

QCoro::Task<QStringList> TarvonetApi::syncPlaylists(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = post(u"device-sync"_s, actionFields(link, u"playlists"_s));
    const QJsonObject answer = co_await std::move(asking);
    QStringList added;
    const QJsonValue list = answer.value(u"added");
    if (list.isArray())
        for (const QJsonValue& element : list.toArray()) added.append(textOf(element));
    co_return added;
}

// Sends all items in one request. Long lists should go through removeInSlices, which calls this
// once per slice.
QCoro::Task<qint64> TarvonetApi::syncRemove(LinkInfo link, QString kind, QJsonArray items) {
    if (items.isEmpty()) co_return 0;
    Fields fields = actionFields(link, u"remove"_s);
    fields.add(u"kind"_s, kind).add(u"items"_s, items);
    QCoro::Task<QJsonObject> asking = post(u"device-remove"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return strictNumber(answer, u"removed"_s).value_or(0);
}

QCoro::Task<DeletionPage> TarvonetApi::syncDeletions(LinkInfo link, qint64 cursor) {
    Fields fields = actionFields(link, u"since"_s);
    fields.add(u"cursor"_s, cursor);
    QCoro::Task<QJsonObject> asking = post(u"device-remove"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    DeletionPage page;
    page.deletions = listOfObjects(answer.value(u"deletions"));
    // Without a cursor in the answer the caller's own is kept: asked from 40, the page says 40
    // again, and the next call resumes at the same place instead of skipping or starting over.
    page.cursor = strictNumber(answer, u"cursor"_s).value_or(cursor);
    co_return page;
}

QCoro::Task<QList<RemoteHistoryRow>> TarvonetApi::pullHistory(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = post(u"history"_s, actionFields(link, u"pull"_s));
    const QJsonObject answer = co_await std::move(asking);
    QList<RemoteHistoryRow> rows;
    for (const QJsonObject& o : listOfObjects(answer.value(u"rows"))) rows.append(RemoteHistoryRow::fromJson(o));
    co_return rows;
}

QCoro::Task<qint64> TarvonetApi::pushHistory(LinkInfo link, QList<HistoryPushRow> rows) {
    // No rows, no request. The count returned otherwise is the service's "saved", which need not
    // equal the number of rows sent.
    if (rows.isEmpty()) co_return 0;
    QJsonArray sent;
    for (const HistoryPushRow& row : rows) sent.append(row.toJson());
    Fields fields = actionFields(link, u"push"_s);
    fields.add(u"rows"_s, sent);
    QCoro::Task<QJsonObject> asking = post(u"history"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return strictNumber(answer, u"saved"_s).value_or(0);
}

QCoro::Task<LineBusy> TarvonetApi::lineBusy(LinkInfo link, QString lineKey, bool probing, bool recovering) {
    Fields fields = identityFields(link);
    // The flags are sent as 1 or not at all; a false flag is never written out.
    fields.addIf(recovering, u"recovering"_s, 1).addIf(probing, u"probing"_s, 1);
    fields.addIf(!lineKey.isEmpty(), u"line_key"_s, lineKey);
    QCoro::Task<QJsonObject> asking = post(u"line-busy"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    // Makes an empty text count as absent, so callers can test the optional alone to learn whether
    // there is a name to show.
    auto nonEmpty = [](const QJsonValue& v) -> std::optional<QString> {
        std::optional<QString> text = optionalText(v);
        if (text && text->isEmpty()) return std::nullopt;
        return text;
    };
    co_return LineBusy{exactlyTrue(answer.value(u"busy")), nonEmpty(answer.value(u"recording")),
                       nonEmpty(answer.value(u"watcher"))};
}

QCoro::Task<SwitchRequest> TarvonetApi::switchRequest(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = post(u"switch-request"_s, identityFields(link));
    const QJsonObject answer = co_await std::move(asking);
    // A missing id becomes 0, and a missing name gets a wording that can still be shown to the
    // user.
    co_return SwitchRequest{exactlyTrue(answer.value(u"free")), strictNumber(answer, u"request_id"_s).value_or(0),
                            textOr(answer.value(u"target_name"), u"Another device"_s)};
}

// The try block holds both the call and the await, so failures of either end in the handler. The 0
// returned from there looks the same as "nothing was stopped"; only the log tells them apart.
QCoro::Task<qint64> TarvonetApi::stopOtherRecordings(LinkInfo link) {
    try {
        QCoro::Task<QJsonObject> asking = post(u"stop-recording"_s, identityFields(link));
        const QJsonObject answer = co_await std::move(asking);
        co_return strictNumber(answer, u"stopped"_s).value_or(0);
    } catch (...) {
        log::caught(u"TarvonetApi.stopOtherRecordings");
        co_return 0;
    }
}

QCoro::Task<RecordingOrders> TarvonetApi::recordingStopOrdered(LinkInfo link) {
    try {
        QCoro::Task<QJsonObject> asking = post(u"recording-orders"_s, identityFields(link));
        const QJsonObject answer = co_await std::move(asking);
        co_return parseRecordingStopOrder(answer);
    } catch (...) {
        // A default-made result stands in for a failure, so a lost connection is not taken for an
        // order to stop.
        log::caught(u"TarvonetApi.recordingStopOrdered");
        co_return RecordingOrders{};
    }
}

QCoro::Task<> TarvonetApi::reportPlay(LinkInfo link, QString title) {
    Fields fields = identityFields(link);
    fields.add(u"title"_s, title).add(u"type"_s, u"movie"_s);
    QCoro::Task<QJsonObject> asking = post(u"report-play"_s, std::move(fields));
    co_await std::move(asking);
}

// Accepts two shapes of entry, objects with a "title" and plain strings. The list [{"title": " A
// "}, "B", "", 5] gives A and B: the blank and the number are skipped. Order and duplicates are
// kept.
QStringList TarvonetApi::titlesOf(const QJsonObject& answer) {
    QStringList titles;
    const QJsonValue list = answer.value(u"titles");
    if (!list.isArray()) return titles;
    for (const QJsonValue& entry : list.toArray()) {
        QString text;
        if (entry.isObject()) text = textOr(entry.toObject().value(u"title")).trimmed();
        else if (entry.isString()) text = entry.toString().trimmed();
        if (!text.isEmpty()) titles.append(text);
    }
    return titles;
}

QCoro::Task<QStringList> TarvonetApi::topTitles(std::optional<QString> panel) {
    Fields query;
    // The limit is turned into text because it travels in the query. No key is passed to get(), so
    // the request carries no identity.
    query.add(u"type"_s, u"movie"_s).add(u"limit"_s, QString::number(kTopTitlesLimit));
    // value_or rather than a dereference, since the argument is evaluated even when no panel was
    // given.
    query.addIf(panel && !panel->isEmpty(), u"panel"_s, panel.value_or(QString()));
    QCoro::Task<QJsonObject> asking = get(u"top10"_s, std::move(query));
    const QJsonObject answer = co_await std::move(asking);
    co_return titlesOf(answer);
}

QCoro::Task<QHash<QString, QJsonArray>> TarvonetApi::pooledEpg(LinkInfo link, QList<PooledChannel> channels,
                                                               int hours) {
    QHash<QString, QJsonArray> out;
    if (channels.isEmpty()) co_return out;
    QJsonArray list;
    for (const PooledChannel& c : channels)
        list.append(QJsonObject{{u"sid"_s, c.sid}, {u"id"_s, c.epgId}, {u"name"_s, c.name}});
    // The identity leads the body rather than the address, so the key never lands in a log line.
    Fields fields = identityFields(link);
    fields.add(u"channels"_s, list).add(u"hours"_s, hours);
    QCoro::Task<QJsonObject> asking = post(u"epg"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    const QJsonObject epg = answer.value(u"epg").toObject();
    // A channel without a single programme object is left out, so a missing "sid" in the result
    // means that no guide came for it, and a present one always has at least one programme.
    for (auto it = epg.begin(); it != epg.end(); ++it) {
        QJsonArray programmes;
        for (const QJsonObject& o : listOfObjects(it.value())) programmes.append(o);
        if (!programmes.isEmpty()) out.insert(it.key(), programmes);
    }
    co_return out;
}

QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> TarvonetApi::askChannelLogos(
    QList<ChannelLogoRequest> channels) {
    // Entries without a key are skipped before the limit is counted, because the answer could not
    // be matched to them. With 450 channels of which the first 50 have no key, the other 400 all
    // go out.
    QJsonArray list;
    for (const ChannelLogoRequest& c : channels) {
        if (c.key.isEmpty()) continue;
        list.append(QJsonObject{
            {u"sid"_s, c.key}, {u"id"_s, c.epgId.value_or(QString()).trimmed().toLower()}, {u"name"_s, c.name}});
        if (list.size() == kMaxLogoChannels) break;
    }
    QHash<QString, ChannelLogo> out;
    // Nothing to ask is not a failure, so this gives an empty map and not nullopt.
    if (list.isEmpty()) co_return out;
    try {
        Fields fields;
        fields.add(u"channels"_s, list);
        QCoro::Task<QJsonObject> asking = post(u"logo"_s, std::move(fields));
        const QJsonObject answer = co_await std::move(asking);
        const QJsonObject logos = answer.value(u"logos").toObject();
        for (auto it = logos.begin(); it != logos.end(); ++it) {
            const QJsonObject o = it.value().toObject();
            const QJsonValue u = o.value(u"u");
            // Without a non-empty text here there is no logo to offer, and the channel stays out
            // of the map.
            if (!u.isString() || u.toString().isEmpty()) continue;
            const QJsonValue d = o.value(u"d");
            // Only the JSON number 1 sets the flag; true or the text "1" leaves it false.
            out.insert(it.key(), ChannelLogo{u.toString(), d.isDouble() && d.toDouble() == 1});
        }
    } catch (...) {
        log::caught(u"TarvonetApi.channelLogos");
        // Entries read before the exception are discarded with the map, so a caller never takes a
        // partial result for a complete one.
        co_return std::nullopt;
    }
    co_return out;
}

// For callers to whom a failed request and a channel without logo are the same. Those that
// remember "no logo" should call askChannelLogos, or an outage would be remembered as an answer.
QCoro::Task<QHash<QString, ChannelLogo>> TarvonetApi::channelLogos(QList<ChannelLogoRequest> channels) {
    QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> asking = askChannelLogos(std::move(channels));
    std::optional<QHash<QString, ChannelLogo>> answer = co_await std::move(asking);
    co_return answer.value_or(QHash<QString, ChannelLogo>{});
}

// The shared pointer is taken by value, so the coroutine keeps the client alive until the last
// slice is answered, even if the caller lets go of it.
QCoro::Task<std::optional<qint64>> removeInSlices(std::shared_ptr<TarvonetApi> api, LinkInfo link, QString kind,
                                                  QJsonArray items) {
    // Tested before the registration, so an empty list counts as done even on a device without a
    // key.
    if (items.isEmpty()) co_return 0;
    if (!link.registered()) co_return std::nullopt;
    qint64 removed = 0;
    try {
        // Steps by slice start: 450 items give the ranges 0 to 199, 200 to 399 and 400 to 449, so
        // three requests. The inner bound cuts the last slice to what is left.
        for (qsizetype from = 0; from < items.size(); from += kRemoveSlice) {
            QJsonArray slice;
            for (qsizetype i = from; i < std::min<qsizetype>(items.size(), from + kRemoveSlice); ++i)
                slice.append(items.at(i));
            QCoro::Task<qint64> sending = api->syncRemove(link, kind, slice);
            // Awaited inside the loop, so a slice is sent only after the one before it was
            // answered, and a failure stops the rest.
            removed += co_await std::move(sending);
        }
    } catch (...) {
        log::caught(u"tarvonet syncRemove");
        // Earlier slices may already have been carried out by the service, but their count is
        // given up: a partial number would let the caller drop items that were never sent.
        co_return std::nullopt;
    }
    co_return removed;
}

} // namespace tarvo::tarvonet
