/*
 * Drives the page of the device's videos, music and recently opened files. Construction fills the
 * recent rows and starts init, which checks access, loads both media lists and then fetches
 * thumbnails one at a time. Playing a file records it in the shared recent list before the player
 * opens. The page can close while a coroutine waits, so those that use members afterwards check a
 * QPointer to the object first.
 */
#include "features/files/MyFilesState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/playback/OpenPlayer.h"
#include "widgets/navigation/PagePush.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarvo::features::files {

namespace {

// Rows keep the order of the items, so a row's index can be used to play it. The key joins prefix,
// index and path, as in "v0:/a.mp4", which keeps keys distinct even if a path comes twice. Unknown
// duration or size is left out of the line, along with its separator.
std::vector<FileRow> rowsOf(const QList<MediaItem>& items, const QString& prefix,
                            const std::map<QString, QString>& thumbs) {
    std::vector<FileRow> rows;
    for (int i = 0; i < items.size(); ++i) {
        const MediaItem& item = items.at(i);
        QStringList parts;
        if (auto d = prettyDuration(item.durationMs)) parts << *d;
        if (auto s = prettySize(item.size)) parts << *s;
        const auto thumb = thumbs.find(item.path);
        rows.push_back({prefix + QString::number(i) + u':' + item.path, item.name, parts.join(u" · "_s),
                        item.video ? u"play_arrow"_s : u"music_note"_s,
                        thumb == thumbs.end() ? QString() : QUrl::fromLocalFile(thumb->second).toString()});
    }
    return rows;
}

} // namespace

QCoro::Task<> showMyFiles(QPointer<state::Container> container) {
    if (!container) co_return;
    auto* page = new MyFilesState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Files"_s,
                                     u"MyFilesScreen"_s,
                                     u"qrc:/files/MyFilesScreen.qml"_s,
                                     {{u"files"_s, QVariant::fromValue(page)}}},
                                    u"FILES"_s, page);
    co_await std::move(showing);
}

std::vector<state::RowRole<FileRow>> FileRow::roles() {
    return {{"rowKey", &FileRow::rowKey},
            {"title", &FileRow::title},
            {"line", &FileRow::line},
            {"icon", &FileRow::icon},
            {"thumb", &FileRow::thumb}};
}

MyFilesState::MyFilesState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container) {
        auto& recent = m_container->cell(localFilesProvider);
        connect(&recent, &state::CellBase::changed, this, [this] { m_recentLater.request(); });
        // Gone files leave the list once per opening, after the page is up.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_container) m_container->read(localFilesProvider).pruneMissing();
            },
            Qt::QueuedConnection);
    }
    refreshRecent();
    runDetached(init(), u"my files"_s);
}

// Null once the container has gone, so callers must check the result.
std::shared_ptr<MediaLibraryService> MyFilesState::service() const {
    return m_container ? m_container->read(mediaLibraryServiceProvider) : nullptr;
}

QCoro::Task<> MyFilesState::init() {
    QPointer<MyFilesState> self(this);
    auto library = service();
    if (!library) co_return;
    QCoro::Task<bool> asking = library->hasPermission();
    const bool granted = co_await std::move(asking);
    if (!self) co_return;
    m_granted = granted;
    m_checking = false;
    Q_EMIT changed();
    // The desktop never asks by itself (that is a TV's way); its stand-in grants access anyway.
    if (m_granted) {
        QCoro::Task<> loading = loadLibrary();
        co_await std::move(loading);
    }
}

void MyFilesState::requestPermission() {
    if (m_requesting) return;
    runDetached(askPermission(), u"my files access"_s);
}

QCoro::Task<> MyFilesState::askPermission() {
    QPointer<MyFilesState> self(this);
    auto library = service();
    // Checked again here because the flag is set only inside this coroutine; a second request
    // while the first is waiting ends without asking.
    if (!library || m_requesting) co_return;
    m_requesting = true;
    Q_EMIT changed();
    QCoro::Task<bool> asking = library->ensurePermission();
    const bool granted = co_await std::move(asking);
    if (!self) co_return;
    m_requesting = false;
    m_granted = granted;
    Q_EMIT changed();
    if (granted) {
        QCoro::Task<> loading = loadLibrary();
        co_await std::move(loading);
    }
}

QCoro::Task<> MyFilesState::loadLibrary() {
    QPointer<MyFilesState> self(this);
    // This local pointer keeps the service alive while its coroutines are waiting.
    auto library = service();
    if (!library) co_return;
    m_loading = true;
    Q_EMIT changed();
    // A QCoro task starts running when it is called, so both listings are under way before the
    // first await.
    QCoro::Task<QList<MediaItem>> videos = library->listVideos();
    QCoro::Task<QList<MediaItem>> audio = library->listAudio();
    const QList<MediaItem> videoItems = co_await std::move(videos);
    const QList<MediaItem> audioItems = co_await std::move(audio);
    // Results are held in locals until this check, so no member is touched if the page closed
    // during either wait.
    if (!self) co_return;
    m_videoItems = videoItems;
    m_musicItems = audioItems;
    m_videos.setRows(rowsOf(m_videoItems, u"v"_s, m_thumbs));
    m_music.setRows(rowsOf(m_musicItems, u"m"_s, m_thumbs));
    // Cleared before the thumbnails are fetched, so a rescan is possible while pictures are still
    // coming in.
    m_loading = false;
    Q_EMIT changed();
    QCoro::Task<> pictures = loadThumbnails();
    co_await std::move(pictures);
}

