#pragma once

#include "data/m3u/M3uCatchup.h"
#include "data/m3u/M3uParser.h"
#include "data/repositories/ContentRepository.h"
#include "data/sources/Completion.h"

#include <QHash>
#include <QNetworkAccessManager>

#include <memory>
#include <optional>

namespace tarvo {

// The catalogue of a plain M3U playlist: every entry becomes a live channel, group titles become
// categories, and guides come from the ingested XMLTV guide or else the pooled guide. There are
// no films and no series.
//
// The file is downloaded once and kept in the content cache (as the UTF-8 text it arrived as,
// under fileKeyFor): a later repository of the playlist reads the stored copy, and one older
// than the list lifetime is shown at once and downloaded again in the background. A failed
// download with a stored copy shows the stored copy. One parsed list per playlist and address is
// shared by every repository of the process, and the list the add-playlist check downloaded is
// taken over instead of being downloaded again. The channels carry the playlist's id from the
// start, so the lists made from them (the Live tab's all-channels list) share this one copy
// instead of each stamping a copy of every channel.
class M3uContentRepository : public ContentRepository {
    Q_OBJECT

public:
    static constexpr qint64 kDownloadLimitMs = 30'000;

    // How long the add-playlist check's list waits for its repository.
    static constexpr qint64 kHandOverKeepMs = 180'000;
    static inline const QString kFilePrefix = QStringLiteral("m3u_file:");
    // The key (before scoping) under which the file of `url` is stored: an edited address never
    // reads the file of the one before.
    [[nodiscard]] static QString fileKeyFor(const QString& url);

    // `scope` is "m3u:" + the playlist id.
    M3uContentRepository(db::AppDatabase* database, const QString& m3uUrl, QString scope,
                         qint64 listTtlMs = kDefaultListTtlMs, QObject* parent = nullptr);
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
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<qint64> ttlMs = std::nullopt,
                                             GuideReadOptions options = {}) override;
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
        // Every channel, in list order.
        QList<LiveChannel> channels;
        // The positions in `channels` of each category id's channels (the list keeps one copy of
        // each channel; a category's list is made when asked).
        QHash<QString, QList<qsizetype>> byCategory;
        // The 64 bits of a stream id's hex digits -> the position of its first channel.
        QHash<quint64, qsizetype> firstByStream;
        // The archive of the channels whose entry declares one, by the same key.
        QHash<quint64, M3uCatchup> catchups;
        // Every distinct group title as written (see M3uParser::Catalogue).
        QStringList groupTitles;
    };
    using SharedIndex = std::shared_ptr<const Index>;
    // The index of a downloaded body (pure, runs on any thread); none when the body holds no
    // entries and is not a playlist at all. With a playlist id, every channel carries it.
    [[nodiscard]] static std::optional<Index> indexBody(const QByteArray& body, const QByteArray& contentType,
                                                        const QString& playlistId = {});

    // A body indexed on a worker, with the UTF-8 text it was read from (the body itself when it
    // already was UTF-8); none when it is not a playlist.
    struct Indexed {
        SharedIndex index;
        QByteArray utf8;
    };
    [[nodiscard]] static QCoro::Task<std::optional<Indexed>> indexOnWorker(QByteArray body, QByteArray contentType,
                                                                           QString playlistId = {});
    // The list just downloaded for `url` (by the add-playlist check), for the repository that
    // comes next for that address; dropped after kHandOverKeepMs.
    static void handOver(const QString& url, Indexed list);

    // The address of a past programme of a channel whose entry declares an archive; none when it
    // has none, or the programme is outside it.
    [[nodiscard]] QCoro::Task<std::optional<QString>> catchupAddress(QString streamId, qint64 startS, qint64 endS);

private:
    // The list, once the playlist's stored category ids have been re-keyed from it where they
    // still wait for that (M3uCategoryRekey.h): no caller sees the list before.
    [[nodiscard]] QCoro::Task<SharedIndex> load();
    [[nodiscard]] QCoro::Task<SharedIndex> loadList();
    // Once per repository, with its first list that holds entries (a failure is tried again by the
    // next repository of the playlist).
    [[nodiscard]] QCoro::Task<> rekeyOnce(SharedIndex index);
    [[nodiscard]] QCoro::Task<SharedIndex> obtain();
    [[nodiscard]] QCoro::Task<Indexed> download();
    QCoro::Task<> revalidate();
    void persist(QByteArray utf8);
    void adopt(const SharedIndex& index);
    // The playlist id of the scope ("m3u:" + id), trimmed; "" for another scope.
    [[nodiscard]] QString playlistId() const;
    // The key of this repository's list among the shared ones: its playlist and its address.
    [[nodiscard]] QString sharedKey() const;
    // The first entry of a stream id, in the list loaded if need be.
    struct Entry {
        SharedIndex index;
        LiveChannel channel;
        quint64 key{0};
    };
    // None for an id the list does not hold, and when the list cannot be had: guides and archives
    // never fail (the channel list reports the download failure); `where` names the caller in the log.
    [[nodiscard]] QCoro::Task<std::optional<Entry>> entryOf(QString streamId, QString where);
    [[nodiscard]] QCoro::Task<std::optional<QString>> epgKey(QString streamId);
    // Flags the programmes the channel's archive holds (with the start text catch-up reads).
    [[nodiscard]] QList<EpgProgramme> withArchive(const QString& streamId, QList<EpgProgramme> programmes) const;

    QString m_m3uUrl;
    SharedIndex m_index;
    bool m_revalidating{false};
    std::optional<Signal> m_rekey;
    std::unique_ptr<QNetworkAccessManager> m_http;
};

} // namespace tarvo
