#include "state/hub/HubFeed.h"

#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

constexpr qint64 kHubTimeLimitMs = 20'000;
constexpr qint64 kHubFirstRetryMs = 30'000;
constexpr qint64 kHubLongestRetryMs = 600'000;
const QColor kHubDefaultTint{0x3B, 0x82, 0xF6};

[[noreturn]] void wrongType(const QString& key) {
    throw std::runtime_error(("hub.php: wrong type of " + key).toStdString());
}

// Members read tolerantly: missing (or null) gives the fallback, another type fails the answer.
QString hubText(const QJsonObject& o, const QString& key, const QString& fallback = {}) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isString()) wrongType(key);
    return v.toString();
}

std::optional<qint64> hubNumber(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble()) wrongType(key);
    const double d = v.toDouble();
    if (!std::isfinite(d)) wrongType(key);
    return static_cast<qint64>(std::trunc(d));
}

QJsonArray hubList(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) wrongType(key);
    return v.toArray();
}

struct HubBuiltIn {
    HubCategory member;
    QString slug;
    QString key; // of its art and banner
    QString title;
    QString blurb;
    QString icon;
    QColor tint;
};

const QList<HubBuiltIn>& hubBuiltIns() {
    static const QList<HubBuiltIn> table{
        {HubCategory::liveCams, u"live_cams"_s, u"livecams"_s, u"Live Cams"_s, u"See the world in real time"_s,
         u"videocam"_s, QColor(0xE5, 0x48, 0x4D)},
        {HubCategory::news, u"news"_s, u"news"_s, u"News Hub"_s, u"Top stories & updates"_s, u"public"_s,
         QColor(0x3B, 0x82, 0xF6)},
        {HubCategory::sports, u"sports"_s, u"sports"_s, u"Sports Hub"_s, u"Highlights & live action"_s,
         u"sports_soccer"_s, QColor(0x22, 0xC5, 0x5E)},
        {HubCategory::gameShows, u"game_shows"_s, u"gameshows"_s, u"Game Shows"_s, u"Classic & modern favourites"_s,
         u"emoji_events"_s, QColor(0xF5, 0x9E, 0x0B)},
        {HubCategory::comedy, u"comedy"_s, u"comedy"_s, u"Comedy"_s, u"Stand-up, sketch & more"_s,
         u"sentiment_very_satisfied"_s, QColor(0xA8, 0x55, 0xF7)},
        {HubCategory::documentaries, u"documentaries"_s, u"documentaries"_s, u"Documentaries"_s,
         u"Knowledge that inspires"_s, u"menu_book"_s, QColor(0x14, 0xB8, 0xA6)},
        {HubCategory::crime, u"crime"_s, u"crime"_s, u"Crime"_s, u"Real stories & investigations"_s, u"local_police"_s,
         QColor(0xF4, 0x3F, 0x5E)},
        {HubCategory::ufo, u"ufo"_s, u"ufo"_s, u"UFO & Unexplained"_s, u"Mysteries beyond our world"_s,
         u"travel_explore"_s, QColor(0x60, 0xA5, 0xFA)},
    };
    return table;
}

QString assetPath(const QString& prefix, const QString& key) { return u"assets/hub/"_s + prefix + key + u".webp"_s; }

// Failures in a row per request key, for the whole process.
QHash<QString, int>& hubFailures() {
    static QHash<QString, int> failures;
    return failures;
}

// Counts a failure of `key` and asks the cell again after the wait that count earns; the timer
// belongs to this build and goes with it.
void hubRetryAfterFailure(const std::shared_ptr<Ref>& ref, const QString& key, std::function<void()> invalidate) {
    const int n = ++hubFailures()[key];
    const Clock::TimerId timer = Clock::instance().callLater(hubRetryDelayMs(n), nullptr, std::move(invalidate));
    ref->onDispose([timer] { Clock::instance().cancel(timer); });
}

void hubFetchSucceeded(const QString& key) { hubFailures().remove(key); }

