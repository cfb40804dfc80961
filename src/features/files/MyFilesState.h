#pragma once

// The My Files page: media access (asked for on a TV only by itself), the recently played files,
// the device's videos and music, and playing one in the program's player. No launcher of the
// desktop build opens it; the page and its cells stand ready for a host with a media library.

#include "core/utils/QueuedOnce.h"
#include "features/files/MediaLibrary.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <map>

namespace tarvo::features::files {

// Pushes the page; completes when it has left.
QCoro::Task<> showMyFiles(QPointer<state::Container> container);

// A row. Roles: "rowKey", "title", "line" (the second line, may be empty), "icon", "thumb" (a
// picture file's address, empty for the icon).
struct FileRow {
    QString rowKey;
    QString title;
    QString line;
    QString icon;
    QString thumb;
    bool operator==(const FileRow&) const = default;
    [[nodiscard]] QString key() const { return rowKey; }
    static std::vector<state::RowRole<FileRow>> roles();
};

class MyFilesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page's presenter")
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool granted READ granted NOTIFY changed)
    Q_PROPERTY(bool requesting READ requesting NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int videoCount READ videoCount NOTIFY changed)
    Q_PROPERTY(int musicCount READ musicCount NOTIFY changed)
    Q_PROPERTY(int recentCount READ recentCount NOTIFY changed)
    // The first 6 recent files, the videos and the music.
    Q_PROPERTY(QAbstractListModel* recent READ recent CONSTANT)
    Q_PROPERTY(QAbstractListModel* videos READ videos CONSTANT)
    Q_PROPERTY(QAbstractListModel* music READ music CONSTANT)
public:
    static constexpr int kRecentShown = 6;

    explicit MyFilesState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] bool granted() const { return m_granted; }
    [[nodiscard]] bool requesting() const { return m_requesting; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] int videoCount() const { return int(m_videoItems.size()); }
    [[nodiscard]] int musicCount() const { return int(m_musicItems.size()); }
    [[nodiscard]] int recentCount() const { return m_recent.rowCount(); }
    [[nodiscard]] QAbstractListModel* recent() { return &m_recent; }
    [[nodiscard]] QAbstractListModel* videos() { return &m_videos; }
    [[nodiscard]] QAbstractListModel* music() { return &m_music; }

    Q_INVOKABLE void requestPermission();
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void playVideo(int index);
    Q_INVOKABLE void playMusic(int index);
    Q_INVOKABLE void playRecent(int index);
    Q_INVOKABLE void openRecordings();
    // The dialog's yes: the recent list is emptied and the settings page opened.
    Q_INVOKABLE void removeAccess();
    Q_INVOKABLE void openSettings();
    // The application came back to the foreground.
    Q_INVOKABLE void resumed();

Q_SIGNALS:
    void changed();
    void message(const QString& text);

private:
    QCoro::Task<> init();
    QCoro::Task<> askPermission();
    QCoro::Task<> loadLibrary();
    QCoro::Task<> play(MediaItem item);
    // The host's pictures of the listed items that have an id, one ask per item.
    QCoro::Task<> loadThumbnails();
    void refreshRecent();
    [[nodiscard]] std::shared_ptr<MediaLibraryService> service() const;

    QPointer<state::Container> m_container;
    bool m_checking{true};
    bool m_granted{false};
    bool m_requesting{false};
    bool m_loading{false};
    QList<MediaItem> m_videoItems;
    QList<MediaItem> m_musicItems;
    std::map<QString, QString> m_thumbs; // by path
    int m_libraryGeneration{0};
    state::RowListModel<FileRow> m_recent;
    state::RowListModel<FileRow> m_videos;
    state::RowListModel<FileRow> m_music;
    QueuedOnce m_recentLater{this, [this] { refreshRecent(); }};
};

} // namespace tarvo::features::files
