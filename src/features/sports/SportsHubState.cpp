/*
 * Feeds the lists of the sports hub, its category page and its search from the container's cells,
 * and turns a choice in them into playback or a new page. A changed cell leads to a refresh that
 * rebuilds the rows of a list model. A clip row carries its position in the full list, and the
 * play methods find the clip again by that position, so rows and stored list have to be written in
 * the same refresh. The results rail is a separate object that lives only while the first chip is
 * selected and turns its pages by timer.
 */
#include "features/sports/SportsHubState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/guide/GuideGridSeam.h"
#include "state/news/NewsFeeds.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/shell/ShellCells.h"
#include "widgets/navigation/PagePush.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::sports {

namespace {

// Both the cut into rows in categoryRows() and the offset in beltOf() use this value; if they
// differed, a card would play another clip than the one it shows.
constexpr int kRowClips = 10;
constexpr int kCategoryShown = 50;
constexpr int kFilmsShown = 20;
constexpr int kTickerItems = 15;

// `offset` is where `clips` begins in the full list, so `source` counts through that list and not
// through the row. With offset 10, the third clip of the row gets source 12. The row key is built
// from list and source, so it stays unique across the rows of one category.
std::vector<SportClipRow> clipRows(const QString& list, const QList<state::ArchiveClip>& clips, int offset = 0) {
    std::vector<SportClipRow> rows;
    rows.reserve(std::size_t(clips.size()));
    for (qsizetype i = 0; i < clips.size(); ++i)
        rows.push_back({list, int(offset + i), clips[i].id, clips[i].title, clips[i].subtitle, clips[i].thumb()});
    return rows;
}

// An index outside the list is ignored, which covers a card pressed after its list shrank or went
// away. The whole list goes along with the clip as its related clips.
void playFrom(state::Container* container, const QList<state::ArchiveClip>& list, int source) {
    if (!container || source < 0 || source >= list.size()) return;
    runDetached(container->read(state::openArchivePlayerProvider)(list[source], list), u"sports clip"_s);
}

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// container is held by QPointer and tested again after the wait, since it can be destroyed while
// the request is being built.
QCoro::Task<> playSportFilm(QPointer<state::Container> container, Movie film) {
    if (!container) co_return;
    auto building = state::buildVodPlayable(*container, std::move(film));
    std::optional<playback::Playable> playable = co_await std::move(building);
    // A film whose play request cannot be built opens nothing.
    if (!playable || !container) co_return;
    auto opening = state::openPlayer(QCoreApplication::instance(), *container, std::move(*playable));
    co_await std::move(opening);
}

// Shows the guide with no category and no start channel, waits for its answer and opens the player
// with it. An empty answer means nothing was chosen and ends the coroutine without a player.
QCoro::Task<> openStandaloneGuide(QPointer<state::Container> container) {
    if (!container) co_return;
    auto showing = container->read(state::guideGridSeamProvider)
                       ->show({.categoryId = std::nullopt, .startChannelId = {}, .autofocus = true});
    std::optional<playback::Playable> chosen = co_await std::move(showing);
    if (!chosen || !container) co_return;
    auto opening = state::openPlayer(QCoreApplication::instance(), *container, std::move(*chosen));
    co_await std::move(opening);
}

} // namespace

