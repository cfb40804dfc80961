#pragma once

// What the rest of the program reads of the Free Hub: its categories (the built-in ones merged
// with the server's list) and each category's collections of free videos. The Free Hub's own
// feed client and screens install themselves behind these cells; until then the categories are
// the built-in ones and a category has no collections.

#include "state/cells/Cell.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvo::state {

// A Free Hub video.
struct HubItem {
    QString id; // a YouTube video id
    QString title;
    QString thumbnail;
    qint64 durationSeconds{0};
    bool live{false};

    // "0m" … "59m" under an hour, else "1h 1m"; "" under 1 s.
    [[nodiscard]] QString durationLabel() const;
    bool operator==(const HubItem&) const = default;
};

struct HubCollection {
    QString id;
    QString slug;
    QString title;
    int count{0};
    QString logo;
    QList<HubItem> items; // its first videos
    bool operator==(const HubCollection&) const = default;
};

// The built-in categories, in their order.
enum class HubCategory : std::uint8_t { liveCams, news, sports, gameShows, comedy, documentaries, crime, ufo };

// A displayable category (a built-in one titled in the interface language).
struct HubCat {
    QString slug;
    QString title;
    [[nodiscard]] static HubCat of(HubCategory category);
    bool operator==(const HubCat&) const = default;
};

[[nodiscard]] const QList<HubCategory>& builtInHubCategories();

// The categories: the built-in ones merged with the server's list (kept for the run).
extern const FutureProvider<QList<HubCat>> hubCategoriesProvider;

// Where a category's collections come from (the Free Hub's feed client installs its reader).
using HubCollectionsReader = std::function<QCoro::Task<QList<HubCollection>>(QString slug)>;
extern const Provider<HubCollectionsReader> hubCollectionsReaderProvider;

// A clip for the archive player: a YouTube id, its title, and the category and subtitle lines.
struct ArchiveClip {
    QString id;
    QString title;
    QString category;
    QString subtitle;
    bool operator==(const ArchiveClip&) const = default;
};

// Plays a clip with the clips that follow it (the Free Hub's archive player installs itself
// here; until then nothing opens).
using OpenArchivePlayer = std::function<QCoro::Task<>(ArchiveClip clip, QList<ArchiveClip> queue)>;
extern const Provider<OpenArchivePlayer> openArchivePlayerProvider;

// The page of one Free Hub category (installed with the Free Hub's screens; until then nothing
// opens).
using OpenHubCategory = std::function<QCoro::Task<>(HubCat category)>;
extern const Provider<OpenHubCategory> openHubCategoryProvider;

// A category's collections by slug (kept for the run); empty on any failure.
extern const Family<QString, FutureProvider<QList<HubCollection>>> hubCategoryProvider;

} // namespace tarvo::state