QCoro::Task<QList<HubCat>> buildHubCategories(std::shared_ptr<Ref> ref) {
    const HubSource source = ref->read(hubSourceProvider);
    QPointer<Container> container(&ref->container());
    std::optional<QList<HubCat>> merged;
    try {
        auto asking = source.get(u"/api/hub.php"_s, {{u"categories"_s, u"1"_s}});
        const QJsonObject answer = co_await std::move(asking);
        merged = mergeHubCategories(answer);
    } catch (const std::exception& e) {
        log::caught(u"hub categories"_s);
    }
    if (ref->cancelled()) co_return builtInHubCats();
    if (merged) {
        hubFetchSucceeded(u"categories"_s);
        co_return std::move(*merged);
    }
    hubRetryAfterFailure(ref, u"categories"_s, [container] {
        if (container) container->invalidate(hubCategoriesProvider);
    });
    co_return builtInHubCats();
}

QCoro::Task<QList<HubCollection>> readHubCategory(HubSource source, QString slug) {
    auto asking = source.get(u"/api/hub.php"_s, {{u"category"_s, slug}});
    const QJsonObject answer = co_await std::move(asking);
    const QJsonArray categories = hubList(answer, u"categories"_s);
    QList<HubCollection> collections;
    if (categories.isEmpty()) co_return collections;
    if (!categories.first().isObject()) wrongType(u"categories"_s);
    for (const QJsonValue& v : hubList(categories.first().toObject(), u"collections"_s)) {
        if (!v.isObject()) continue;
        HubCollection c = HubCollection::fromJson(v.toObject());
        c.slug = slug;
        collections.append(std::move(c));
    }
    co_return collections;
}

QCoro::Task<QList<HubCollection>> buildHubCategory(std::shared_ptr<Ref> ref, QString slug) {
    const HubCollectionsReader reader = ref->read(hubCollectionsReaderProvider);
    QPointer<Container> container(&ref->container());
    const QString key = u"category:"_s + slug;
    try {
        auto reading = reader(slug);
        QList<HubCollection> collections = co_await std::move(reading);
        if (!ref->cancelled()) hubFetchSucceeded(key);
        co_return collections;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        if (!ref->cancelled())
            hubRetryAfterFailure(ref, key, [container, slug] {
                if (container) container->cell(hubCategoryProvider, slug).invalidate();
            });
        throw;
    }
}

QCoro::Task<QList<HubFeatured>> buildHubFeatured(std::shared_ptr<Ref> ref) {
    const HubSource source = ref->read(hubSourceProvider);
    QPointer<Container> container(&ref->container());
    try {
        auto asking = source.get(u"/api/hub.php"_s, {});
        const QJsonObject answer = co_await std::move(asking);
        QList<HubFeatured> featured;
        for (const QJsonValue& v : hubList(answer, u"featured"_s))
            if (v.isObject()) featured.append(HubFeatured::fromJson(v.toObject()));
        if (!ref->cancelled()) hubFetchSucceeded(u"featured"_s);
        co_return featured;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        if (!ref->cancelled())
            hubRetryAfterFailure(ref, u"featured"_s, [container] {
                if (container) container->invalidate(hubFeaturedProvider);
            });
        throw;
    }
}

// The feed client with one network access manager for the container's run.
HubSource feedHubSource() {
    auto network = std::make_shared<QNetworkAccessManager>();
    return {[network](QString path, QList<std::pair<QString, QString>> query) -> QCoro::Task<QJsonObject> {
        // The manager stays while this request runs, whatever becomes of the source meanwhile.
        std::shared_ptr<QNetworkAccessManager> held = network;
        // The catalogue's requests carry no header of their own.
        feeds::FeedRequest request{.url = feeds::feedUrl(feeds::feedBaseUrl(), path, query),
                                   .timeLimitMs = kHubTimeLimitMs,
                                   .userAgent = false,
                                   .sizeLimit = feeds::kJsonFeedLimit};
        auto fetching = feeds::fetchFeedObject(*held, std::move(request));
        QJsonObject answer = co_await std::move(fetching);
        co_return answer;
    }};
}

} // namespace