// The position in this list is the chip index that select() and m_selected use. "for_you" has to
// stay first, because refresh() treats index 0 as the mix and never looks up its empty categories.
// The category names are keys into the archive and also appear untranslated in belt headings,
// while the label keys go through the translation tables.
const QList<SportChip>& sportChips() {
    static const QList<SportChip> chips{
        {u"for_you"_s, u"star"_s, QColor(0xFB, 0xBF, 0x24), {}},
        {u"sport_football"_s, u"sports_soccer"_s, QColor(0x22, 0xC5, 0x5E), {u"Football"_s, u"Best goals"_s}},
        {u"sport_boxing"_s, u"sports_mma"_s, QColor(0xEF, 0x44, 0x44), {u"Boxing"_s, u"Best of boxing"_s}},
        {u"sport_ufc_mma"_s, u"sports_kabaddi"_s, QColor(0xA7, 0x8B, 0xFA), {u"UFC & MMA"_s}},
        {u"sport_cricket"_s, u"sports_cricket"_s, QColor(0x34, 0xD3, 0x99), {u"Cricket"_s}},
        {u"sport_rugby"_s, u"sports_rugby"_s, QColor(0xF5, 0x9E, 0x0B), {u"Rugby"_s}},
        {u"sport_basketball"_s,
         u"sports_basketball"_s,
         QColor(0xFB, 0x92, 0x3C),
         {u"Basketball"_s, u"Great finishes"_s}},
        {u"sport_baseball"_s, u"sports_baseball"_s, QColor(0x60, 0xA5, 0xFA), {u"Baseball"_s, u"Hidden classics"_s}},
        {u"sport_world_cups"_s, u"emoji_events"_s, QColor(0xFA, 0xCC, 0x15), {u"World Cup classics"_s}},
        {u"sport_nfl"_s, u"sports_football"_s, QColor(0xC2, 0x70, 0x3A), {u"NFL classics"_s}},
        {u"sport_tennis"_s, u"sports_tennis"_s, QColor(0xCD, 0xDC, 0x39), {u"Tennis"_s}},
        {u"sport_motorsport"_s, u"sports_motorsports"_s, QColor(0xF4, 0x3F, 0x5E), {u"Motorsport"_s}},
        {u"sport_golf"_s, u"sports_golf"_s, QColor(0x86, 0xEF, 0xAC), {u"Golf"_s}},
        {u"sport_olympics"_s, u"emoji_events"_s, QColor(0x38, 0xBD, 0xF8), {u"Olympics"_s}},
        {u"sport_wrestling"_s, u"sports_handball"_s, QColor(0xE8, 0x79, 0xF9), {u"Wrestling"_s}},
        {u"sport_ice_hockey"_s, u"sports_hockey"_s, QColor(0x67, 0xE8, 0xF9), {u"Ice hockey"_s}},
        {u"sport_hockey"_s, u"sports_hockey"_s, QColor(0xFB, 0x92, 0x3C), {u"Field hockey"_s}}};
    return chips;
}

// The delegates see the role names, not the fields: "glyph" reads `icon`.
std::vector<state::RowRole<SportChipRow>> SportChipRow::roles() {
    return {{"index", &SportChipRow::index},
            {"label", &SportChipRow::label},
            {"glyph", &SportChipRow::icon},
            {"tint", &SportChipRow::tint},
            {"selected", &SportChipRow::selected}};
}

// "list" and "source" together are the arguments SportsHubState::play() takes.
std::vector<state::RowRole<SportClipRow>> SportClipRow::roles() {
    return {{"list", &SportClipRow::list},   {"source", &SportClipRow::source},     {"clipId", &SportClipRow::clipId},
            {"title", &SportClipRow::title}, {"subtitle", &SportClipRow::subtitle}, {"thumb", &SportClipRow::thumb}};
}

std::vector<state::RowRole<SportBeltRow>> SportBeltRow::roles() {
    return {{"beltId", &SportBeltRow::beltId},
            {"heading", &SportBeltRow::title},
            {"category", &SportBeltRow::category},
            {"viewAll", &SportBeltRow::viewAll},
            {"clips", &SportBeltRow::clips}};
}

// "source" is the index into m_filmList that playFilm() expects.
std::vector<state::RowRole<SportFilmRow>> SportFilmRow::roles() {
    return {{"source", &SportFilmRow::source}, {"title", &SportFilmRow::title}, {"poster", &SportFilmRow::poster}};
}

// For a slot that is not filled, the text roles are all empty strings, so "filled" is the role to
// test.
std::vector<state::RowRole<ResultSlotRow>> ResultSlotRow::roles() {
    return {{"slot", &ResultSlotRow::slot},
            {"filled", &ResultSlotRow::filled},
            {"competition", &ResultSlotRow::competition},
            {"homeTeam", &ResultSlotRow::homeTeam},
            {"awayTeam", &ResultSlotRow::awayTeam},
            {"homeScore", &ResultSlotRow::homeScore},
            {"awayScore", &ResultSlotRow::awayScore},
            {"homeBadge", &ResultSlotRow::homeBadge},
            {"awayBadge", &ResultSlotRow::awayBadge}};
}

// Cuts the first 50 clips into rows of ten, the last one holding the remainder: 23 clips give rows
// of 10, 10 and 3, and 57 give five full rows. An empty list gives no rows.
QList<QList<state::ArchiveClip>> categoryRows(const QList<state::ArchiveClip>& clips) {
    QList<QList<state::ArchiveClip>> rows;
    const qsizetype shown = std::min<qsizetype>(clips.size(), kCategoryShown);
    for (qsizetype at = 0; at < shown; at += kRowClips)
        rows.append(clips.mid(at, std::min<qsizetype>(kRowClips, shown - at)));
    return rows;
}

