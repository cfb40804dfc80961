/*
 * Builds the rows the hub's lists show. Each builder walks its input in order, fills the fields
 * its kind of card needs and leaves the others at their defaults. PlaylistFacts supplies the two
 * parts of a poster that depend on playlists, its label and its lookup id, while groupCards gets
 * members through a callback that may have no answer yet. Nothing is kept between calls, so
 * changed input means building the rows again.
 */
#include "features/favourites/hub/HubLists.h"

#include "features/favourites/hub/HubKit.h"

#include <QPointF>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

// A field added to the struct gets no role until it is listed here, and a renamed string must be
// followed wherever that role is read.
std::vector<state::RowRole<HubCardRow>> HubCardRow::roles() {
    return {{"hubKey", &HubCardRow::hubKey},
            {"kind", &HubCardRow::kind},
            {"title", &HubCardRow::title},
            {"searchTitle", &HubCardRow::searchTitle},
            {"subtitle", &HubCardRow::subtitle},
            {"image", &HubCardRow::image},
            {"fallbackId", &HubCardRow::fallbackId},
            {"playlistId", &HubCardRow::playlistId},
            {"contentId", &HubCardRow::contentId},
            {"guideId", &HubCardRow::guideId},
            {"collage", &HubCardRow::collage},
            {"collageNames", &HubCardRow::collageNames},
            {"groupKind", &HubCardRow::groupKind},
            {"countLabel", &HubCardRow::countLabel},
            {"kept", &HubCardRow::kept},
            {"source", &HubCardRow::source}};
}

// An id missing from `names` looks up as an empty string and so ends like a blank name: no label.
std::optional<QString> PlaylistFacts::labelFor(const std::optional<QString>& playlistId) const {
    if (!playlistId || playlistId->isEmpty() || !several) return std::nullopt;
    const QString name = names.value(*playlistId).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

// An item without a playlist id passes even before the active playlist is known. For the others an
// unset activeId never equals the id, so the answer is no.
bool PlaylistFacts::fallbackAllowed(const std::optional<QString>& playlistId) const {
    if (!playlistId || playlistId->isEmpty()) return true;
    return activeKnown && activeId == playlistId;
}

namespace {
// A limit of 0 or less means no cap: 10 items give 4 rows with limit 4 and 10 with limit 0.
int capOf(qsizetype size, int limit) { return limit > 0 ? std::min(int(size), limit) : int(size); }
} // namespace

std::vector<HubCardRow> channelCards(const QList<LiveChannel>& channels, int limit) {
    std::vector<HubCardRow> rows;
    const int n = capOf(channels.size(), limit);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const LiveChannel& c = channels.at(i);
        HubCardRow row;
        row.hubKey = hubKey(c.playlistId(), c.streamId());
        row.kind = u"channel"_s;
        row.title = c.name();
        row.searchTitle = c.name();
        row.image = c.icon().value_or(QString());
        row.playlistId = c.playlistId().value_or(QString());
        // The cap cuts only the tail, so the loop index is also the place in the uncut list.
        row.source = i;
        row.contentId = c.streamId();
        row.guideId = c.epgChannelId().value_or(QString());
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {
// Films and series name their id and image differently, so the caller passes those two and the
// template reads the rest from the item. contentId stays empty here; the id lives in hubKey and,
// when allowed, fallbackId.
template <typename T>
HubCardRow posterRow(const T& item, const QString& id, const std::optional<QString>& image, const QString& kind,
                     const PlaylistFacts& playlists, int source) {
    HubCardRow row;
    row.hubKey = hubKey(item.playlistId(), id);
    row.kind = kind;
    row.title = favouriteTitle(kind, item.name());
    row.searchTitle = item.name();
    row.subtitle = posterSubtitle(playlists.labelFor(item.playlistId()), item.name(), item.year()).value_or(QString());
    row.image = image.value_or(QString());
    row.fallbackId = playlists.fallbackAllowed(item.playlistId()) ? id : QString();
    row.playlistId = item.playlistId().value_or(QString());
    row.source = source;
    return row;
}
} // namespace

std::vector<HubCardRow> movieCards(const QList<Movie>& movies, const PlaylistFacts& playlists, int limit) {
    std::vector<HubCardRow> rows;
    const int n = capOf(movies.size(), limit);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Movie& m = movies.at(i);
        rows.push_back(posterRow(m, m.streamId(), m.poster(), u"movie"_s, playlists, i));
    }
    return rows;
}

std::vector<HubCardRow> seriesCards(const QList<Series>& series, const PlaylistFacts& playlists, int limit) {
    std::vector<HubCardRow> rows;
    const int n = capOf(series.size(), limit);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Series& s = series.at(i);
        rows.push_back(posterRow(s, s.seriesId(), s.cover(), u"series"_s, playlists, i));
    }
    return rows;
}

std::vector<HubCardRow> recordingCards(const QList<state::Recording>& recordings, const QSet<QString>& kept,
                                       int limit) {
    std::vector<HubCardRow> rows;
    const int n = capOf(recordings.size(), limit);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const state::Recording& r = recordings.at(i);
        HubCardRow row;
        // Without a playlist the key starts with the bar, as in "|/rec/a.ts"; `kept` is looked up
        // by the bare path.
        row.hubKey = hubKey(std::nullopt, r.path);
        row.kind = u"recording"_s;
        row.title = recordingTitle(r.title);
        row.searchTitle = r.title;
        row.subtitle = r.stamp;
        row.kept = kept.contains(r.path);
        row.source = i;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<HubCardRow> groupCards(const std::vector<db::MediaGroup>& groups, const GroupItemsOf& itemsOf) {
    std::vector<HubCardRow> rows;
    rows.reserve(groups.size());
    for (int i = 0; i < int(groups.size()); ++i) {
        const db::MediaGroup& g = groups.at(i);
        HubCardRow row;
        row.hubKey = hubKey(std::nullopt, g.id);
        row.kind = u"group"_s;
        row.title = g.name;
        row.searchTitle = g.name;
        row.groupKind = g.contentType;
        row.source = i;
        // No answer leaves the count label and collage empty, whereas a loaded group without
        // members still gets its label for 0.
        if (const auto items = itemsOf(g)) {
            row.countLabel = groupCountLabel(g.contentType, int(items->size()));
            for (const auto& item : *items) {
                if (row.collage.size() == 4) break;
                // A missing image adds an empty string, so both collage lists share indexes. With
                // 7 members the label counts 7 and the collage holds 4.
                row.collage.push_back(item.imageUrl.value_or(QString()));
                row.collageNames.push_back(item.title);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList keysOf(const std::vector<HubCardRow>& rows) {
    QStringList keys;
    keys.reserve(qsizetype(rows.size()));
    for (const auto& row : rows) keys.push_back(row.hubKey);
    return keys;
}

int topLeftOf(const QList<QPointF>& corners) {
    int best = -1;
    for (int i = 0; i < corners.size(); ++i) {
        if (best < 0) {
            best = i;
            continue;
        }
        const QPointF& c = corners.at(i);
        const QPointF& b = corners.at(best);
        // Each corner is measured against the best so far. After (200, 100), the corner (10, 103)
        // is within 4 px and further left, so it wins; (10, 105) counts as a lower row and loses.
        // Equal corners keep the earlier one.
        if (c.y() < b.y() - 4 || (std::abs(c.y() - b.y()) <= 4 && c.x() < b.x())) best = i;
    }
    return best;
}

} // namespace tarvo::features::favourites
