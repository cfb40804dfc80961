/*
 * Keeps the home belts in one table and turns an order of them into stored keys and back. The
 * notifier starts from the default order and replaces it with the merged stored one if there is
 * any. A move goes through swap, which changes the state, signals it and then writes the whole
 * list, while a reset removes the stored list.
 */
#include "state/home/HomeBeltOrder.h"

#include "core/Preferences.h"

#include <QJsonArray>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

struct BeltTexts {
    HomeBelt belt;
    // This text is what gets stored. If it were changed, lists saved before would hold an unknown
    // key, and the belt would be placed as a missing one.
    const char16_t* key;
    const char16_t* labelKey;
};

// The rows must follow the order of the enum, because textsOf uses the enum value as the index.
// The same order is the default order of the page.
constexpr std::array<BeltTexts, kHomeBeltCount> kBelts{{
    {HomeBelt::continueWatching, u"continue_watching", u"continue_watching"},
    {HomeBelt::top10, u"top10", u"top_10"},
    {HomeBelt::shorts, u"shorts", u"trending_shorts"},
    {HomeBelt::cinema, u"cinema", u"whats_on_at_the_movies"},
    {HomeBelt::watchlist, u"watchlist", u"my_list"},
    {HomeBelt::movies, u"movies", u"movies"},
    {HomeBelt::series, u"series", u"series_and_shows"},
    {HomeBelt::live, u"live", u"live_or_favourites"},
    {HomeBelt::recordings, u"recordings", u"recordings"},
    {HomeBelt::sharedWithMe, u"shared_with_me", u"shared_with_me"},
    {HomeBelt::movieCategories, u"movie_categories", u"movie_categories"},
    {HomeBelt::seriesCategories, u"series_categories", u"series_categories"},
}};

// A value outside the table makes at() throw instead of reading past its end.
const BeltTexts& textsOf(HomeBelt belt) { return kBelts.at(std::size_t(belt)); }

// Where a belt missing from a stored list goes: right after the belt it was added beside.
std::optional<HomeBelt> placedAfter(HomeBelt belt) {
    if (belt == HomeBelt::shorts) return HomeBelt::continueWatching;
    if (belt == HomeBelt::cinema) return HomeBelt::top10;
    return std::nullopt;
}

} // namespace

const QList<HomeBelt>& defaultHomeBeltOrder() {
    static const QList<HomeBelt> order = [] {
        QList<HomeBelt> belts;
        for (const auto& b : kBelts) belts.append(b.belt);
        return belts;
    }();
    return order;
}

QString homeBeltKey(HomeBelt belt) { return QString::fromUtf16(textsOf(belt).key); }
QString homeBeltLabelKey(HomeBelt belt) { return QString::fromUtf16(textsOf(belt).labelKey); }

std::optional<HomeBelt> homeBeltOfKey(const QString& key) {
    for (const auto& b : kBelts) {
        if (key == QStringView(b.key)) return b.belt;
    }
    return std::nullopt;
}

QList<HomeBelt> mergeHomeBeltOrder(const QStringList& stored) {
    QList<HomeBelt> order;
    for (const auto& key : stored) {
        const auto belt = homeBeltOfKey(key);
        if (belt && !order.contains(*belt)) order.append(*belt);
    }
    // Stored top10, movies first gets continueWatching at the end. Then shorts goes in behind
    // continueWatching and cinema behind top10, which gives top10, cinema, movies,
    // continueWatching, shorts, and the other belts follow. The walk in default order matters: it
    // places both neighbours before the belts that need them.
    for (const HomeBelt belt : defaultHomeBeltOrder()) {
        if (order.contains(belt)) continue;
        if (const auto after = placedAfter(belt)) {
            // Before the first place when the neighbour is not (yet) in the list.
            const qsizetype at = order.indexOf(*after) + 1;
            order.insert(std::clamp<qsizetype>(at, 0, order.size()), belt);
        } else {
            order.append(belt);
        }
    }
    return order;
}

HomeBeltOrderNotifier::HomeBeltOrderNotifier(Preferences& prefs) : m_prefs(prefs), m_state(defaultHomeBeltOrder()) {
    const auto stored = m_prefs.value(kKey);
    // The default order set by the initialiser stays in force when nothing is stored or the value
    // is no array.
    if (!stored || !stored->isArray()) return;
    QStringList keys;
    for (const auto& v : stored->toArray()) {
        if (v.isString()) keys.append(v.toString());
    }
    m_state = mergeHomeBeltOrder(keys);
}

void HomeBeltOrderNotifier::moveUp(HomeBelt belt) {
    // indexOf gives -1 for a belt that is not in the list, so this test covers that case as well
    // as the first belt.
    const qsizetype at = m_state.indexOf(belt);
    if (at > 0) swap(at, at - 1);
}

void HomeBeltOrderNotifier::moveDown(HomeBelt belt) {
    const qsizetype at = m_state.indexOf(belt);
    // For the last belt, at + 1 lies past the end and swap turns the call away.
    if (at >= 0) swap(at, at + 1);
}

void HomeBeltOrderNotifier::reset() {
    m_state = defaultHomeBeltOrder();
    Q_EMIT stateChanged();
    // With no stored list, the next start takes whatever the default order is then.
    m_prefs.remove(kKey);
}

void HomeBeltOrderNotifier::swap(qsizetype a, qsizetype b) {
    if (a < 0 || b < 0 || a >= m_state.size() || b >= m_state.size()) return;
    // The new order is complete before the signal goes out, so a listener that reads state() sees
    // it. The store is written only afterwards.
    QList<HomeBelt> next = m_state;
    next.swapItemsAt(a, b);
    m_state = std::move(next);
    Q_EMIT stateChanged();
    persist();
}

void HomeBeltOrderNotifier::persist() {
    QJsonArray keys;
    for (const HomeBelt belt : m_state) keys.append(homeBeltKey(belt));
    m_prefs.setValue(kKey, keys);
}

} // namespace tarvo::state

namespace tarvo::state {

// The notifier keeps a reference to the preferences, not a copy, so they must outlive it.
const NotifierProvider<HomeBeltOrderNotifier> homeBeltOrderProvider{
    "homeBeltOrderProvider",
    [](Ref& ref) { return std::make_unique<HomeBeltOrderNotifier>(*ref.read(preferencesProvider)); }};

} // namespace tarvo::state