// Sorts a copy of the categories by size. The sort is stable, so categories of equal size keep
// their archive order and the mix does not shuffle between refreshes: sizes 5, 9, 5 come out as
// the 9, then the two 5s as they stood. A category with a single clip gives just that one.
QList<state::ArchiveClip> featuredClips(const state::ArchiveByCategory& archive) {
    auto categories = archive.categories;
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    QList<state::ArchiveClip> featured;
    for (const auto& [name, clips] : categories) featured.append(clips.mid(0, 2));
    if (featured.size() > 20) featured.resize(20);
    return featured;
}

// Compares in lower case on both sides and ignores spaces around the query. A clip is added once
// however many of its fields match, and the matches keep the archive's order.
QList<state::ArchiveClip> searchArchive(const QList<state::ArchiveClip>& clips, const QString& query) {
    const QString q = query.trimmed().toLower();
    // SportsSearchState::refresh() applies the same limit to choose its status, so the two have to
    // change together.
    if (q.size() < 2) return {};
    QList<state::ArchiveClip> found;
    for (const state::ArchiveClip& clip : clips)
        if (clip.title.toLower().contains(q) || clip.category.toLower().contains(q) ||
            clip.subtitle.toLower().contains(q))
            found.append(clip);
    return found;
}

// ---- the results rail ----

ResultsRailState::ResultsRailState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Listens to one cell per league. The key, including its `true`, has to equal the one
    // refresh() reads with, or changes would arrive for other cells than those shown.
    if (m_container)
        for (const state::ResultLeague& league : state::resultLeagues())
            connect(&m_container->cell(state::sportsEventsProvider, state::LeagueKey{league.id, true}),
                    &state::CellBase::changed, this, [this] { m_refreshLater.request(); });
    // Fills the first page at once from whatever the cells already hold, before the rotation
    // starts.
    refresh();
    arm();
}

ResultsRailState::~ResultsRailState() {
    // The pending callback captures `this`, and the hub drops the rail in the middle of a round
    // whenever another chip is chosen.
    if (m_timer) Clock::instance().cancel(*m_timer);
}

// Sets a single shot that sets the next one itself, so at most one timer is pending and m_timer
// holds its id.
void ResultsRailState::arm() {
    m_timer = Clock::instance().callLater(kRotateMs, this, [this] {
        // This shot has fired, so its id is dropped before the destructor could try to cancel it.
        m_timer.reset();
        // A round is skipped while the user looks at a card.
        if (!m_focused) {
            // The tick counts rounds, not pages. page() works the page out from the tick and the
            // current number of entries, so the count needs no reset when the results change.
            ++m_tick;
            publishPage();
            Q_EMIT changed();
            // With a single page the round still counts, but there is no turn to announce.
            if (pages() > 1) Q_EMIT pageTurned();
        }
        // Also runs after a skipped round, otherwise the rotation would stop for good once a card
        // had focus.
        arm();
    });
}

// The timer keeps its rhythm. With focus gained 8 s into a round and lost at 10 s, the turn due at
// 9 s is skipped and the next comes at about 18 s.
void ResultsRailState::setFocused(bool focused) {
    if (focused == m_focused) return;
    m_focused = focused;
    Q_EMIT changed();
}

// Collects the events of the leagues, lets assembleResults() merge them and publishes only when
// the merged list differs. The rows are written before changed() goes out, so listeners find
// entries and cards in agreement.
void ResultsRailState::refresh() {
    if (!m_container) return;
    QList<std::optional<QList<state::SportsEvent>>> perLeague;
    for (const state::ResultLeague& league : state::resultLeagues()) {
        const auto& cell = m_container->read(state::sportsEventsProvider, state::LeagueKey{league.id, true});
        // A league without a value still takes its place as nullopt, which keeps the list aligned
        // with the order of resultLeagues().
        perLeague.append(cell.value() ? std::optional(*cell.value()) : std::nullopt);
    }
    QList<state::ResultEntry> entries = state::assembleResults(perLeague);
    if (entries == m_entries) return;
    m_entries = std::move(entries);
    publishPage();
    Q_EMIT changed();
}

