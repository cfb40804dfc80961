/*
 * Turns the media channel's loosely typed answers into items, formats sizes and durations, and
 * keeps the list of recently opened files. The service catches what a channel call throws, logs it
 * and answers with false, an empty list or no value. The recent list is changed by building a new
 * one and handing it to replace, which writes to the preferences only after load has merged the
 * stored entries in.
 */
#include "features/files/MediaLibrary.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::features::files {

namespace {

// Looks at the stored type only, so the text "12" is not a number here although QVariant could
// convert it.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// A missing or null entry reads as 0, while a value of another type throws. The value passes
// through double: 12.9 becomes 12, and whole numbers are exact up to 2^53.
qint64 numberOf(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd() || !it->isValid() || it->isNull()) return 0;
    if (!isNumber(*it)) throw std::runtime_error("media item: " + key.toStdString() + " is not a number");
    return qint64(it->toDouble());
}

// The flag tells a missing or null entry from an empty text, as both return an empty string. A
// value that is not a string throws.
QString textOf(const QVariantMap& map, const QString& key, bool& present) {
    const auto it = map.constFind(key);
    present = it != map.constEnd() && it->isValid() && !it->isNull();
    if (!present) return {};
    if (it->typeId() != QMetaType::QString)
        throw std::runtime_error("media item: " + key.toStdString() + " is not text");
    return it->toString();
}

// A path without a slash is returned whole; "/a/b.mp4" gives "b.mp4".
QString basenameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// Media files under one folder of the user's, as the channel's maps.
QVariantList scanFolder(const QString& folder, const QStringList& patterns) {
    QVariantList out;
    if (folder.isEmpty()) return out;
    QDirIterator it(folder, patterns, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    // The walk ends at 5000 files, which bounds both the time and the size of the answer. Nothing
    // is sorted, so which files fall within the limit depends on the directory order.
    while (it.hasNext() && out.size() < 5000) {
        const QFileInfo info(it.next());
        // The id of 0 marks a file without a thumbnail to ask for, since thumbnail turns away ids
        // below 1. No duration is given, so fromMap reads it as 0.
        out.append(QVariantMap{{u"id"_s, 0},
                               {u"path"_s, info.absoluteFilePath()},
                               {u"name"_s, info.fileName()},
                               {u"size"_s, info.size()}});
    }
    return out;
}

} // namespace

