/*
 * Lists the finished recordings found in the recorder's folders, remembers which ones the user
 * keeps, and deletes the rest once they pass the retention time. Files of one recording are tied
 * together by recordingKey, so keeping, letting go and expiry act on the whole recording. The kept
 * paths and the adult title prefixes live in the preferences as sorted arrays.
 * installRecordingServices puts the lists and actions into a container, whose cells list again
 * when the recordings revision changes; runRetentionSweep refreshes them after a deletion.
 */
#include "app/startup/PcRecordingService.h"

#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "features/recordings/pc/PcDiskThread.h"
#include "features/recordings/pc/PcFiles.h"
#include "features/recordings/pc/PcLog.h"
#include "state/adult/AdultCells.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingLabels.h"
#include "state/recordings/RecordingLine.h"
#include "state/recordings/RecordingServiceCells.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <typeinfo>

namespace tarvo::app {

namespace {

const QString kKeptKey = QStringLiteral("rec_kept_paths");
// Turns true at the end of the first sweep; until then sweepExpired deletes nothing.
const QString kGrandfatheredKey = QStringLiteral("rec_retention_grandfathered_v1");

struct FileFacts {
    QString path;
    QString name;
    qint64 size{0};
    qint64 modifiedMs{0};
};

// The ".ts" files directly in `folder`; a listing that fails keeps what it found before.
QList<FileFacts> listFolder(const QString& folder) {
    QList<FileFacts> found;
    try {
        const QDir dir(folder);
        if (!dir.exists()) return found;
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : entries) {
            if (!info.fileName().toLower().endsWith(QStringLiteral(".ts"))) continue;
            found.push_back(
                {info.absoluteFilePath(), info.fileName(), info.size(), info.lastModified().toMSecsSinceEpoch()});
        }
    } catch (...) {
    }
    return found;
}

// The start comes from the title when one can be read there, otherwise from the file's last
// change. Retention counts from this start.
state::Recording recordingOf(const FileFacts& file) {
    QString title = file.name;
    title.remove(QStringLiteral(".ts"));
    const QDateTime started = state::recordingStartFromTitle(title).value_or(
        QDateTime::fromMSecsSinceEpoch(file.modifiedMs));
    return state::Recording{.path = file.path,
                            .title = title,
                            .sizeBytes = file.size,
                            .startMs = started.toMSecsSinceEpoch(),
                            .stamp = state::recordingStamp(started),
                            .modifiedMs = file.modifiedMs};
}

// A missing or malformed value reads as an empty set, and entries that are not strings are
// skipped.
QSet<QString> readPathSet(const QString& key) {
    QSet<QString> paths;
    if (const auto stored = Preferences::instance().value(key); stored && stored->isArray())
        for (const QJsonValue& v : stored->toArray())
            if (v.isString()) paths.insert(v.toString());
    return paths;
}

void writePathSet(const QString& key, const QSet<QString>& paths) {
    // A QSet has no fixed order; sorting makes equal sets store as equal arrays.
    QStringList sorted(paths.begin(), paths.end());
    sorted.sort();
    Preferences::instance().setValue(key, QJsonArray::fromStringList(sorted));
}

} // namespace

namespace detail {
// Rethrows the stored exception because its type can only be seen in a handler. typeid on the
// reference names the thrown class, not std::exception. A null pointer, or something not derived
// from std::exception, gives "unknown".
QString failureTypeName(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        // The demangler allocates its result with malloc, so it has to be released with free, not
        // delete.
        std::unique_ptr<char, decltype(&std::free)> plain(
            abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), &std::free);
        return QString::fromUtf8(status == 0 && plain ? plain.get() : typeid(e).name());
    } catch (...) {
    }
    return QStringLiteral("unknown");
}
} // namespace detail

// The folder is part of the key, so equal titles in two folders remain separate recordings.
QString PcRecordingService::recordingKey(const state::Recording& recording) {
    return QFileInfo(recording.path).path() + u'/' + state::recordingFirstTitle(recording.title);
}

QCoro::Task<QList<state::Recording>> PcRecordingService::list() {
    recordings::PcRecorder* recorder = &m_recorder;
    auto asking = pcRecorderCall<QJsonArray>([recorder] { return recorder->recordingVolumes(); }, QJsonArray{});
    const QJsonArray volumes = co_await std::move(asking);
    QStringList folders;
    for (const QJsonValue& v : volumes) {
        const QString path = v.toObject().value(QStringLiteral("path")).toString();
        // Two volumes may name the same folder; listing it twice would show its files twice.
        if (!path.isEmpty() && !folders.contains(path)) folders << path;
    }
    // The folder names are copied into the job because the reading happens on the disk thread.
    auto listing = recordings::onDiskThread<QList<FileFacts>>([folders] {
        QList<FileFacts> all;
        for (const QString& folder : folders) all += listFolder(folder);
        return all;
    });
    QList<FileFacts> files;
    try {
        files = co_await std::move(listing);
    } catch (...) {
        // A failed listing is logged and the caller gets an empty list.
        log::caught(u"recordings list");
    }
    QList<state::Recording> out;
    out.reserve(files.size());
    for (const FileFacts& file : files) out.push_back(recordingOf(file));
    // Newest change first; files changed at the same moment stay in folder order.
    std::stable_sort(out.begin(), out.end(),
                     [](const state::Recording& a, const state::Recording& b) { return a.modifiedMs > b.modifiedMs; });
    co_return out;
}

