#pragma once

#include "data/models/JsonReaders.h"
#include "data/models/SubtitleSource.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvo {

// A film (video on demand) of a playlist. Immutable; compare films by stream id.
class Movie {
public:
    // Every field in declaration order; only the stream id and the name are required.
    struct Data {
        QString streamId;
        QString name;
        std::optional<QString> poster;
        std::optional<double> rating;
        std::optional<QString> year;
        std::optional<QString> categoryId;
        std::optional<QString> containerExtension;
        std::optional<qint64> added;
        std::optional<qint64> tmdbId;
        std::optional<QString> plot;
        std::optional<QString> genre;
        std::optional<QString> director;
        std::optional<QString> cast;
        std::optional<qint64> durationSecs;
        std::optional<QString> trailer;
        std::optional<QString> backdrop;
        std::optional<QString> streamUrl;
        QList<SubtitleSource> subtitles;
        std::optional<QString> playlistId;
    };

    Movie(QString streamId, QString name);
    explicit Movie(Data data);

    // One entry of the Xtream film list or a cached film map.
    [[nodiscard]] static Movie fromStream(json::JsonValue map);
    // The whole answer of the film-detail action ("info" and "movie_data" maps).
    [[nodiscard]] static Movie fromInfo(json::JsonValue answer);

    [[nodiscard]] const QString& streamId() const { return m_d.streamId; }
    [[nodiscard]] const QString& name() const { return m_d.name; }
    [[nodiscard]] const std::optional<QString>& poster() const { return m_d.poster; }
    [[nodiscard]] const std::optional<double>& rating() const { return m_d.rating; }
    [[nodiscard]] const std::optional<QString>& year() const { return m_d.year; }
    [[nodiscard]] const std::optional<QString>& categoryId() const { return m_d.categoryId; }
    [[nodiscard]] const std::optional<QString>& containerExtension() const { return m_d.containerExtension; }
    [[nodiscard]] const std::optional<qint64>& added() const { return m_d.added; }
    [[nodiscard]] const std::optional<qint64>& tmdbId() const { return m_d.tmdbId; }
    [[nodiscard]] const std::optional<QString>& plot() const { return m_d.plot; }
    [[nodiscard]] const std::optional<QString>& genre() const { return m_d.genre; }
    [[nodiscard]] const std::optional<QString>& director() const { return m_d.director; }
    [[nodiscard]] const std::optional<QString>& cast() const { return m_d.cast; }
    [[nodiscard]] const std::optional<qint64>& durationSecs() const { return m_d.durationSecs; }
    [[nodiscard]] const std::optional<QString>& trailer() const { return m_d.trailer; }
    [[nodiscard]] const std::optional<QString>& backdrop() const { return m_d.backdrop; }
    [[nodiscard]] const std::optional<QString>& streamUrl() const { return m_d.streamUrl; }
    [[nodiscard]] const QList<SubtitleSource>& subtitles() const { return m_d.subtitles; }
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_d.playlistId; }
    [[nodiscard]] const Data& data() const { return m_d; }

    // A blank argument returns the film unchanged; otherwise a copy with that playlist id.
    [[nodiscard]] Movie withPlaylist(const QString& playlistId) const;
    // "Movie(id, name)"
    [[nodiscard]] QString debugText() const;

private:
    Data m_d;
};

} // namespace tarvo