QString HubItem::durationLabel() const {
    if (durationSeconds < 1) return {};
    const qint64 minutes = durationSeconds / 60;
    if (minutes < 60) return QString::number(minutes) + u'm';
    return QString::number(minutes / 60) + u"h "_s + QString::number(minutes % 60) + u'm';
}

HubItem HubItem::fromJson(const QJsonObject& o) {
    HubItem item;
    item.id = hubText(o, u"id"_s);
    // Only a well-formed video id ever reaches an address or the player.
    if (!feeds::isYoutubeVideoId(item.id)) item.id.clear();
    item.title = hubText(o, u"title"_s);
    item.thumbnail = feeds::safeImageUrl(hubText(o, u"thumb"_s));
    item.durationSeconds = hubNumber(o, u"duration"_s).value_or(0);
    return item;
}

HubCollection HubCollection::fromJson(const QJsonObject& o) {
    HubCollection c;
    const std::optional<qint64> id = hubNumber(o, u"id"_s);
    if (!id) wrongType(u"id"_s);
    c.id = QString::number(*id);
    c.title = hubText(o, u"title"_s);
    c.count = static_cast<int>(hubNumber(o, u"count"_s).value_or(0));
    c.logo = feeds::safeImageUrl(hubText(o, u"logo"_s));
    for (const QJsonValue& v : hubList(o, u"items"_s))
        if (v.isObject()) c.items.append(HubItem::fromJson(v.toObject()));
    return c;
}

HubFeatured HubFeatured::fromJson(const QJsonObject& o) {
    HubFeatured f;
    const std::optional<qint64> id = hubNumber(o, u"id"_s);
    if (!id) wrongType(u"id"_s);
    f.id = QString::number(*id);
    f.category = hubText(o, u"category"_s);
    f.title = hubText(o, u"title"_s);
    f.logo = feeds::safeImageUrl(hubText(o, u"logo"_s));
    return f;
}

HubCat HubCat::of(HubCategory category) {
    for (const auto& b : hubBuiltIns()) {
        if (b.member != category) continue;
        const bool ownHub = category == HubCategory::news || category == HubCategory::sports;
        return {.slug = b.slug,
                .title = b.title,
                .blurb = b.blurb,
                .icon = hubIconFor(b.icon),
                .tint = b.tint,
                .art = assetPath(u"cat_"_s, b.key),
                .banner = ownHub ? QString() : assetPath(u"banner_"_s, b.key),
                .card = assetPath(u"card_"_s, b.slug),
                .videos = 0,
                .group = std::nullopt,
                .builtIn = category};
    }
    return {};
}

HubCat HubCat::fromJson(const QJsonObject& o) {
    HubCat c;
    c.slug = hubText(o, u"slug"_s);
    c.title = hubText(o, u"title"_s, c.slug);
    c.blurb = hubText(o, u"blurb"_s);
    c.icon = hubIconFor(hubText(o, u"icon"_s));
    c.tint = hubTint(hubText(o, u"tint"_s));
    c.art = assetPath(u"cat_"_s, c.slug);
    c.banner = assetPath(u"banner_"_s, c.slug);
    c.card = assetPath(u"card_"_s, c.slug);
    c.videos = static_cast<int>(hubNumber(o, u"videos"_s).value_or(0));
    const QString group = hubText(o, u"group"_s).trimmed();
    if (o.contains(u"group"_s) && !o.value(u"group"_s).isNull()) c.group = group;
    return c;
}

HubCat HubCat::withServer(std::optional<QString> newGroup, std::optional<QString> newTitle,
                          std::optional<int> newVideos) const {
    HubCat copy = *this;
    if (newGroup) copy.group = std::move(newGroup);
    if (newTitle) copy.title = std::move(*newTitle);
    if (newVideos) copy.videos = *newVideos;
    return copy;
}

