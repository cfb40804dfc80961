#pragma once

// The device's own videos and music: the host's media channel ("tarvotv/media") behind a service
// that never fails (a missing or failing host reads as no access and empty lists), and the
// recently played local files kept in the preferences.

#include "state/cells/Cell.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::features::files {

inline constexpr const char* kRecentFilesKey = "local_files_recent_v1";

// "500 B", "1.5 KB", "1.0 GB" (TB at most); none below 1 byte.
[[nodiscard]] std::optional<QString> prettySize(std::optional<qint64> bytes);
// "m:ss" under an hour, else "h:mm:ss"; none below 1 ms.
[[nodiscard]] std::optional<QString> prettyDuration(qint64 ms);

struct MediaItem {
    qint64 id{0};
    QString path;
    QString name;
    qint64 size{0};
    qint64 durationMs{0};
    bool video{true};
    // One map of the channel's answer; a value of the wrong kind throws.
    [[nodiscard]] static MediaItem fromMap(const QVariantMap& map, bool video);
    bool operator==(const MediaItem&) const = default;
};

struct LocalFile {
    QString path;
    QString name;
    std::optional<qint64> size;
    qint64 played{0};
    [[nodiscard]] static QString encodeList(const QList<LocalFile>& list);
    // Empty for a missing, unreadable or wrongly shaped text; entries without a path dropped.
    [[nodiscard]] static QList<LocalFile> decodeList(const QString& text);
    bool operator==(const LocalFile&) const = default;
};

// The host's side of the media library. A method the host does not answer gives a null value;
// a failure throws.
class MediaChannel {
public:
    virtual ~MediaChannel() = default;
    virtual QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) = 0;
};

// The desktop's stand-in for the host: access is always granted, the videos and music are the
// files under the user's Videos and Music folders (read on a worker), and there are no thumbnails
// nor a settings page of its own.
class DesktopMediaChannel : public MediaChannel {
public:
    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override;
};

class MediaLibraryService {
public:
    explicit MediaLibraryService(std::shared_ptr<MediaChannel> channel) : m_channel(std::move(channel)) {}
    QCoro::Task<bool> hasPermission();
    QCoro::Task<bool> ensurePermission();
    QCoro::Task<QList<MediaItem>> listVideos();
    QCoro::Task<QList<MediaItem>> listAudio();
    QCoro::Task<std::optional<QString>> thumbnail(qint64 id, bool video);
    QCoro::Task<> openSettings();

private:
    QCoro::Task<QList<MediaItem>> list(QString method, bool video);
    QCoro::Task<bool> flag(QString method);

    std::shared_ptr<MediaChannel> m_channel;
};

extern const state::Provider<std::shared_ptr<MediaChannel>> mediaChannelProvider;
extern const state::Provider<std::shared_ptr<MediaLibraryService>> mediaLibraryServiceProvider;

// The recently played local files, newest first, at most 30, one per path.
class LocalFilesNotifier : public state::Notifier {
    Q_OBJECT
public:
    static constexpr int kLimit = 30;

    LocalFilesNotifier();

    [[nodiscard]] const QList<LocalFile>& files() const { return m_files; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    void recordOpened(const LocalFile& file);
    void remove(const QString& path);
    void clearAll();
    // Drops entries whose file is gone; nothing before the stored list has loaded.
    void pruneMissing();

private:
    void load();
    void persist();
    void replace(QList<LocalFile> files);

    QList<LocalFile> m_files;
    bool m_loaded{false};
};

extern const state::NotifierProvider<LocalFilesNotifier> localFilesProvider;

} // namespace tarvo::features::files