std::optional<QString> prettySize(std::optional<qint64> bytes) {
    if (!bytes || *bytes < 1) return std::nullopt;
    static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(*bytes);
    int divisions = 0;
    // The limit of 4 keeps the index inside the units table, so 2048 TB stays "2048.0 TB".
    // Rounding comes after the loop: 1048575 bytes is divided once to 1023.999 and shows as
    // "1024.0 KB".
    while (value >= 1024 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    const QString number = divisions == 0 ? QString::number(*bytes) : QString::number(value, 'f', 1);
    return number + u' ' + QString::fromLatin1(units[divisions]);
}

// Parts of a second are cut off, so 999 ms gives "0:00". For 3725000 ms there are 3725 seconds: h
// is 1, m is 62 % 60 = 2 and s is 5, giving "1:02:05".
std::optional<QString> prettyDuration(qint64 ms) {
    if (ms < 1) return std::nullopt;
    const qint64 seconds = ms / 1000;
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    const QString ss = QString::number(s).rightJustified(2, u'0');
    if (h == 0) return QString::number(m) + u':' + ss;
    return QString::number(h) + u':' + QString::number(m).rightJustified(2, u'0') + u':' + ss;
}

// Throws through numberOf and textOf when a field has the wrong type. A missing path is left empty
// for the caller to drop, and a missing or empty name falls back to the last part of the path.
MediaItem MediaItem::fromMap(const QVariantMap& map, bool video) {
    MediaItem item;
    item.video = video;
    item.id = numberOf(map, u"id"_s);
    bool present = false;
    item.path = textOf(map, u"path"_s, present);
    const QString name = textOf(map, u"name"_s, present);
    item.name = name.isEmpty() ? basenameOf(item.path) : name;
    item.size = numberOf(map, u"size"_s);
    item.durationMs = numberOf(map, u"duration"_s);
    return item;
}

QString LocalFile::encodeList(const QList<LocalFile>& list) {
    QJsonArray array;
    for (const auto& f : list) {
        QJsonObject o{{u"path"_s, f.path}, {u"name"_s, f.name}, {u"played"_s, double(f.played)}};
        // An unknown size is left out rather than written as 0, so decodeList gives back an empty
        // optional.
        if (f.size) o.insert(u"size"_s, double(*f.size));
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<LocalFile> LocalFile::decodeList(const QString& text) {
    if (text.isEmpty()) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) return {};
    QList<LocalFile> out;
    // Accepts a number only if it survives the trip through qint64: 1.5 becomes 1 and is refused,
    // 3.0 is accepted.
    const auto isInteger = [](const QJsonValue& v) {
        return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
    };
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        const QJsonValue path = o.value(u"path"_s);
        const QJsonValue name = o.value(u"name"_s);
        // A path or name of the wrong type discards the whole list, whereas an element that is not
        // an object is merely skipped. A missing path or name passes and reads as empty.
        if ((!path.isUndefined() && !path.isString()) || (!name.isUndefined() && !name.isString())) return {};
        LocalFile f{path.toString(), name.toString(), std::nullopt, 0};
        // A size that is not a whole number stays unknown and such a played time stays 0; the
        // entry itself is kept.
        if (isInteger(o.value(u"size"_s))) f.size = qint64(o.value(u"size"_s).toDouble());
        if (isInteger(o.value(u"played"_s))) f.played = qint64(o.value(u"played"_s).toDouble());
        if (!f.path.isEmpty()) out.append(f);
    }
    return out;
}

// Methods not handled here, such as thumbnail and openAppSettings, end in a null value, which the
// service reads as no answer.
QCoro::Task<QVariant> DesktopMediaChannel::invoke(QString method, QVariantMap) {
    if (method == u"hasPermission"_s || method == u"ensurePermission"_s) co_return QVariant(true);
    if (method == u"listVideos"_s || method == u"listAudio"_s) {
        const bool video = method == u"listVideos"_s;
        const QString folder = QStandardPaths::writableLocation(video ? QStandardPaths::MoviesLocation
                                                                      : QStandardPaths::MusicLocation);
        const QStringList patterns = video ? QStringList{u"*.mp4"_s,  u"*.mkv"_s, u"*.avi"_s, u"*.mov"_s,
                                                         u"*.webm"_s, u"*.ts"_s,  u"*.m4v"_s}
                                           : QStringList{u"*.mp3"_s, u"*.flac"_s, u"*.ogg"_s, u"*.m4a"_s,
                                                         u"*.wav"_s, u"*.opus"_s, u"*.aac"_s};
        // A folder of thousands of files is walked off the main thread.
        QFuture<QVariantList> scanning = QtConcurrent::run([folder, patterns] { return scanFolder(folder, patterns); });
        // Waiting here suspends the coroutine, so the event loop keeps running while the worker
        // walks the folder.
        const QVariantList found = co_await scanning;
        co_return QVariant(found);
    }
    co_return QVariant();
}

// Only a real bool counts. A null answer, or a number such as 1, reads as no access, just as a
// failure does.
QCoro::Task<bool> MediaLibraryService::flag(QString method) {
    try {
        QCoro::Task<QVariant> asking = m_channel->invoke(method, {});
        const QVariant answer = co_await std::move(asking);
        co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
    } catch (...) {
        log::caught(u"media "_s + method);
    }
    co_return false;
}

QCoro::Task<bool> MediaLibraryService::hasPermission() { return flag(u"hasPermission"_s); }
QCoro::Task<bool> MediaLibraryService::ensurePermission() { return flag(u"ensurePermission"_s); }
QCoro::Task<QList<MediaItem>> MediaLibraryService::listVideos() { return list(u"listVideos"_s, true); }
QCoro::Task<QList<MediaItem>> MediaLibraryService::listAudio() { return list(u"listAudio"_s, false); }

QCoro::Task<QList<MediaItem>> MediaLibraryService::list(QString method, bool video) {
    try {
        QCoro::Task<QVariant> asking = m_channel->invoke(method, {});
        const QVariant answer = co_await std::move(asking);
        QList<MediaItem> items;
        // An answer that is no list, null included, gives no items. Elements that are not maps are
        // skipped, but a wrongly typed field inside a map throws from fromMap, and then the items
        // gathered so far are lost and the result is empty.
        for (const QVariant& element : answer.toList()) {
            if (element.typeId() != QMetaType::QVariantMap) continue;
            MediaItem item = MediaItem::fromMap(element.toMap(), video);
            if (!item.path.isEmpty()) items.append(std::move(item));
        }
        co_return items;
    } catch (...) {
        log::caught(u"media "_s + method);
    }
    co_return QList<MediaItem>{};
}

// Ids below 1 are answered without asking the channel. An answer that is not text gives no value,
// the same as a failure.
QCoro::Task<std::optional<QString>> MediaLibraryService::thumbnail(qint64 id, bool video) {
    if (id < 1) co_return std::nullopt;
    try {
        QCoro::Task<QVariant> asking = m_channel->invoke(u"thumbnail"_s, {{u"id"_s, id}, {u"video"_s, video}});
        const QVariant answer = co_await std::move(asking);
        if (answer.typeId() == QMetaType::QString) co_return answer.toString();
    } catch (...) {
        log::caught(u"media thumbnail"_s);
    }
    co_return std::nullopt;
}

QCoro::Task<> MediaLibraryService::openSettings() {
    try {
        QCoro::Task<QVariant> asking = m_channel->invoke(u"openAppSettings"_s, {});
        const QVariant ignored = co_await std::move(asking);
        (void)ignored;
    } catch (...) {
        log::caught(u"media settings"_s);
    }
}

LocalFilesNotifier::LocalFilesNotifier() {
    // The stored list comes in on the next turn; files opened before then are kept ahead of it.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// Merges once, with files opened since construction in front and their stored duplicates dropped.
// If C was opened meanwhile and A, B, C are stored, the result is C, A, B. At kLimit the remaining
// stored entries are left out.
void LocalFilesNotifier::load() {
    if (m_loaded) return;
    m_loaded = true;
    const QList<LocalFile> stored = LocalFile::decodeList(
        Preferences::instance().stringValue(QString::fromLatin1(kRecentFilesKey)));
    const bool openedMeanwhile = !m_files.isEmpty();
    QList<LocalFile> merged = m_files;
    for (const auto& f : stored) {
        if (merged.size() >= kLimit) break;
        const bool seen = std::any_of(merged.begin(), merged.end(),
                                      [&](const LocalFile& m) { return m.path == f.path; });
        if (!seen) merged.append(f);
    }
    m_files = std::move(merged);
    // Files recorded before the load were not written by replace, so the merged list is written
    // now. Without such files the stored text is left as it was.
    if (openedMeanwhile) persist();
    Q_EMIT stateChanged();
}

void LocalFilesNotifier::persist() {
    Preferences::instance().setValue(QString::fromLatin1(kRecentFilesKey), LocalFile::encodeList(m_files));
}

void LocalFilesNotifier::replace(QList<LocalFile> files) {
    m_files = std::move(files);
    // Before the stored list is in, a write would wipe it: the load merges and writes instead.
    if (m_loaded) persist();
    Q_EMIT stateChanged();
}

// Puts the file in front and drops its older entry, which keeps one entry per path. With 30
// entries and a new path, the last one falls off.
void LocalFilesNotifier::recordOpened(const LocalFile& file) {
    QList<LocalFile> next{file};
    for (const auto& f : m_files)
        if (f.path != file.path && next.size() < kLimit) next.append(f);
    replace(std::move(next));
}

void LocalFilesNotifier::remove(const QString& path) {
    QList<LocalFile> next;
    for (const auto& f : m_files)
        if (f.path != path) next.append(f);
    replace(std::move(next));
}

void LocalFilesNotifier::clearAll() { replace({}); }

void LocalFilesNotifier::pruneMissing() {
    if (!m_loaded) return;
    QList<LocalFile> next;
    for (const auto& f : m_files)
        if (QFileInfo::exists(f.path)) next.append(f);
    // Nothing is written or signalled when no file was missing.
    if (next.size() != m_files.size()) replace(std::move(next));
}

const state::Provider<std::shared_ptr<MediaChannel>> mediaChannelProvider{
    "mediaChannelProvider",
    [](state::Ref&) -> std::shared_ptr<MediaChannel> { return std::make_shared<DesktopMediaChannel>(); }};

const state::Provider<std::shared_ptr<MediaLibraryService>> mediaLibraryServiceProvider{
    "mediaLibraryServiceProvider",
    [](state::Ref& ref) { return std::make_shared<MediaLibraryService>(ref.watch(mediaChannelProvider)); }};

const state::NotifierProvider<LocalFilesNotifier> localFilesProvider{
    "localFilesProvider", [](state::Ref&) { return std::make_unique<LocalFilesNotifier>(); }};

} // namespace tarvo::features::files
