#pragma once

// Builds the search index of one playlist: the three kinds in a fixed order (live channels,
// films, series), each from its whole list in one request where the device can hold it, else
// category by category with a saved set of the categories already walked, so an interrupted
// build carries on where it stopped. The content cache records when the index was built,
// whether it is complete and which categories were done or left out as hidden.
//
// A rebuild also drops the rows of items the provider no longer lists: after a whole list
// every other row of that kind goes, after a category every other row of that category, and
// after a full category walk the rows of categories the provider no longer has.

#include "data/database/AppDatabase.h"
#include "data/repositories/ContentRepository.h"

#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace tarvo::search {

// The hidden category ids of one playlist.
struct HiddenFolders {
    QSet<QString> live;
    QSet<QString> movie;
    QSet<QString> series;
};
[[nodiscard]] const QSet<QString>& hiddenOfKind(const HiddenFolders& hidden, int kind);

// Content-cache keys of the index records.
[[nodiscard]] QString verKey(const QString& playlistId);
[[nodiscard]] QString fullKey(const QString& playlistId);
[[nodiscard]] QString builtKey(const QString& playlistId);
[[nodiscard]] QString doneKey(const QString& playlistId, int kind);
[[nodiscard]] QString leftOutKey(int kind, const QString& playlistId);
[[nodiscard]] QString ensuredKey(const QString& playlistId);

inline const QString kIndexVersion = QStringLiteral("2");
constexpr qint64 kAnyAgeSecs = 315'360'000;
constexpr qint64 kFreshSecs = 43'200;
constexpr qint64 kDoneSecs = 172'800;
constexpr qint64 kRoomFloorBytes = 943'718'400; // 900 MiB
constexpr int kRoomFloorMb = 900;

// A content-cache record no older than `maxAgeSecs`; none on any failure.
[[nodiscard]] QCoro::Task<std::optional<QString>> readRecord(db::AppDatabase& database, QString key, qint64 maxAgeSecs);
// A JSON list of texts (numbers are taken as text); empty when it is none.
[[nodiscard]] QSet<QString> textSetOf(const QString& json);
[[nodiscard]] QString jsonListOf(const QSet<QString>& ids);

// The done set of a kind: empty when missing, older than 48 hours or unreadable.
[[nodiscard]] QCoro::Task<QSet<QString>> doneCategories(db::AppDatabase& database, QString playlistId, int kind);
// Errors are ignored.
[[nodiscard]] QCoro::Task<> saveDoneCategories(db::AppDatabase& database, QString playlistId, int kind,
                                               QSet<QString> done);

// What the build needs to know of the device.
struct BuildEnv {
    // Free internal storage in bytes (negative: cannot be measured); unset counts as unmeasurable.
    std::function<QCoro::Task<qint64>()> freeBytes;
    // Low-memory devices never ask for a whole list.
    std::optional<bool> lowRam;
    qint64 wholeListLimitMs{90'000};
    int batchRows{2'000};
    qint64 categoryGapMs{200};
    qint64 roomCheckEveryMs{3'000};
};

// Builds or continues the index of one playlist. Ends normally after the three end records;
// throws ProviderPausedException when the provider guard pauses background work and passes on
// any other error, writing no end record then. Rows already written stay in every case.
[[nodiscard]] QCoro::Task<> buildSearchIndex(db::AppDatabase& database, ContentRepository& repository,
                                             QString playlistId, HiddenFolders hidden, BuildEnv env = {});

} // namespace tarvo::search
