#pragma once

// The stored JSON forms of catalogue items in the content cache. Each form is read back by the
// model's own tolerant reader, so what is written here must keep the provider's key names.

#include "data/models/Category.h"
#include "data/models/EpgProgramme.h"
#include "data/models/JsonReaders.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <QJsonObject>

namespace tarvo::forms {

[[nodiscard]] QJsonObject channelJson(const LiveChannel& channel);
[[nodiscard]] QJsonObject filmEntryJson(const Movie& film);
[[nodiscard]] QJsonObject seriesEntryJson(const Series& series);
[[nodiscard]] QJsonObject seriesDetailJson(const Series& series);
[[nodiscard]] QJsonObject filmDetailJson(const Movie& film);
[[nodiscard]] QJsonObject programmeJson(const EpgProgramme& programme);
// Reads a stored programme back; absent times count as the epoch start.
[[nodiscard]] EpgProgramme programmeFromJson(json::JsonValue map);

} // namespace tarvo::forms