QCoro::Task<> MyFilesState::loadThumbnails() {
    QPointer<MyFilesState> self(this);
    // Marks this pass as the current one. If a pass with number 1 is waiting when a rescan raises
    // the counter to 2, it finds 1 != 2 on resuming and stops.
    const int generation = ++m_libraryGeneration;
    // A copy, because a rescan can replace both member lists during the waits below.
    const QList<MediaItem> items = m_videoItems + m_musicItems;
    for (const MediaItem& item : items) {
        // Items without an id have no picture to ask for. Pictures found by an earlier pass are
        // kept by path and not fetched again.
        if (item.id < 1 || m_thumbs.count(item.path)) continue;
        auto library = service();
        if (!library) co_return;
        QCoro::Task<std::optional<QString>> asking = library->thumbnail(item.id, item.video);
        const std::optional<QString> path = co_await std::move(asking);
        // A rescan meanwhile starts its own pass.
        if (!self || generation != m_libraryGeneration) co_return;
        // The miss is not remembered, so a later pass asks for this item again.
        if (!path || path->isEmpty()) continue;
        m_thumbs[item.path] = *path;
        m_videos.setRows(rowsOf(m_videoItems, u"v"_s, m_thumbs));
        m_music.setRows(rowsOf(m_musicItems, u"m"_s, m_thumbs));
    }
}

// Shows the first kRecentShown entries in list order, which lets playRecent use a row's index on
// the full list. The path serves as the key, since the list holds one entry per path.
void MyFilesState::refreshRecent() {
    if (!m_container) return;
    const auto& files = m_container->read(localFilesProvider).files();
    std::vector<FileRow> rows;
    for (int i = 0; i < std::min(int(files.size()), kRecentShown); ++i) {
        const LocalFile& f = files.at(i);
        rows.push_back({f.path, f.name, prettySize(f.size).value_or(QString()), u"history"_s, QString()});
    }
    m_recent.setRows(std::move(rows));
    Q_EMIT changed();
}

void MyFilesState::rescan() {
    // Skipped while a load is running, so two loads do not overwrite each other's lists.
    if (m_granted && !m_loading) runDetached(loadLibrary(), u"my files rescan"_s);
}

void MyFilesState::playVideo(int index) {
    if (index >= 0 && index < m_videoItems.size()) runDetached(play(m_videoItems.at(index)), u"my files play"_s);
}

void MyFilesState::playMusic(int index) {
    if (index >= 0 && index < m_musicItems.size()) runDetached(play(m_musicItems.at(index)), u"my files play"_s);
}

void MyFilesState::playRecent(int index) {
    if (!m_container) return;
    auto& recent = m_container->read(localFilesProvider);
    if (index < 0 || index >= recent.files().size()) return;
    // Copied, because removing or recording a file replaces the list this entry lives in.
    const LocalFile f = recent.files().at(index);
    if (QFileInfo::exists(f.path)) {
        // A recent entry holds no id or duration, so both are passed as 0, and play then sends no
        // duration to the player. An unknown size also becomes 0, which still shows as blank.
        runDetached(play({0, f.path, f.name, f.size.value_or(0), 0, true}), u"my files play"_s);
        return;
    }
    // A file that has gone is dropped from the list and reported instead of played.
    recent.remove(f.path);
    Q_EMIT message(i18n::trKey(u"file_unavailable"_s));
}

QCoro::Task<> MyFilesState::play(MediaItem item) {
    QPointer<MyFilesState> self(this);
    if (!m_container) co_return;
    m_container->read(localFilesProvider).recordOpened({item.path, item.name, item.size, Clock::instance().nowMs()});
    // Recording signals listeners at once, and they may close the page or end the container, so
    // both are checked again.
    if (!self || !m_container) co_return;
    playback::Playable request(
        {.url = item.path,
         .title = item.name,
         .kind = playback::PlayKind::Vod,
         .durationSeconds = item.durationMs >= 1 ? std::optional<qint64>(item.durationMs / 1000) : std::nullopt});
    QCoro::Task<> opening = state::openPlayer(this, *m_container, std::move(request));
    co_await std::move(opening);
}

void MyFilesState::openRecordings() {
    if (!m_container) return;
    const auto& pages = m_container->read(state::favouritesPagesProvider);
    // The callback may be unset, in which case nothing opens.
    if (pages.openRecordings) pages.openRecordings();
}

void MyFilesState::removeAccess() {
    if (!m_container) return;
    m_container->read(localFilesProvider).clearAll();
    openSettings();
}

void MyFilesState::openSettings() {
    if (auto library = service()) runDetached(library->openSettings(), u"my files settings"_s);
}

// Checks access again when it was not granted before, so a grant made outside the page is noticed
// and the lists load.
void MyFilesState::resumed() {
    if (!m_granted) runDetached(init(), u"my files"_s);
}

} // namespace tarvo::features::files