const QList<HubCategory>& builtInHubCategories() {
    static const QList<HubCategory> all{HubCategory::liveCams,  HubCategory::news,   HubCategory::sports,
                                        HubCategory::gameShows, HubCategory::comedy, HubCategory::documentaries,
                                        HubCategory::crime,     HubCategory::ufo};
    return all;
}

QList<HubCat> builtInHubCats() {
    QList<HubCat> cats;
    for (const HubCategory c : builtInHubCategories()) cats.append(HubCat::of(c));
    return cats;
}

QColor hubTint(const QString& text) {
    QString digits = text;
    digits.remove(u'#');
    digits = digits.trimmed();
    if (digits.size() != 6) return kHubDefaultTint;
    bool ok = false;
    const uint rgb = digits.toUInt(&ok, 16);
    if (!ok) return kHubDefaultTint;
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QString hubIconFor(const QString& name) {
    static const QSet<QString> known{
        u"videocam"_s,        u"public"_s,         u"sports_soccer"_s,   u"child_care"_s,
        u"movie"_s,           u"emoji_events"_s,   u"menu_book"_s,       u"local_police"_s,
        u"travel_explore"_s,  u"live_tv"_s,        u"account_balance"_s, u"forest"_s,
        u"music_note"_s,      u"directions_car"_s, u"restaurant"_s,      u"local_dining"_s,
        u"directions_walk"_s, u"theaters"_s,       u"forum"_s,           u"sensors"_s,
        u"sports_esports"_s,  u"auto_stories"_s,   u"church"_s,          u"science"_s,
        u"handyman"_s,        u"memory"_s,         u"language"_s,        u"landscape"_s,
        u"wb_sunny"_s,        u"temple_hindu"_s,   u"mosque"_s,          u"star_half"_s,
        u"beach_access"_s,    u"savings"_s,        u"widgets"_s,         u"sentiment_very_satisfied"_s};
    if (name == u"star"_s) return u"star_border"_s;
    if (name == u"favorite"_s) return u"favorite_border"_s;
    return known.contains(name) ? name : u"widgets"_s;
}

QList<HubCat> mergeHubCategories(const QJsonObject& answer) {
    static const QSet<QString> featuredHubs{u"live_cams"_s, u"news"_s, u"sports"_s, u"game_shows"_s};
    const QList<HubCat> builtIns = builtInHubCats();
    QSet<QString> known;
    for (const auto& c : builtIns) known.insert(c.slug);
    std::map<QString, int> videos;
    std::map<QString, QString> groups;
    std::map<QString, QString> titles;
    QList<HubCat> serviceOnly;
    for (const QJsonValue& v : hubList(answer, u"categories"_s)) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        const QString slug = hubText(o, u"slug"_s);
        if (slug.isEmpty()) continue;
        videos[slug] = static_cast<int>(hubNumber(o, u"videos"_s).value_or(0));
        if (const QString g = hubText(o, u"group"_s).trimmed(); !g.isEmpty()) groups[slug] = g;
        if (const QString t = hubText(o, u"title"_s).trimmed(); !t.isEmpty()) titles[slug] = t;
        if (!known.contains(slug)) {
            known.insert(slug);
            serviceOnly.append(HubCat::fromJson(o));
        }
    }
    QList<HubCat> merged;
    for (const auto& c : builtIns) {
        std::optional<QString> group;
        if (auto g = groups.find(c.slug); g != groups.end()) group = g->second;
        else if (featuredHubs.contains(c.slug)) group = u"Featured Hubs"_s;
        std::optional<QString> title;
        if (auto t = titles.find(c.slug); t != titles.end()) title = t->second;
        std::optional<int> count;
        if (auto n = videos.find(c.slug); n != videos.end()) count = n->second;
        merged.append(c.withServer(group, title, count));
    }
    merged.append(serviceOnly);
    return merged;
}

