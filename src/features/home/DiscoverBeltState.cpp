/*
 * Builds the belt of discover cards and opens the one chosen. refresh filters and ranks the fixed
 * card table by the user's hidden settings and the remote switches, then translates the texts into
 * rows. open remembers the card id in a string shared by all instances, then either asks the shell
 * for a tab or runs the card's feature and emits returned when that ends. takeLastOpened reads and
 * clears this id, so each opening is handed back once.
 */
#include "features/home/DiscoverBeltState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "state/app/UiContext.h"
#include "state/hidden/HiddenContent.h"
#include "state/prefs/PrefHolders.h"
#include "state/shell/ShellCells.h"
#include "state/vod/RemoteSources.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {
// The card the user last opened, for the whole run.
QString& lastOpenedCard() {
    static QString id;
    return id;
}
} // namespace

// Table order matters: offeredDiscoverIds keeps it for the cards it does not rank. The title and
// eyebrow are translation keys, resolved in refresh.
const QList<DiscoverCard>& discoverCards() {
    static const QList<DiscoverCard> cards{
        {u"hub"_s, u"free_hub"_s, u"hub_hero_meta"_s, u"grid_view"_s, u"#3B82F6"_s, QString()},
        {u"files"_s, u"my_files"_s, u"eyebrow_play_your_media"_s, u"folder_open"_s, u"#0EA5A5"_s, u"My Files"_s},
        {u"radio"_s, u"radio"_s, u"eyebrow_live_stations"_s, u"radio"_s, u"#F5334F"_s, u"Radio"_s},
        {u"weather"_s, u"weather"_s, u"eyebrow_local_forecast"_s, u"wb_sunny"_s, u"#0284C7"_s, u"Weather"_s},
        {u"news"_s, u"news_hub"_s, u"eyebrow_headlines_now"_s, u"newspaper"_s, u"#3B82F6"_s, u"News"_s},
        {u"sports"_s, u"sports_hub"_s, u"sports_subtitle"_s, u"scoreboard"_s, u"#16A34A"_s, u"Sports"_s},
        {u"podcasts"_s, u"podcasts_title"_s, u"eyebrow_on_demand_audio"_s, u"mic"_s, u"#A855F7"_s, u"Podcasts"_s},
        {u"daily_dose"_s, u"fun_title"_s, u"daily_dose_eyebrow"_s, u"sentiment_satisfied"_s, u"#FACC15"_s,
         u"Daily Dose"_s},
        {u"audiobooks"_s, u"audiobooks_title"_s, u"audiobooks_eyebrow"_s, u"headphones"_s, u"#FFB627"_s,
         u"Audiobooks"_s},
        {u"cams"_s, u"cams_title"_s, u"cams_eyebrow"_s, u"videocam"_s, u"#94A3B8"_s, u"City Cams"_s},
        {u"classics"_s, u"documentaries"_s, u"classics_eyebrow"_s, u"theater_comedy"_s, u"#D8A657"_s,
         u"Documentaries"_s},
        {u"space"_s, u"space_hub_title"_s, u"space_hub_eyebrow"_s, u"public"_s, u"#38BDF8"_s, u"Earth & Satellites"_s},
        {u"trivia"_s, u"daily_trivia"_s, u"eyebrow_beat_your_streak"_s, u"quiz"_s, u"#2ED3EE"_s, u"Trivia"_s},
    };
    return cards;
}

// The files card stays in the table but is filtered out here, whatever the settings say.
bool discoverOfferedHere(const QString& id) { return id != u"files"_s; }

// A card must pass three tests: offered here, not hidden by the user, and switched on. An empty
// switchedOn counts as everything on.
QStringList offeredDiscoverIds(bool rowHidden, const QStringList& hiddenIds,
                               const std::function<bool(const QString&)>& switchedOn) {
    if (rowHidden) return {};
    static const QStringList ranked{u"hub"_s,      u"news"_s,       u"sports"_s, u"radio"_s,
                                    u"podcasts"_s, u"audiobooks"_s, u"trivia"_s};
    QStringList ids;
    for (const auto& card : discoverCards())
        if (discoverOfferedHere(card.id) && !hiddenIds.contains(card.id) && (!switchedOn || switchedOn(card.id)))
            ids << card.id;
    auto rank = [](const QString& id) {
        const qsizetype at = ranked.indexOf(id);
        // 7 is one past the last index of ranked, so unlisted cards come after trivia at 6. It
        // must grow if ranked does.
        return at < 0 ? 7 : static_cast<int>(at);
    };
    // Unlisted cards all tie at 7, and only a stable sort keeps them in table order: with
    // everything on, weather, daily_dose, cams, classics and space follow trivia.
    std::stable_sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return ids;
}

