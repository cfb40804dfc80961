#pragma once

// The public radio directory (radio-browser's JSON interface on one mirror): the most clicked
// stations and the stations of one tag, each list fetched once per run and held in its cell.

#include "state/cells/Cell.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::features::audio {

// Names the directory's mirror at run time (a local stand-in in tests); unset, the public one.
inline constexpr const char* kRadioUrlVariable = "TARVO_RADIO_URL";
[[nodiscard]] QString radioBaseUrl();

// The key of the most clicked stations; any other key is a tag.
inline const QString kTopStationsKey = QStringLiteral("__top__");

struct RadioStation {
    QString name;
    QString url; // http or https only
    QString favicon;
    QString country;
    QString codec;
    int bitrate{0}; // kbps
    // "128 kbps · MP3 · Germany", leaving out what is unknown.
    [[nodiscard]] QString meta() const;
    // None for an entry that is not an object, has a member of the wrong kind, or lacks a name or
    // a playable address.
    [[nodiscard]] static std::optional<RadioStation> tryParse(const QJsonValue& value);
    bool operator==(const RadioStation&) const = default;
};

// The stations of one answer in its order: unreadable entries left out, one per address.
[[nodiscard]] QList<RadioStation> readStations(const QJsonArray& answer);
// The path of a list: "/json/stations/topclick/80" or the tag's most clicked working stations.
[[nodiscard]] QString radioListPath(const QString& key);

// One list per key; a failure (no answer, a status other than 200, a body that is not a list) is
// the cell's error, which the Radio screen shows with a retry.
extern const state::Family<QString, state::FutureProvider<QList<RadioStation>>> radioStationsProvider;

} // namespace tarvo::features::audio