// Writes the three entries of the current page into the card model. It has to run after each
// change of m_entries or m_tick, as the model does not follow them by itself. With 7 entries, page
// 2 starts at entry 6: slot 0 is filled, slots 1 and 2 are not.
void ResultsRailState::publishPage() {
    std::vector<ResultSlotRow> rows;
    const int first = page() * 3;
    for (int slot = 0; slot < 3; ++slot) {
        const int at = first + slot;
        if (at >= m_entries.size()) {
            // The unfilled slot keeps its row, so a short last page still has three.
            rows.push_back({.slot = slot});
            continue;
        }
        const state::ResultEntry& entry = m_entries[at];
        rows.push_back({slot, true, state::resultCompetition(entry), entry.event.homeTeam, entry.event.awayTeam,
                        entry.event.homeScore, entry.event.awayScore, entry.event.homeBadge, entry.event.awayBadge});
    }
    // Without results the three unfilled slots are dropped too, in line with shown() being false.
    if (m_entries.isEmpty()) rows.clear();
    m_slots.setRows(std::move(rows));
}

// Finds the entry with the same page arithmetic as publishPage(), so `slot` refers to the page now
// on show. When it returns false, the detail of the card opened before stays as it was.
bool ResultsRailState::openDetail(int slot) {
    const int at = page() * 3 + slot;
    if (slot < 0 || slot > 2 || at >= m_entries.size()) return false;
    const state::ResultEntry& entry = m_entries[at];
    if (!state::resultHasDetail(entry.event)) return false;
    m_detailTitle = state::resultCompetition(entry);
    m_detailWhen = state::resultWhen(entry.event).trimmed();
    const std::optional<int> outcome = state::resultOutcome(entry.event);
    // The outcome property is a plain int, so "none" needs a value outside -1 to 1.
    m_detailOutcome = outcome ? *outcome : 2;
    // These are copies, so an open detail keeps its match when the rail turns or the results
    // change.
    m_detail = {{u"homeTeam"_s, entry.event.homeTeam},   {u"awayTeam"_s, entry.event.awayTeam},
                {u"homeScore"_s, entry.event.homeScore}, {u"awayScore"_s, entry.event.awayScore},
                {u"homeBadge"_s, entry.event.homeBadge}, {u"awayBadge"_s, entry.event.awayBadge}};
    Q_EMIT detailChanged();
    return true;
}

// ---- the hub ----

SportsHubState::SportsHubState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    // Each cell drives its own part: the archive the chips and belts, the news the headlines, the
    // film cell the films.
    if (m_container) {
        connect(&m_container->cell(state::sportsArchiveByCategoryProvider), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
        connect(&m_container->cell(state::sportsNewsProvider), &state::CellBase::changed, this,
                [this] { refreshHeadlines(); });
        connect(&m_container->cell(state::sportVodProvider), &state::CellBase::changed, this,
                [this] { refreshFilms(); });
    }
    // Chip names and belt titles come from the translation tables; the headline ages too.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, [this] {
        m_refreshLater.request();
        refreshHeadlines();
    });
    // Index 0 is selected from the start and select(0) would return false then, so the first rail
    // has to be made here.
    m_results = std::make_unique<ResultsRailState>(m_container);
    refresh();
    refreshHeadlines();
    refreshFilms();
}

SportsHubState::~SportsHubState() = default;

// Choosing the current chip again or an index out of range changes nothing and returns false.
bool SportsHubState::select(int index) {
    if (index == m_selected || index < 0 || index >= sportChips().size()) return false;
    m_selected = index;
    // The rail lives with "For you": coming back starts it again on its first page.
    m_results = index == 0 ? std::make_unique<ResultsRailState>(m_container) : nullptr;
    // Runs directly and before the signal, so that belts, chips and `results` already belong to
    // the new chip when selectedChanged() is heard.
    refresh();
    Q_EMIT selectedChanged();
    return true;
}

// Builds one belt row and fills its clip model. The model is kept per belt id and used again, so
// the `clips` pointer in the row stays the same over refreshes and an unchanged belt compares
// equal even when its clips were replaced.
SportBeltRow SportsHubState::beltOf(const QString& beltId, const QString& title, const QString& category, bool viewAll,
                                    const QList<state::ArchiveClip>& shown, const QString& list) {
    auto& model = m_beltModels[beltId];
    if (!model) model = std::make_unique<state::RowListModel<SportClipRow>>();
    // The row number is the part of the id after the last colon: "cat:Football:2" gives 2, so the
    // row starts at source 20. Ids passed in have to end that way. The featured belt holds its
    // whole list and starts at 0.
    const qsizetype offset = beltId.section(u':', -1).toInt() * kRowClips;
    model->setRows(clipRows(list, shown, list == u"featured"_s ? 0 : int(offset)));
    return {beltId, title, category, viewAll, model.get()};
}