DiscoverLayout discoverLayout(double width) {
    // Finds how many cards of at least 150 fit with gaps of 12, after 20 is taken off the width.
    // One gap is added back because n cards have n - 1 gaps. Width 500 gives 492 / 162, so 3 cards
    // of (480 - 24) / 3 = 152. Width 1000 would fit 6 but is held at 5, each 186.4 wide. The lower
    // bound of 1 also keeps the division below from dividing by zero.
    const int n = std::clamp(static_cast<int>(std::floor((width - 20 + 12) / 162)), 1, 5);
    return {n, (width - 20 - (n - 1) * 12) / n};
}

std::vector<state::RowRole<DiscoverRow>> DiscoverRow::roles() {
    return {{"cardId", &DiscoverRow::cardId},
            {"title", &DiscoverRow::title},
            {"eyebrow", &DiscoverRow::eyebrow},
            {"icon", &DiscoverRow::icon},
            {"accent", &DiscoverRow::accent}};
}

DiscoverBeltState::DiscoverBeltState(QObject* parent) : DiscoverBeltState(ui::appContainer(), parent) {}

DiscoverBeltState::DiscoverBeltState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container) {
        // Each of these cells feeds the filter in refresh. The call is queued, so the rows are
        // rebuilt from the event loop and not inside a cell's change signal.
        for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
                 &m_container->cell(state::discoverRowHiddenProvider),
                 &m_container->cell(state::hiddenDiscoverProvider), &m_container->cell(state::remoteSourcesProvider)})
            connect(cell, &state::CellBase::changed, this,
                    [this] { QMetaObject::invokeMethod(this, &DiscoverBeltState::refresh, Qt::QueuedConnection); });
    }
    // The rows hold translated texts, so a new language needs them built again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &DiscoverBeltState::refresh);
    refresh();
}

void DiscoverBeltState::refresh() {
    if (!m_container) return;
    const auto sources = m_container->read(state::remoteSourcesProvider);
    const QStringList ids = offeredDiscoverIds(m_container->read(state::discoverRowHiddenProvider).state(),
                                               m_container->read(state::hiddenDiscoverProvider).state(),
                                               [&](const QString& id) { return sources.discoverOn(id); });
    auto& locale = i18n::LocaleController::instance();
    std::vector<DiscoverRow> rows;
    for (const QString& id : ids) {
        const auto& cards = discoverCards();
        // The search always finds a card, because the ids come from this same table; that is why
        // the result is used without a check.
        const auto it = std::find_if(cards.begin(), cards.end(), [&](const DiscoverCard& c) { return c.id == id; });
        rows.push_back({id, locale.tr(it->title), locale.tr(it->eyebrow), it->icon, it->accent});
    }
    m_rows.setRows(std::move(rows));
}

QString DiscoverBeltState::lastOpened() const { return lastOpenedCard(); }

QString DiscoverBeltState::takeLastOpened() {
    // Copied before the clear, since lastOpenedCard returns a reference to the shared string
    // itself.
    const QString id = lastOpenedCard();
    lastOpenedCard().clear();
    Q_EMIT lastOpenedChanged();
    return id;
}

void DiscoverBeltState::open(const QString& id) {
    if (!m_container) return;
    // Stored before anything opens, so the id is there even if this belt is destroyed while the
    // feature is showing.
    lastOpenedCard() = id;
    Q_EMIT lastOpenedChanged();
    // The hub is a shell tab and not a feature to wait for: returned is not emitted on this path,
    // and the id stays until takeLastOpened is called.
    if (id == u"hub"_s) {
        m_container->set(state::requestShellTabProvider, std::optional<int>(5));
        return;
    }
    runDetached(openThenReturn(id), u"discover card"_s);
}

QCoro::Task<> DiscoverBeltState::openThenReturn(QString id) {
    QPointer<DiscoverBeltState> self(this);
    auto opening = m_container->read(openDiscoverFeatureProvider)(id);
    co_await std::move(opening);
    // If the belt has gone, the id is left in place and a later instance can still take it.
    // Otherwise lastOpenedChanged comes first, from inside takeLastOpened, and returned follows
    // with the id.
    if (self) Q_EMIT returned(takeLastOpened());
}

} // namespace tarvo::features::home

namespace tarvo::features::home {

// The default opens nothing and completes at once, so openThenReturn goes straight on to returned.
const state::Provider<OpenDiscoverFeature> openDiscoverFeatureProvider{
    "openDiscoverFeatureProvider",
    [](state::Ref&) -> OpenDiscoverFeature { return [](QString) -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::features::home
