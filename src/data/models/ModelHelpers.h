#pragma once

// Readers shared by several catalogue types; kept apart from the public tolerant readers
// because only the model uses them.

#include "data/models/JsonReaders.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace tarvo::model {

// Provider guides sometimes send titles and descriptions Base64-encoded. Decodes only when the
// text looks like Base64 and decodes to clean text, so ordinary words ("News") stay as sent.
[[nodiscard]] std::optional<QString> maybeBase64(const std::optional<QString>& text);

// Epoch seconds greater than 0 as a UTC time.
[[nodiscard]] std::optional<QDateTime> timestampValue(json::JsonValue value);

// A provider date-time text ("2024-05-01 20:30:00", ISO 8601 with or without a zone). A time
// without a zone is taken as UTC; one with an offset keeps it. The result is in UTC.
[[nodiscard]] std::optional<QDateTime> parseDateString(const std::optional<QString>& text);

// The year of a film or series map: "year", else the first four digits of a release date
// (keys tried in the given order), else a "(1995)" in the name.
[[nodiscard]] std::optional<QString> yearOf(json::JsonValue map, std::initializer_list<std::string_view> releaseKeys);

// A map value, or an absent value standing for the empty map when it is not a map.
[[nodiscard]] json::JsonValue mapOrEmpty(json::JsonValue value);

// The first value when present, else the second (a field that providers send under two keys).
template <class T>
[[nodiscard]] std::optional<T> orElse(std::optional<T> first, std::optional<T> second) {
    return first ? std::move(first) : std::move(second);
}

} // namespace tarvo::model