qint64 hubRetryDelayMs(int failures) {
    const int exponent = std::min(std::max(failures, 1) - 1, 5);
    return std::min(kHubFirstRetryMs << exponent, kHubLongestRetryMs);
}

int hubFailureCount(const QString& key) { return hubFailures().value(key, 0); }
void resetHubFailures() { hubFailures().clear(); }

HubCollectionNotifier::HubCollectionNotifier(HubSource source, QString collectionId)
    : m_source(std::move(source)), m_collectionId(std::move(collectionId)) {}

void HubCollectionNotifier::publish(HubCollectionPage page) {
    if (page == m_page) return;
    m_page = std::move(page);
    Q_EMIT stateChanged();
}

QCoro::Task<> HubCollectionNotifier::loadMore() {
    if (m_busy || m_page.done) co_return;
    m_busy = true;
    QPointer<HubCollectionNotifier> self(this);
    HubCollectionPage asking = m_page;
    asking.loading = true;
    asking.error = false;
    publish(asking);
    const HubSource source = m_source;
    const QString offset = QString::number(m_page.items.size());
    QList<HubItem> received;
    bool failed = false;
    try {
        auto fetching = source.get(
            u"/api/hub.php"_s,
            {{u"collection"_s, m_collectionId}, {u"offset"_s, offset}, {u"limit"_s, QString::number(kHubPageSize)}});
        const QJsonObject answer = co_await std::move(fetching);
        for (const QJsonValue& v : hubList(answer, u"items"_s))
            if (v.isObject()) received.append(HubItem::fromJson(v.toObject()));
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    m_busy = false;
    HubCollectionPage next = m_page;
    next.loading = false;
    next.error = failed;
    if (!failed) {
        next.items.append(received);
        next.done = received.size() < kHubPageSize;
    }
    publish(std::move(next));
}

const Provider<HubSource> hubSourceProvider{"hubSourceProvider", [](Ref&) { return feedHubSource(); }};

const FutureProvider<QList<HubCat>> hubCategoriesProvider{"hubCategoriesProvider", buildHubCategories};

const Provider<HubCollectionsReader> hubCollectionsReaderProvider{
    "hubCollectionsReaderProvider", [](Ref& ref) -> HubCollectionsReader {
        const HubSource source = ref.watch(hubSourceProvider);
        return [source](QString slug) { return readHubCategory(source, std::move(slug)); };
    }};

const Family<QString, FutureProvider<QList<HubCollection>>> hubCategoryProvider{
    "hubCategoryProvider", [](const QString& slug) {
        return [slug](std::shared_ptr<Ref> ref) { return buildHubCategory(std::move(ref), slug); };
    }};

const FutureProvider<QList<HubFeatured>> hubFeaturedProvider{"hubFeaturedProvider", buildHubFeatured};

const StateProvider<int> hubHeroSlideProvider{"hubHeroSlideProvider", [](Ref&) { return 0; }};

const Family<QString, NotifierProvider<HubCollectionNotifier>> hubCollectionProvider{
    "hubCollectionProvider", [](const QString& collectionId) {
        return [collectionId](Ref& ref) {
            auto pager = std::make_unique<HubCollectionNotifier>(ref.read(hubSourceProvider), collectionId);
            runDetached(pager->loadMore(), u"hub collection page"_s);
            return pager;
        };
    }};

const Provider<OpenArchivePlayer> openArchivePlayerProvider{
    "openArchivePlayerProvider",
    [](Ref&) -> OpenArchivePlayer { return [](ArchiveClip, QList<ArchiveClip>) -> QCoro::Task<> { co_return; }; }};

const Provider<OpenHubCategory> openHubCategoryProvider{
    "openHubCategoryProvider", [](Ref&) -> OpenHubCategory { return [](HubCat) -> QCoro::Task<> { co_return; }; }};

const Provider<OpenHubFeature> openHubFeatureProvider{
    "openHubFeatureProvider", [](Ref&) -> OpenHubFeature { return [](QString) -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state
