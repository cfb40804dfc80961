#pragma once

// The snapshot a saved title keeps of itself (favourites, group members), so lists of saved
// items show without the catalogue.

#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <optional>

namespace tarvo {

// Copies an item's snapshot fields into its row's insert form; a null field is written as NULL.
template <typename Companion, typename Item>
void writeSnapshot(Companion& row, const Item& item) {
    row.isAdult = item.isAdult;
    row.title = db::Field<QString>(item.title);
    row.imageUrl = db::Field<QString>(item.imageUrl);
    row.year = db::Field<QString>(item.year);
    row.containerExt = db::Field<QString>(item.containerExt);
    row.categoryId = db::Field<QString>(item.categoryId);
}

// A saved text that is blank counts as none.
inline std::optional<QString> snapshotText(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? text : std::nullopt;
}

// The channel, film or series a saved row (a favourite, a group member) stands for, made from its
// snapshot and stamped with its playlist.
template <typename Row>
LiveChannel snapshotChannel(const Row& row) {
    LiveChannel::Data d;
    d.streamId = row.contentId;
    d.name = row.title.value_or(QString());
    d.icon = snapshotText(row.imageUrl);
    d.categoryId = snapshotText(row.categoryId);
    d.isAdult = row.isAdult;
    d.playlistId = row.playlistId;
    return LiveChannel(std::move(d));
}

template <typename Row>
Movie snapshotMovie(const Row& row) {
    Movie::Data d;
    d.streamId = row.contentId;
    d.name = row.title.value_or(QString());
    d.poster = snapshotText(row.imageUrl);
    d.year = snapshotText(row.year);
    d.categoryId = snapshotText(row.categoryId);
    d.containerExtension = snapshotText(row.containerExt);
    d.playlistId = row.playlistId;
    return Movie(std::move(d));
}

template <typename Row>
Series snapshotSeries(const Row& row) {
    Series::Data d;
    d.seriesId = row.contentId;
    d.name = row.title.value_or(QString());
    d.cover = snapshotText(row.imageUrl);
    d.year = snapshotText(row.year);
    d.categoryId = snapshotText(row.categoryId);
    d.playlistId = row.playlistId;
    return Series(std::move(d));
}

} // namespace tarvo
