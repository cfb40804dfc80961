#pragma once

#include "data/models/JsonReaders.h"
#include "data/models/SubtitleSource.h"

#include <QList>
#include <QMap>
#include <QString>

#include <string_view>

#include <optional>

namespace tarvo {

// One episode of a series. Immutable; compare episodes by id.
class Episode {
public:
    struct Data {
        QString id;
        std::optional<qint64> episodeNum;
        qint64 season{0};
        std::optional<QString> title;
        std::optional<QString> containerExtension;
        std::optional<qint64> durationSecs;
        std::optional<qint64> bitrate;
        std::optional<QString> plot;
        std::optional<QString> stillImage;
        std::optional<qint64> added;
        QList<SubtitleSource> subtitles;
        // A direct address of its own (built-in catalogues); provider episodes have none and
        // play from an address built out of the playlist's login.
        std::optional<QString> streamUrl;
    };

    Episode(QString id, qint64 season);
    explicit Episode(Data data);

    // One episode map of a series-detail answer; `season` applies when the entry names none.
    [[nodiscard]] static Episode fromJson(json::JsonValue entry, qint64 season);

    [[nodiscard]] const QString& id() const { return m_d.id; }
    [[nodiscard]] const std::optional<qint64>& episodeNum() const { return m_d.episodeNum; }
    [[nodiscard]] qint64 season() const { return m_d.season; }
    [[nodiscard]] const std::optional<QString>& title() const { return m_d.title; }
    [[nodiscard]] const std::optional<QString>& containerExtension() const { return m_d.containerExtension; }
    [[nodiscard]] const std::optional<qint64>& durationSecs() const { return m_d.durationSecs; }
    [[nodiscard]] const std::optional<qint64>& bitrate() const { return m_d.bitrate; }
    [[nodiscard]] const std::optional<QString>& plot() const { return m_d.plot; }
    [[nodiscard]] const std::optional<QString>& stillImage() const { return m_d.stillImage; }
    [[nodiscard]] const std::optional<qint64>& added() const { return m_d.added; }
    [[nodiscard]] const QList<SubtitleSource>& subtitles() const { return m_d.subtitles; }
    [[nodiscard]] const std::optional<QString>& streamUrl() const { return m_d.streamUrl; }
    [[nodiscard]] const Data& data() const { return m_d; }
    // "Episode(id, title)"
    [[nodiscard]] QString debugText() const;

private:
    Data m_d;
};

// A series of a playlist with, after a detail read, its episodes by season. Immutable.
class Series {
public:
    using Seasons = QMap<qint64, QList<Episode>>;

    struct Data {
        QString seriesId;
        QString name;
        std::optional<QString> cover;
        std::optional<QString> plot;
        std::optional<double> rating;
        std::optional<QString> genre;
        std::optional<QString> year;
        std::optional<QString> categoryId;
        std::optional<qint64> tmdbId;
        std::optional<QString> backdrop;
        std::optional<QString> trailer;
        std::optional<QString> director;
        std::optional<QString> cast;
        std::optional<qint64> lastModified;
        Seasons episodes;
        std::optional<QString> playlistId;
    };

    Series(QString seriesId, QString name);
    explicit Series(Data data);

    // One entry of the Xtream series list or a cached series map.
    [[nodiscard]] static Series fromJson(json::JsonValue map);
    // The whole series-detail answer; `seriesId` is used when the answer names none.
    [[nodiscard]] static Series fromInfo(json::JsonValue answer, const QString& seriesId);
    // The season of a key of the answer's "episodes" map ("1", "01"): the tolerant integer rules;
    // an unreadable key files its episodes under season 0.
    [[nodiscard]] static qint64 seasonOfKey(std::string_view key);

    [[nodiscard]] const QString& seriesId() const { return m_d.seriesId; }
    [[nodiscard]] const QString& name() const { return m_d.name; }
    [[nodiscard]] const std::optional<QString>& cover() const { return m_d.cover; }
    [[nodiscard]] const std::optional<QString>& plot() const { return m_d.plot; }
    [[nodiscard]] const std::optional<double>& rating() const { return m_d.rating; }
    [[nodiscard]] const std::optional<QString>& genre() const { return m_d.genre; }
    [[nodiscard]] const std::optional<QString>& year() const { return m_d.year; }
    [[nodiscard]] const std::optional<QString>& categoryId() const { return m_d.categoryId; }
    [[nodiscard]] const std::optional<qint64>& tmdbId() const { return m_d.tmdbId; }
    [[nodiscard]] const std::optional<QString>& backdrop() const { return m_d.backdrop; }
    [[nodiscard]] const std::optional<QString>& trailer() const { return m_d.trailer; }
    [[nodiscard]] const std::optional<QString>& director() const { return m_d.director; }
    [[nodiscard]] const std::optional<QString>& cast() const { return m_d.cast; }
    [[nodiscard]] const std::optional<qint64>& lastModified() const { return m_d.lastModified; }
    [[nodiscard]] const Seasons& episodes() const { return m_d.episodes; }
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_d.playlistId; }
    [[nodiscard]] const Data& data() const { return m_d; }

    // The season numbers, ascending.
    [[nodiscard]] QList<qint64> seasons() const;
    // A blank argument returns the series unchanged; otherwise a copy with that playlist id.
    [[nodiscard]] Series withPlaylist(const QString& playlistId) const;
    // A copy with the category replaced when the argument is present, kept when absent.
    [[nodiscard]] Series copyWithCategory(const std::optional<QString>& categoryId) const;
    // "Series(id, name)"
    [[nodiscard]] QString debugText() const;

private:
    Data m_d;
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::Episode, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tarvo::Series, Q_RELOCATABLE_TYPE);