QCoro::Task<bool> PcRecordingService::remove(QString path) {
    recordings::PcRecorder* recorder = &m_recorder;
    auto deleting = pcRecorderCall<bool>([recorder, path] { return recorder->deleteFile(path); }, false);
    const bool gone = co_await std::move(deleting);
    co_return gone;
}

QSet<QString> PcRecordingService::storedKeptPaths() { return readPathSet(kKeptKey); }

// Takes two passes: first the keys of the listed files whose paths are stored, then each listed
// file with such a key. If two files share a key and only one path is stored, both come back.
// Stored paths that are not in the list stay in the result.
QSet<QString> PcRecordingService::keptPathsAmong(const QList<state::Recording>& recordings,
                                                 const QSet<QString>& stored) {
    QSet<QString> keptKeys;
    for (const auto& r : recordings)
        if (stored.contains(r.path)) keptKeys.insert(recordingKey(r));
    QSet<QString> kept = stored;
    for (const auto& r : recordings)
        if (keptKeys.contains(recordingKey(r))) kept.insert(r.path);
    return kept;
}

QCoro::Task<> PcRecordingService::setKept(QString path, bool kept) {
    QSet<QString> stored = storedKeptPaths();
    if (kept) {
        // Marking one path is enough, since keptPathsAmong extends the mark to the recording's
        // other files.
        stored.insert(path);
    } else {
        // Letting a recording go lets all its files go, whichever of them was marked.
        auto listing = list();
        const QList<state::Recording> all = co_await std::move(listing);
        // Read again after the await, so a mark made while the folders were listed is not
        // overwritten.
        stored = storedKeptPaths();
        QString key;
        for (const auto& r : all)
            if (r.path == path) key = recordingKey(r);
        // Removed by path as well, which covers a file that is no longer listed and so has no key.
        stored.remove(path);
        if (!key.isEmpty())
            for (const auto& r : all)
                if (recordingKey(r) == key) stored.remove(r.path);
    }
    writePathSet(kKeptKey, stored);
}

// Returns how many files were deleted. The first run only marks what is there and returns 0; later
// runs delete recordings that are neither kept nor young enough.
QCoro::Task<int> PcRecordingService::sweepExpired(qint64 nowMs) {
    auto listing = list();
    const QList<state::Recording> all = co_await std::move(listing);
    auto& prefs = Preferences::instance();
    const auto grandfathered = prefs.value(kGrandfatheredKey);
    // A missing or non-boolean value counts as not done, which leads to keeping and not to
    // deleting.
    if (!grandfathered || !grandfathered->isBool() || !grandfathered->toBool()) {
        // The first sweep on this PC: every recording made before it is kept.
        QSet<QString> kept = storedKeptPaths();
        for (const auto& r : all) kept.insert(r.path);
        // The paths are stored before the flag. The other way round, an interruption in between
        // would leave the old recordings open to the next sweep.
        writePathSet(kKeptKey, kept);
        prefs.setValue(kGrandfatheredKey, true);
        recordings::pcLog(QStringLiteral("retention: the %1 recording file(s) already here are kept").arg(all.size()));
        co_return 0;
    }
    const QSet<QString> kept = keptPathsAmong(all, storedKeptPaths());
    // One start per recording: the earliest its files name (a file without a stamp stands alone).
    std::map<QString, qint64> startOf;
    // Parts share the earliest start so that a recording expires as a whole. With parts starting
    // at 1000 and 5000 and a cut-off of 3000, both count as 1000 and both go; judged singly, the
    // second would stay behind.
    for (const auto& r : all) {
        const QString key = recordingKey(r);
        auto it = startOf.find(key);
        if (it == startOf.end()) startOf.emplace(key, r.startMs);
        else it->second = std::min(it->second, r.startMs);
    }
    const qint64 cutOff = nowMs - state::kRecordingRetentionMs;
    int deleted = 0;
    for (const auto& r : all) {
        // A start exactly at the cut-off has expired; only later ones are spared.
        if (kept.contains(r.path) || startOf[recordingKey(r)] > cutOff) continue;
        auto removing = remove(r.path);
        // A file that could not be deleted is not counted and comes up again in the next sweep.
        if (co_await std::move(removing)) ++deleted;
    }
    if (deleted > 0) {
        auto again = list();
        const QList<state::Recording> left = co_await std::move(again);
        QSet<QString> present;
        for (const auto& r : left) present.insert(r.path);
        // Read after the awaits, so marks set during the deletions take part in the pruning.
        QSet<QString> stored = storedKeptPaths();
        stored.intersect(present);
        writePathSet(kKeptKey, stored);
        recordings::pcLog(QStringLiteral("retention sweep deleted %1 file(s)").arg(deleted));
    }
    co_return deleted;
}

