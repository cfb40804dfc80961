#pragma once

// The Free Hub's catalogue: its categories (the eight built-in ones merged with the service's
// list), each category's collections of free videos, the pager of one whole collection and the
// featured channels, all from the maker's "/api/hub.php". Every cell lives for the run once read;
// a failed categories, category or featured answer asks again by itself after 30 s, doubling to
// 600 s, and a success starts that count again.

#include "state/cells/Cell.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QJsonObject;
class QJsonValue;

namespace tarvo::state {

// A Free Hub video.
struct HubItem {
    QString id; // a YouTube video id (may be empty)
    QString title;
    QString thumbnail; // an http(s) address or empty
    qint64 durationSeconds{0};
    bool live{false};

    // "0m" … "59m" under an hour, else "1h 1m"; "" under 1 s.
    [[nodiscard]] QString durationLabel() const;
    // One item object of the service; a value of the wrong type throws.
    [[nodiscard]] static HubItem fromJson(const QJsonObject& o);
    bool operator==(const HubItem&) const = default;
};

struct HubCollection {
    QString id; // the service's number, as text
    QString slug;
    QString title;
    int count{0}; // the videos the service holds in it (0: not given)
    QString logo;
    QList<HubItem> items; // its first videos
    // One collection object; without a numeric "id", or with a value of the wrong type, throws.
    [[nodiscard]] static HubCollection fromJson(const QJsonObject& o);
    bool operator==(const HubCollection&) const = default;
};

// The built-in categories, in their order.
enum class HubCategory : std::uint8_t { liveCams, news, sports, gameShows, comedy, documentaries, crime, ufo };

// A category as the hub shows it.
struct HubCat {
    QString slug;
    QString title;
    QString blurb;
    QString icon; // an icon name of the Material set
    QColor tint;
    QString art;    // asset path
    QString banner; // asset path, or empty (news and sports have none)
    QString card;   // asset path of the shelf card
    int videos{0};
    std::optional<QString> group;
    std::optional<HubCategory> builtIn; // the built-in it came from; screens route by this