// Rebuilds chips, belts and the lists behind them for the selected chip. The chips are included
// because the selected mark and the translated label are part of their rows.
void SportsHubState::refresh() {
    if (!m_container) return;
    const state::ArchiveByCategory archive = m_container->read(state::sportsArchiveByCategoryProvider);
    std::vector<SportChipRow> chips;
    for (qsizetype i = 0; i < sportChips().size(); ++i) {
        const SportChip& chip = sportChips()[i];
        chips.push_back({int(i), i18n::trKey(chip.labelKey), chip.icon, chip.colour, i == m_selected});
    }
    m_chips.setRows(std::move(chips));

    std::vector<SportBeltRow> belts;
    // Lists of the chip shown before are forgotten here, so play() with one of their names finds
    // nothing.
    m_lists.clear();
    if (m_selected == 0) {
        const QList<state::ArchiveClip> featured = featuredClips(archive);
        if (!featured.isEmpty()) {
            m_lists[u"featured"_s] = featured;
            belts.push_back(
                beltOf(u"featured:0"_s, i18n::trKey(u"sports_featured_archive"_s), {}, false, featured, u"featured"_s));
        }
    } else {
        // A chip can cover several categories, whose rows follow one another: the football chip
        // shows "Football", then "Best goals". A category without clips gets no heading either.
        for (const QString& category : sportChips()[m_selected].categories) {
            const QList<state::ArchiveClip> all = archive.of(category);
            if (all.isEmpty()) continue;
            const QString list = u"cat:"_s + category;
            // Stores the full list, beyond the 50 clips shown, so the player gets all of the
            // category as related clips and the row sources index straight into it.
            m_lists[list] = all;
            const auto rows = categoryRows(all);
            for (qsizetype r = 0; r < rows.size(); ++r) {
                const bool first = r == 0;
                // Only the first row carries the heading and the view-all flag. With 63 clips it
                // reads "63" after the category name and sets viewAll, while exactly 50 leave it
                // off because all of them are already shown.
                belts.push_back(beltOf(list + u':' + QString::number(r),
                                       first ? category + u"  \u00b7  "_s + QString::number(all.size()) : QString(),
                                       category, first && all.size() > kCategoryShown, rows[r], list));
            }
        }
    }
    m_belts.setRows(std::move(belts));
}

// Titles and stamps are filled in pairs, so the same index in both belongs to one item. A cell
// without a value empties the two lists.
void SportsHubState::refreshHeadlines() {
    if (!m_container) return;
    const auto& cell = m_container->read(state::sportsNewsProvider);
    QStringList headlines;
    QStringList stamps;
    if (const auto* items = cell.value())
        for (qsizetype i = 0; i < items->size() && i < kTickerItems; ++i) {
            headlines << items->at(i).title;
            stamps << state::tickerStamp(items->at(i));
        }
    // The stamps are compared as well, so a new stamp under the same titles still reaches the
    // page.
    if (headlines == m_headlines && stamps == m_stamps) return;
    m_headlines = headlines;
    m_stamps = stamps;
    Q_EMIT headlinesChanged();
}

// Cuts the list to 20 films before building the rows, so a row's source is also its index in
// m_filmList. A cell without a value gives an empty list, and a film without a poster an empty
// poster text.
void SportsHubState::refreshFilms() {
    if (!m_container) return;
    const auto& cell = m_container->read(state::sportVodProvider);
    m_filmList = cell.value() ? cell.value()->mid(0, kFilmsShown) : QList<Movie>{};
    std::vector<SportFilmRow> rows;
    for (qsizetype i = 0; i < m_filmList.size(); ++i)
        rows.push_back({int(i), m_filmList[i].name(), m_filmList[i].poster().value_or(QString())});
    m_films.setRows(std::move(rows));
    Q_EMIT filmsChanged();
}

// An unknown name gives an empty list, against which playFrom() rejects any index.
QList<state::ArchiveClip> SportsHubState::listOf(const QString& list) const {
    const auto it = m_lists.find(list);
    return it == m_lists.end() ? QList<state::ArchiveClip>{} : it->second;
}

void SportsHubState::play(const QString& list, int source) { playFrom(m_container, listOf(list), source); }

// The film is copied into the coroutine, so a refresh that replaces m_filmList meanwhile does not
// change what gets played.
void SportsHubState::playFilm(int source) {
    if (source < 0 || source >= m_filmList.size()) return;
    runDetached(playSportFilm(m_container, m_filmList[source]), u"sport film"_s);
}