// Records the file name prefix of an adult title in the container, where the lists see it at once,
// and in the preferences. The container may be null, in which case only the preferences are
// written.
void PcRecordingService::markAdult(state::Container* container, const QString& title) {
    const QString stem = recordings::recordingNamePrefix(title);
    if (stem.isEmpty()) return;
    QSet<QString> stems = container ? container->read(state::adultRecordingPrefixesProvider) : QSet<QString>{};
    if (stems.contains(stem)) return;
    stems.insert(stem);
    if (container) container->set(state::adultRecordingPrefixesProvider, stems);
    // Merged with the stored set instead of writing the container's, which may lack prefixes saved
    // earlier.
    QSet<QString> stored;
    if (const auto v = Preferences::instance().value(QString::fromLatin1(state::kAdultRecordingPrefixesKey));
        v && v->isArray())
        for (const QJsonValue& s : v->toArray())
            if (s.isString()) stored.insert(s.toString());
    stored.insert(stem);
    writePathSet(QString::fromLatin1(state::kAdultRecordingPrefixesKey), stored);
}

namespace {

// All the watches come before the first await. Recordings are hidden by title unless adult content
// is visible, and a new prefix or a changed visibility builds the list again.
QCoro::Task<QList<state::Recording>> visibleRecordings(std::shared_ptr<state::Ref> ref,
                                                       std::shared_ptr<PcRecordingService> service) {
    ref->watch(state::recordingsRevisionProvider);
    const AdultVisibility visibility = ref->watch(state::adultVisibilityProvider);
    const QSet<QString> stems = ref->watch(state::adultRecordingPrefixesProvider);
    auto listing = service->list();
    QList<state::Recording> all = co_await std::move(listing);
    if (visibility == AdultVisibility::visible) co_return all;
    all.removeIf([&](const state::Recording& r) { return state::isAdultRecordingTitle(r.title, stems); });
    co_return all;
}

// Watches the same revision as the recordings list, so both follow a change together.
QCoro::Task<QSet<QString>> keptRecordings(std::shared_ptr<state::Ref> ref,
                                          std::shared_ptr<PcRecordingService> service) {
    ref->watch(state::recordingsRevisionProvider);
    auto listing = service->list();
    const QList<state::Recording> all = co_await std::move(listing);
    co_return PcRecordingService::keptPathsAmong(all, PcRecordingService::storedKeptPaths());
}

QCoro::Task<> keepRecording(std::shared_ptr<PcRecordingService> service, QString path, bool kept) {
    auto keeping = service->setKept(std::move(path), kept);
    co_await std::move(keeping);
}

QCoro::Task<bool> deleteRecording(std::shared_ptr<PcRecordingService> service, QString path) {
    auto removing = service->remove(std::move(path));
    const bool gone = co_await std::move(removing);
    co_return gone;
}

} // namespace

// The closures share ownership of the service, so it lives as long as the container holds them.
void installRecordingServices(state::Container& container, std::shared_ptr<PcRecordingService> service) {
    container.overrideWith(state::recordingsProvider, [service](std::shared_ptr<state::Ref> ref) {
        return visibleRecordings(std::move(ref), service);
    });
    container.overrideWith(state::keptRecordingsProvider, [service](std::shared_ptr<state::Ref> ref) {
        return keptRecordings(std::move(ref), service);
    });
    container.overrideValue(
        state::recordingActionsProvider,
        state::RecordingActions{
            [service](QString path, bool kept) { return keepRecording(service, std::move(path), kept); },
            [service](QString path) { return deleteRecording(service, std::move(path)); }});
}

// Failures are logged and go no further. The container is held weakly because it may go while
// files are being deleted; the sweep itself does not need it.
QCoro::Task<> runRetentionSweep(QPointer<state::Container> container, std::shared_ptr<PcRecordingService> service) {
    try {
        auto sweeping = service->sweepExpired(Clock::instance().nowMs());
        const int deleted = co_await std::move(sweeping);
        if (deleted > 0 && container) {
            container->invalidate(state::recordingsProvider);
            container->invalidate(state::keptRecordingsProvider);
            // Deleting files changes the free space, which the schedule target reports.
            container->invalidate(state::scheduleTargetProvider);
        }
    } catch (...) {
        log::caught(u"recordings retention sweep");
    }
}

} // namespace tarvo::app
