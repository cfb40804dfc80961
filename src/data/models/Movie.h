#pragma once

#include "data/models/JsonReaders.h"
#include "data/models/SubtitleSource.h"

#include <QList>
#include <QString>

#include <memory>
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

    [[nodiscard]] const QString& streamId() const { return m_streamId; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const std::optional<QString>& poster() const { return m_poster; }
    [[nodiscard]] const std::optional<double>& rating() const { return m_rating; }
    [[nodiscard]] const std::optional<QString>& year() const { return m_year; }
    [[nodiscard]] const std::optional<QString>& categoryId() const { return m_categoryId; }
    [[nodiscard]] const std::optional<QString>& containerExtension() const { return m_containerExtension; }
    [[nodiscard]] const std::optional<qint64>& added() const { return m_added; }
    [[nodiscard]] const std::optional<qint64>& tmdbId() const { return m_tmdbId; }
    [[nodiscard]] const std::optional<QString>& plot() const { return details().plot; }
    [[nodiscard]] const std::optional<QString>& genre() const { return details().genre; }
    [[nodiscard]] const std::optional<QString>& director() const { return details().director; }
    [[nodiscard]] const std::optional<QString>& cast() const { return details().cast; }
    [[nodiscard]] const std::optional<qint64>& durationSecs() const { return details().durationSecs; }
    [[nodiscard]] const std::optional<QString>& trailer() const { return m_trailer; }
    [[nodiscard]] const std::optional<QString>& backdrop() const { return details().backdrop; }
    [[nodiscard]] const std::optional<QString>& streamUrl() const { return m_streamUrl; }
    [[nodiscard]] const QList<SubtitleSource>& subtitles() const { return details().subtitles; }
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_playlistId; }
    // Every field, as given to the constructor.
    [[nodiscard]] Data data() const;

    // A blank argument returns the film unchanged; otherwise a copy with that playlist id.
    [[nodiscard]] Movie withPlaylist(const QString& playlistId) const;
    // "Movie(id, name)"
    [[nodiscard]] QString debugText() const;

private:
    // Fields only a detail answer fills; list entries (tens of thousands at a time) share one
    // empty block instead of carrying them inline.
    struct Details {
        std::optional<QString> plot;
        std::optional<QString> genre;
        std::optional<QString> director;
        std::optional<QString> cast;
        std::optional<qint64> durationSecs;
        std::optional<QString> backdrop;
        QList<SubtitleSource> subtitles;
    };
    [[nodiscard]] const Details& details() const;

    QString m_streamId;
    QString m_name;
    std::optional<QString> m_poster;
    std::optional<double> m_rating;
    std::optional<QString> m_year;
    std::optional<QString> m_categoryId;
    std::optional<QString> m_containerExtension;
    std::optional<qint64> m_added;
    std::optional<qint64> m_tmdbId;
    std::optional<QString> m_trailer;
    std::optional<QString> m_streamUrl;
    std::optional<QString> m_playlistId;
    std::shared_ptr<const Details> m_details; // null: all absent
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::Movie, Q_RELOCATABLE_TYPE);