// The page state has no parent and the hub keeps no pointer to it. showRootPage() receives it
// twice, as the page's `category` property and as the last argument.
void SportsHubState::openCategory(const QString& category) {
    if (!m_container) return;
    auto* page = new ArchiveCategoryState(m_container, category);
    runDetached(ui::showRootPage({u"TarvoTV.Sports"_s,
                                  u"ArchiveCategoryScreen"_s,
                                  u"qrc:/sports/ArchiveCategoryRoute.qml"_s,
                                  {{u"category"_s, QVariant::fromValue(page)}}},
                                 u"SPORTS"_s, page),
                u"sports category"_s);
}

// Hands its state over as openCategory() does. The search begins without a query, so its status is
// "none" until setQuery() is called.
void SportsHubState::openSearch() {
    if (!m_container) return;
    auto* page = new SportsSearchState(m_container);
    runDetached(ui::showRootPage({u"TarvoTV.Sports"_s,
                                  u"SportsSearchScreen"_s,
                                  u"qrc:/sports/SportsSearchRoute.qml"_s,
                                  {{u"search"_s, QVariant::fromValue(page)}}},
                                 u"SPORTS"_s, page),
                u"sports search"_s);
}

// Only writes the request into the cell; the hub itself is not closed here.
void SportsHubState::liveTv() {
    if (m_container) m_container->set(state::requestShellTabProvider, std::optional<int>(1));
}

// Needs no check of its own, because the coroutine ends at once on a null container. It holds
// nothing of the hub and can go on after the hub is gone.
void SportsHubState::openGuide() { runDetached(openStandaloneGuide(m_container), u"sports guide"_s); }

// ---- the category page and the search ----

ArchiveCategoryState::ArchiveCategoryState(state::Container* container, QString category, QObject* parent)
    : QObject(parent), m_container(container), m_category(std::move(category)) {
    if (m_container)
        connect(&m_container->cell(state::sportsArchiveByCategoryProvider), &state::CellBase::changed, this,
                [this] { refresh(); });
    refresh();
}

// Takes the category whole, without the 50-clip limit of the hub's belts. Rows and m_list are
// replaced together, so a row's source is its index in m_list.
void ArchiveCategoryState::refresh() {
    if (!m_container) return;
    m_list = m_container->read(state::sportsArchiveByCategoryProvider).of(m_category);
    m_clips.setRows(clipRows(u"category"_s, m_list));
    Q_EMIT changed();
}

void ArchiveCategoryState::play(int source) { playFrom(m_container, m_list, source); }

SportsSearchState::SportsSearchState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Listens to the flat archive cell, not to the one by category. No first refresh is needed, as
    // an empty query finds nothing and the status already starts as "none".
    if (m_container)
        connect(&m_container->cell(state::sportsArchiveProvider), &state::CellBase::changed, this,
                [this] { refresh(); });
}

// Compares the text as typed, so adding a space counts as a change and searches again, with the
// same matches.
void SportsSearchState::setQuery(const QString& text) {
    if (text == m_query) return;
    m_query = text;
    refresh();
}

// Runs on a new query and on a changed archive, so open results follow the archive. An archive
// without a value is searched as an empty one.
void SportsSearchState::refresh() {
    if (!m_container) return;
    const auto& cell = m_container->read(state::sportsArchiveProvider);
    const QList<state::ArchiveClip> all = cell.value() ? *cell.value() : QList<state::ArchiveClip>{};
    m_found = searchArchive(all, m_query);
    m_results.setRows(clipRows(u"search"_s, m_found));
    // A query that is too short also leaves m_found empty, so its length has to be tested first:
    // "f " trims to one letter and gives "none", while a longer query without matches gives
    // "empty".
    m_status = m_query.trimmed().size() < 2 ? u"none"_s : (m_found.isEmpty() ? u"empty"_s : u"results"_s);
    Q_EMIT changed();
}

// The related clips are the matches, not the whole archive.
void SportsSearchState::play(int source) { playFrom(m_container, m_found, source); }

// The hub state is made for this one showing and handed to the page with `activity`, which may be
// empty. With a null container the task completes at once and no page opens.
QCoro::Task<> showSportsHub(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    auto* hub = new SportsHubState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Sports"_s,
                                     u"SportsHubScreen"_s,
                                     u"qrc:/sports/SportsHubRoute.qml"_s,
                                     {{u"hub"_s, QVariant::fromValue(hub)}, {u"activity"_s, activity}}},
                                    u"SPORTS"_s, hub);
    co_await std::move(showing);
}

} // namespace tarvo::features::sports