    [[nodiscard]] static HubCat of(HubCategory category);
    // One service category (builtIn none); a value of the wrong type throws.
    [[nodiscard]] static HubCat fromJson(const QJsonObject& o);
    // A copy with each given field replaced.
    [[nodiscard]] HubCat withServer(std::optional<QString> newGroup, std::optional<QString> newTitle,
                                    std::optional<int> newVideos) const;
    bool operator==(const HubCat&) const = default;
};

[[nodiscard]] const QList<HubCategory>& builtInHubCategories();
[[nodiscard]] QList<HubCat> builtInHubCats();

// A featured channel: which category it belongs to, and its logo.
struct HubFeatured {
    QString id;
    QString category;
    QString title;
    QString logo;
    [[nodiscard]] static HubFeatured fromJson(const QJsonObject& o);
    bool operator==(const HubFeatured&) const = default;
};

// A service tint ("#3b82f6", "3B82F6"); anything but six hex digits gives #3B82F6.
[[nodiscard]] QColor hubTint(const QString& text);
// The icon of a service icon name; unknown names give "widgets".
[[nodiscard]] QString hubIconFor(const QString& name);
// The categories answer merged into the built-ins (the service's titles, groups and counts on
// them, then the categories only the service knows); throws on a value of the wrong type.
[[nodiscard]] QList<HubCat> mergeHubCategories(const QJsonObject& answer);

// The wait before the n-th failure in a row is asked again: 30 s doubling, at most 600 s.
[[nodiscard]] qint64 hubRetryDelayMs(int failures);
// Failures in a row per request key ("categories", "featured", "category:" + slug).
[[nodiscard]] int hubFailureCount(const QString& key);
void resetHubFailures();

// Where the catalogue's answers come from: the feed client on the feeds' base address unless a
// test installs other answers. Each throws on a failure.
struct HubSource {
    std::function<QCoro::Task<QJsonObject>(QString path, QList<std::pair<QString, QString>> query)> get;
};
extern const Provider<HubSource> hubSourceProvider;

// The categories: the built-in ones, merged with the service's list once it answered. Never fails.
extern const FutureProvider<QList<HubCat>> hubCategoriesProvider;

// Where a category's collections come from (the catalogue's reader; throws on a failure).
using HubCollectionsReader = std::function<QCoro::Task<QList<HubCollection>>(QString slug)>;
extern const Provider<HubCollectionsReader> hubCollectionsReaderProvider;

// A category's collections by slug; fails while its answer failed (and asks again by itself).
extern const Family<QString, FutureProvider<QList<HubCollection>>> hubCategoryProvider;

// The featured channels; fails while the answer failed (and asks again by itself).
extern const FutureProvider<QList<HubFeatured>> hubFeaturedProvider;

// The hub hero's current slide (kept while the tab is left).
extern const StateProvider<int> hubHeroSlideProvider;

inline constexpr int kHubPageSize = 50;

// What is loaded of one collection.
struct HubCollectionPage {
    QList<HubItem> items;
    bool done{false};    // a page came back short: nothing more to ask for
    bool loading{false}; // a page request runs
    bool error{false};   // the last page request failed
    bool operator==(const HubCollectionPage&) const = default;
};

// The pager of one collection: 50 videos at a time; the first page is asked for when it is made.
class HubCollectionNotifier : public Notifier {
    Q_OBJECT
public:
    HubCollectionNotifier(HubSource source, QString collectionId);
    [[nodiscard]] const HubCollectionPage& page() const { return m_page; }
    [[nodiscard]] const QString& collectionId() const { return m_collectionId; }
    // Asks for the next page; nothing while one runs or once done. Completes when it ended.
    QCoro::Task<> loadMore();

private:
    void publish(HubCollectionPage page);

    HubSource m_source;
    QString m_collectionId;
    HubCollectionPage m_page;
    bool m_busy{false};
};
extern const Family<QString, NotifierProvider<HubCollectionNotifier>> hubCollectionProvider;

// A clip for the archive player: a YouTube id, its title, and the category and subtitle lines;
// the sports archive also carries a finer group and the length, which no screen shows.
struct ArchiveClip {
    QString id;
    QString title;
    QString category;
    QString subtitle;
    std::optional<QString> group;
    std::optional<qint64> durationSeconds;
    bool operator==(const ArchiveClip&) const = default;
    // The clip's medium still on YouTube's image host (empty for an id that is no video id).
    [[nodiscard]] QString thumb() const;
    // One clip object of the sports archive; none without a non-empty text "id".
    [[nodiscard]] static std::optional<ArchiveClip> tryParse(const QJsonValue& value);
};
// A clip length as the archive gives it: a positive number (rounded), a text of a positive whole
// number, or an ISO 8601 duration ("PT1H2M3S", "P1D"); none for anything else or zero.
[[nodiscard]] std::optional<qint64> parseClipDuration(const QJsonValue& value);

// Plays a clip with the clips that follow it (the archive player installs itself here; until
// then nothing opens).
using OpenArchivePlayer = std::function<QCoro::Task<>(ArchiveClip clip, QList<ArchiveClip> queue)>;
extern const Provider<OpenArchivePlayer> openArchivePlayerProvider;

// The page of one Free Hub category (the Free Hub's screens install it).
using OpenHubCategory = std::function<QCoro::Task<>(HubCat category)>;
extern const Provider<OpenHubCategory> openHubCategoryProvider;

// Opens one of the free features by its id ("radio", "podcasts", "news", "sports"…) as a page;
// the app installs the features' pages (a notice page for a feature still to come).
using OpenHubFeature = std::function<QCoro::Task<>(QString id)>;
extern const Provider<OpenHubFeature> openHubFeatureProvider;

} // namespace tarvo::state
