#pragma once

#include "data/m3u/M3uParser.h"
#include "data/repositories/ContentRepository.h"
#include "data/sources/Completion.h"

#include <QHash>
#include <QNetworkAccessManager>

#include <memory>
#include <optional>

namespace tarvo {

// The catalogue of a plain M3U playlist: the file is downloaded once per repository, every
// entry becomes a live channel, group titles become categories, and guides come from the
// ingested XMLTV guide or else the pooled guide. There are no films and no series.
class M3uContentRepository : public ContentRepository {
    Q_OBJECT

public:
    static constexpr qint64 kDownloadLimitMs = 30'000;

    // `scope` is "m3u:" + the playlist id.
    M3uContentRepository(db::AppDatabase* database, const QString& m3uUrl, QString scope, QObject* parent = nullptr);
    ~M3uContentRepository() override;

    [[nodiscard]] const QString& m3uUrl() const { return m_m3uUrl; }

    QCoro::Task<QList<Category>> liveCategories() override;
    QCoro::Task<QList<Category>> vodCategories() override;
    QCoro::Task<QList<Category>> seriesCategories() override;
    QCoro::Task<QList<LiveChannel>> liveStreams(ListOptions options = {}) override;
    QCoro::Task<QList<Movie>> vodStreams(ListOptions options = {}) override;
    QCoro::Task<QList<Series>> series(ListOptions options = {}) override;
    QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user) override;
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user) override;
    QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) override;
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<qint64> ttlMs = std::nullopt) override;
    QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) override;

    // "m3u:" + the first 16 hex digits of the SHA-1 of the address (see m3uStreamId).
    [[nodiscard]] static QString streamIdFor(const QString& url);
    // The group title folded to a category id; "ungrouped" when blank (see m3uCategoryId).
    [[nodiscard]] static QString categoryIdFor(const std::optional<QString>& groupTitle);
    // A download body as UTF-8 bytes: converted from its declared charset when it names one
    // other than UTF-8; without a usable one, kept when the bytes are valid UTF-8, else read
    // as Latin-1. Valid UTF-8 is returned without copying.
    [[nodiscard]] static QByteArray utf8Body(const QByteArray& body, const QByteArray& contentType);
    // The same as text.
    [[nodiscard]] static QString decodeBody(const QByteArray& body, const QByteArray& contentType);

    // Everything the catalogue answers, built once per download on a worker thread.
    struct Index {
        QList<Category> categories;
        // The channels of each category id; every channel under the empty id.
        QHash<QString, QList<LiveChannel>> byCategory;
        // The 64 bits of a stream id's hex digits -> the position of its first channel.
        QHash<quint64, qsizetype> firstByStream;
    };
    // The index of a downloaded body (pure, runs on any thread); none when the body holds no
    // entries and is not a playlist at all.
    [[nodiscard]] static std::optional<Index> indexBody(const QByteArray& body, const QByteArray& contentType);

private:
    using SharedIndex = std::shared_ptr<const Index>;

    [[nodiscard]] QCoro::Task<SharedIndex> load();
    [[nodiscard]] QCoro::Task<SharedIndex> download();
    [[nodiscard]] QCoro::Task<std::optional<QString>> epgKey(QString streamId);

    QString m_m3uUrl;
    SharedIndex m_index;
    std::optional<Completion<SharedIndex>> m_running;
    std::unique_ptr<QNetworkAccessManager> m_http;
};

} // namespace tarvo
