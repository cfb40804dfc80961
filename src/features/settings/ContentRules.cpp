/*
 * Holds the decisions and texts behind several settings pages as free functions that work on the
 * data handed to them. For a clear of history two of them run in sequence: localHistoryRemovals()
 * turns the rows of this device into removals, and otherRoomsHistoryRemovals() takes that result
 * so as to leave out what it already covers. Both choose rows through clearTakes(), so the same
 * kinds are taken on either side.
 */
#include "ContentRules.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/EpgIngest.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

namespace {

// Only the first "%n" (and "%g") of a text is filled.
QString fillFirst(QString text, const QString& mark, qint64 value) {
    const qsizetype at = text.indexOf(mark);
    if (at >= 0) text.replace(at, mark.size(), QString::number(value));
    return text;
}

// Local and remote rows are compared by this string, so both must build it from the same parts in
// the same order, as in "channel|p1|42".
QString removalKey(const QString& type, const QString& playlist, const QString& id) {
    return type + u'|' + playlist + u'|' + id;
}

} // namespace

QString removeFromDeviceWarning(const std::function<QString(const QString&)>& tr, const db::PlaylistDataCounts& c) {
    QStringList lines;
    const auto line = [&](const char* key, qint64 n) {
        // A zero count adds no line, so the list stays empty when there is nothing to lose and the
        // shorter text is returned below.
        if (n > 0) lines << fillFirst(tr(QString::fromLatin1(key)), u"%n"_s, n);
    };
    line("remove_count_favourites", c.favourites);
    line("remove_count_watchlist", c.watchlist);
    line("remove_count_continue", c.history);
    line("remove_count_channels", c.channels);
    // This text takes two numbers, so the result of filling %n is passed on to have %g filled. The
    // member count decides: groups without members are not mentioned.
    if (c.groupMembers > 0)
        lines << fillFirst(fillFirst(tr(u"remove_count_groups"_s), u"%n"_s, c.groupMembers), u"%g"_s, c.groups);
    if (lines.isEmpty()) return tr(u"remove_this_device_nothing"_s);
    return tr(u"remove_this_device_warning"_s) + u"\n\n"_s + lines.join(u'\n') + u"\n\n"_s +
           tr(u"remove_this_device_keeps"_s);
}

QString expiryTone(const PlaylistExpiry& expiry) {
    if (expiry.expired) return u"error"_s;
    // 30 days still warn and 31 do not; an unknown number of days falls through to "secondary".
    if (expiry.daysLeft && *expiry.daysLeft <= 30) return u"warning"_s;
    return u"secondary"_s;
}

QString fetchedAgo(std::optional<qint64> lastFetchedSecs, qint64 nowSecs) {
    if (!lastFetchedSecs) return {};
    const qint64 d = nowSecs - *lastFetchedSecs;
    // Units are cut down to whole numbers: 7,199 seconds are 119 minutes, past the first limit,
    // and show as 1 hour.
    const qint64 minutes = d / 60;
    const auto ago = [](const QString& key, qint64 n) { return u" · "_s + fillFirst(i18n::trKey(key), u"%s"_s, n); };
    if (minutes < 60) return ago(u"age_minutes_ago"_s, minutes);
    const qint64 hours = d / 3600;
    if (hours < 24) return ago(u"age_hours_ago"_s, hours);
    return ago(u"age_days_ago"_s, d / 86'400);
}

QString guideHostOf(const QString& address) { return epgSourceLabelFor(address); }

bool isGuideLink(const QString& address) {
    return address.startsWith(u"http://"_s) || address.startsWith(u"https://"_s);
}

QString uniqueGuideSourceId(const QString& playlistId, const QString& address,
                            const std::map<QString, QString>& storedAddressById) {
    // The stored addresses are searched first because a source may hold a salted id, which
    // deriving from the address alone would not find.
    for (const auto& [id, stored] : storedAddressById)
        if (stored == address) return id;
    QString id = epgSourceIdFor(playlistId, address);
    // The salt goes only into the text the id is derived from: "#1" is appended to the address,
    // then "#2", until the id is free.
    for (int salt = 1; storedAddressById.count(id) > 0; ++salt)
        id = epgSourceIdFor(playlistId, address + u'#' + QString::number(salt));
    return id;
}

// "series" and every other type that is not "channel" follow the vod flag.
bool clearTakes(const QString& contentType, bool live, bool vod) { return contentType == u"channel"_s ? live : vod; }

std::vector<HistoryRemoval> localHistoryRemovals(const std::vector<db::WatchHistoryData>& rows, bool live, bool vod) {
    std::vector<HistoryRemoval> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        if (!clearTakes(row.contentType, live, vod)) continue;
        std::optional<QString> series;
        // Other kinds leave the series id unset, even if the row carries one.
        if (row.contentType == u"series"_s) series = row.seriesId;
        out.push_back({row.contentType, row.contentId, row.playlistId, series});
    }
    return out;
}

std::vector<HistoryRemoval> otherRoomsHistoryRemovals(const QList<state::HistoryRecord>& rows, bool live,
                                                      const std::vector<HistoryRemoval>& local, bool vod) {
    QSet<QString> seen;
    // Starting from the local keys, one set catches both overlaps with this device and repeats
    // among the others: an item reported by three devices gives one removal.
    for (const auto& r : local) seen.insert(removalKey(r.contentType, r.playlistId, r.contentId));
    std::vector<HistoryRemoval> out;
    for (const auto& row : rows) {
        if (!clearTakes(row.contentType, live, vod) || row.contentId.isEmpty()) continue;
        const QString key = removalKey(row.contentType, row.playlistId, row.contentId);
        if (seen.contains(key)) continue;
        seen.insert(key);
        std::optional<QString> series;
        if (row.contentType == u"series"_s) series = row.seriesId;
        out.push_back({row.contentType, row.contentId, row.playlistId, series});
    }
    return out;
}

QString aboutDeviceId(const QString& rawId) {
    const QString upper = rawId.toUpper();
    QStringList groups;
    // mid() stops at the end of the text, so the last group may be shorter: "ab12cd34ef" becomes
    // "AB12-CD34-EF".
    for (qsizetype i = 0; i < upper.size(); i += 4) groups << upper.mid(i, 4);
    return groups.join(u'-');
}

} // namespace tarvo::features::settings
