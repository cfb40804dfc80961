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

    // "m3u:" + the first 16 hex digits of the SHA-1 of the address (memoised for the process).
    [[nodiscard]] static QString streamIdFor(const QString& url);
    // The group title folded to a category id; "ungrouped" when blank.
    [[nodiscard]] static QString categoryIdFor(const std::optional<QString>& groupTitle);
    // Text of a download body by its declared charset; without a usable one, UTF-8 when the
    // bytes are valid UTF-8, else Latin-1.
    [[nodiscard]] static QString decodeBody(const QByteArray& body, const QByteArray& contentType);

private:
    [[nodiscard]] QCoro::Task<QList<ParsedChannel>> load();
    [[nodiscard]] QCoro::Task<QList<ParsedChannel>> download();
    [[nodiscard]] QCoro::Task<> buildIndex();
    [[nodiscard]] QCoro::Task<std::optional<QString>> epgKey(QString streamId);

    QString m_m3uUrl;
    std::optional<QList<ParsedChannel>> m_entries;
    std::optional<Completion<QList<ParsedChannel>>> m_running;
    QHash<QString, QList<LiveChannel>> m_byCategory;
    std::optional<QList<Category>> m_categories;
    bool m_indexed{false};
    std::unique_ptr<QNetworkAccessManager> m_http;
};

} // namespace tarvo
