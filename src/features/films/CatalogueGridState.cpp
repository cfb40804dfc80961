/*
 * Turns the caller's sorted list into the rows, texts and body kind that the grid's views read.
 * Data flows one way: m_list is filtered into m_filtered (indexes into the list), the first
 * m_shown of these become tiles, and recomputeBody then picks what fills the page. Setters rerun
 * just the part of that chain they affect and end in changed(), on which the views read the
 * computed labels again. Picks of category and sort are not applied here: they go out as signals,
 * and the caller answers through the setters.
 */
#include "features/films/CatalogueGridState.h"

#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/health/PlaylistHealth.h"
#include "state/prefs/PrefHolders.h"
#include "state/scope/Scopes.h"
#include "state/vod/CatalogueLists.h"

#include <QTimer>

#include <algorithm>

namespace tarvo::ui {

namespace {

using i18n::trKey;

// One decimal is kept even for whole numbers (8 gives "8.0"); no rating gives an empty text.
QString ratingText(const std::optional<double>& rating) {
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

// A missing "id" or "name" key becomes an empty string; the entry itself is kept, so the order and
// length of the list stay.
QList<NamedChoice> choicesOf(const QVariantList& list) {
    QList<NamedChoice> out;
    out.reserve(list.size());
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        out.push_back({m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("name")).toString()});
    }
    return out;
}

QVariantList listOf(const QList<NamedChoice>& choices) {
    QVariantList out;
    out.reserve(choices.size());
    for (const NamedChoice& c : choices)
        out.push_back(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return out;
}

} // namespace

// The values are matched to the fields of CatalogueGridTitle by position, so a reordering there
// must be repeated in both overloads. Absent optional values become empty strings.
CatalogueGridTitle catalogueGridTitle(const Movie& movie) {
    return {movie.streamId(),
            movie.name(),
            movie.poster().value_or(QString()),
            movie.year().value_or(QString()),
            ratingText(movie.rating()),
            movie.playlistId().value_or(QString()),
            isAdultItemTitle(movie.name())};
}

CatalogueGridTitle catalogueGridTitle(const Series& series) {
    return {series.seriesId(),
            series.name(),
            series.cover().value_or(QString()),
            series.year().value_or(QString()),
            ratingText(series.rating()),
            series.playlistId().value_or(QString()),
            isAdultItemTitle(series.name())};
}

std::vector<state::RowRole<CatalogueTileRow>> CatalogueTileRow::roles() {
    return {{"title", &CatalogueTileRow::title},
            {"poster", &CatalogueTileRow::poster},
            {"subtitle", &CatalogueTileRow::subtitle},
            {"rating", &CatalogueTileRow::rating},
            {"playlistId", &CatalogueTileRow::playlistId},
            {"titleId", &CatalogueTileRow::titleId},
            {"source", &CatalogueTileRow::source},
            {"adult", &CatalogueTileRow::adult},
            {"placeholder", &CatalogueTileRow::placeholder}};
}

std::vector<state::RowRole<SortMenuRow>> SortMenuRow::roles() {
    return {{"sortIndex", &SortMenuRow::sortIndex},
            {"label", &SortMenuRow::label},
            {"current", &SortMenuRow::current},
            {"arrowUp", &SortMenuRow::arrowUp}};
}

// The delegated constructor has already built the tiles and body when m_tv is set; neither depends
// on it. With the other constructor m_tv stays false until setTvDevice is called.
CatalogueGridState::CatalogueGridState(QObject* parent) : CatalogueGridState(appContainer(), parent) {
    m_tv = DeviceTier::isTv();
}

// m_list starts as an empty list rather than null, because the filter, the tiles and items()
// dereference it without a check. A null container is allowed: the playlist conditions then count
// as absent.
CatalogueGridState::CatalogueGridState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_list(std::make_shared<const CatalogueGridList>()) {
    connect(&m_searchText, &TextController::textChanged, this, &CatalogueGridState::onSearchEdited);
    if (m_container) {
        auto& c = *m_container;
        // These are the three cells recomputeBody reads. The queued connection makes it run later
        // from the event loop, not in the middle of the cell's own change.
        for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
                 &c.cell(state::playlistUnusableProvider), &c.cell(state::vodProviderIsDownProvider),
                 &c.cell(state::vodPlaylistWithoutVodProvider)})
            connect(cell, &state::CellBase::changed, this, &CatalogueGridState::recomputeBody, Qt::QueuedConnection);
    }
    // Sort labels and empty-state texts are stored already translated, so both are made again; the
    // changed() they emit also makes the views re-read the labels translated on reading.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, [this] {
        rebuildTiles();
        recomputeBody();
    });
    rebuildTiles();
    recomputeBody();
}

CatalogueGridState::~CatalogueGridState() { m_debouncer.dispose(); }

// ---- the caller's parameters ----

CatalogueGridList CatalogueGridState::prepare(std::vector<CatalogueGridTitle> items) {
    // lowerNames runs parallel to items: refilter uses one index for both. The names are therefore
    // taken in list order, and items is moved into the result after the loop has finished reading
    // it.
    CatalogueGridList list;
    list.lowerNames.reserve(items.size());
    QString first;
    for (const CatalogueGridTitle& t : items) {
        list.lowerNames.push_back(t.title.toLower());
        // Once two playlists are found the comparison stops, but the loop goes on for the names.
        // Blank ids do not count as a playlist: "a", "", "a" is not mixed, "a", "", "b" is.
        if (list.mixedPlaylists) continue;
        const QString id = t.playlistId.trimmed();
        if (id.isEmpty()) continue;
        if (first.isEmpty()) first = id;
        else if (id != first) list.mixedPlaylists = true;
    }
    list.items = std::move(items);
    return list;
}

void CatalogueGridState::setItems(std::vector<CatalogueGridTitle> items) {
    setList(std::make_shared<const CatalogueGridList>(prepare(std::move(items))));
}

void CatalogueGridState::setList(std::shared_ptr<const CatalogueGridList> list) {
    // Null is replaced by an empty list to keep m_list dereferenceable. m_shown is left alone, so
    // a refreshed list shows as many titles as before.
    m_list = list ? std::move(list) : std::make_shared<const CatalogueGridList>();
    refilter();
}

// Nothing is cached from the statistics: the badge is worked out when read, so the signal is
// enough.
void CatalogueGridState::setStats(std::optional<CatalogueStats> stats) {
    m_stats = std::move(stats);
    Q_EMIT changed();
}

void CatalogueGridState::setScopeTotals(std::optional<qint64> total, std::optional<int> progressPercent) {
    m_scopeTotal = total;
    m_scopeProgress = progressPercent;
    Q_EMIT changed();
}

// A category change starts afresh: first page, no search, top of the grid. An equal id returns
// early and keeps the search and the scroll position.
void CatalogueGridState::setSelectedCategoryId(std::optional<QString> id) {
    if (id == m_selectedCategory) return;
    m_selectedCategory = std::move(id);
    resetPaging();
    if (!m_query.isEmpty()) {
        dropQuery();
        // The caller is told after the current call has returned, so its reaction to the empty
        // query does not run inside this setter.
        afterFrame([this] { Q_EMIT queryReported(QString()); });
    }
    refilter();
    Q_EMIT scrollToTop(false);
}

// Records the order the caller has applied; the titles are not sorted here. The filter does not
// depend on the order, so rebuilding the tiles and the sort menu is enough.
void CatalogueGridState::setSort(CatalogSort sort) {
    if (sort == m_sort) return;
    m_sort = sort;
    resetPaging();
    rebuildTiles();
    Q_EMIT scrollToTop(false);
}

void CatalogueGridState::setSelectedCategoryText(const QString& id) {
    setSelectedCategoryId(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void CatalogueGridState::setSortIndex(int index) {
    // rating serves as the highest valid index; anything outside the range is ignored and the
    // current order stays.
    if (index < 0 || index > static_cast<int>(CatalogSort::rating)) return;
    setSort(static_cast<CatalogSort>(index));
}

void CatalogueGridState::setReverse(bool on) {
    if (on == m_reverse) return;
    m_reverse = on;
    rebuildTiles(); // the sort menu's arrow; paging and scroll stay
}

// Just the change of the token counts, not its value. With no search active, paging is left as it
// is. Unlike a category change, this reports no empty query and asks for no scroll.
void CatalogueGridState::setSearchResetToken(int token) {
    if (token == m_resetToken) return;
    m_resetToken = token;
    if (m_query.isEmpty()) return;
    dropQuery();
    resetPaging();
    refilter();
}

// Defines a setter that ignores an unchanged value and otherwise runs recomputeBody, which emits
// changed(). Of the flags below, m_loading is the one that decides the body; for the others the
// call serves to notify the views.
#define TARVO_GRID_FLAG(setter, member)                                                                                \
    void CatalogueGridState::setter(bool on) {                                                                         \
        if (on == member) return;                                                                                      \
        member = on;                                                                                                   \
        recomputeBody();                                                                                               \
    }
TARVO_GRID_FLAG(setLoading, m_loading)
TARVO_GRID_FLAG(setIsSeries, m_isSeries)
TARVO_GRID_FLAG(setShowFilterRow, m_showFilterRow)
TARVO_GRID_FLAG(setShowCinemaEntry, m_showCinema)
TARVO_GRID_FLAG(setCanEditGroups, m_canEditGroups)
TARVO_GRID_FLAG(setCategoriesLoading, m_categoriesLoading)
TARVO_GRID_FLAG(setHasUpFromTop, m_hasUpFromTop)
TARVO_GRID_FLAG(setTvDevice, m_tv)
#undef TARVO_GRID_FLAG

void CatalogueGridState::setAlwaysShowPlaylistMarks(bool on) {
    if (on == m_alwaysMarks) return;
    m_alwaysMarks = on;
    rebuildTiles();
}

void CatalogueGridState::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    Q_EMIT changed();
}

// The icon is copied into m_stateIcon by recomputeBody, so a bare changed() would leave the old
// one on an empty page. The same holds for the title below.
void CatalogueGridState::setEmptyIcon(const QString& icon) {
    if (icon == m_emptyIcon) return;
    m_emptyIcon = icon;
    recomputeBody();
}

void CatalogueGridState::setEmptyTitle(const QString& text) {
    if (text == m_emptyTitle) return;
    m_emptyTitle = text;
    recomputeBody();
}

QVariantList CatalogueGridState::categoriesList() const { return listOf(m_categories); }
void CatalogueGridState::setCategoriesList(const QVariantList& list) { setCategories(choicesOf(list)); }
void CatalogueGridState::setCategories(QList<NamedChoice> categories) {
    if (categories == m_categories) return;
    m_categories = std::move(categories);
    Q_EMIT changed();
}

QVariantList CatalogueGridState::groupsList() const { return listOf(m_groups); }
void CatalogueGridState::setGroupsList(const QVariantList& list) { setGroups(choicesOf(list)); }
void CatalogueGridState::setGroups(QList<NamedChoice> groups) {
    if (groups == m_groups) return;
    m_groups = std::move(groups);
    Q_EMIT changed();
}

// ---- search, filter and paging ----

void CatalogueGridState::onSearchEdited() {
    // Set while dropQuery clears the field; without this check that clearing would count as an
    // edit by the user, with its own refilter and report.
    if (m_quiet) return;
    const QString text = m_searchText.text();
    m_query = text;
    resetPaging();
    refilter();
    Q_EMIT scrollToTop(false);
    // The grid filters at once on every edit; just the report to the caller is delayed. The
    // untrimmed text is what gets reported.
    if (!text.trimmed().isEmpty()) {
        QPointer<CatalogueGridState> self(this);
        m_debouncer.run([self, text] {
            if (self) Q_EMIT self->queryReported(text);
        });
    } else {
        // A blank field is reported without delay. The pending report has to be cancelled first,
        // or the earlier text could arrive after the empty one.
        m_debouncer.cancel();
        Q_EMIT queryReported(text);
    }
}

// The quiet flag is not set here, so the field's change is handled like typing: the list is
// refiltered and the caller gets the empty query.
void CatalogueGridState::clearSearch() { m_searchText.clear(); }

// Leaves refiltering and paging to the callers. The pending report is cancelled so that the
// dropped text is not reported afterwards.
void CatalogueGridState::dropQuery() {
    m_debouncer.cancel();
    m_query.clear();
    m_quiet = true;
    m_searchText.clear();
    m_quiet = false;
}

void CatalogueGridState::resetPaging() { m_shown = kPageSize; }

// Rebuilds the index list in the caller's order, ignoring case and outer blanks in the query. A
// title matches if its name contains the query or the brand alias matcher made from the query
// accepts it. Tiles are rebuilt before the body, so they are in place when bodyChanged() makes the
// view load the grid.
void CatalogueGridState::refilter() {
    m_filtered.clear();
    const QString q = m_query.trimmed().toLower();
    if (q.isEmpty()) {
        m_filtered.resize(m_list->items.size());
        for (size_t i = 0; i < m_filtered.size(); ++i) m_filtered[i] = int(i);
    } else {
        const auto alias = brandAliasMatcher(q);
        const std::vector<QString>& names = m_list->lowerNames;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].contains(q) || alias(names[i])) m_filtered.push_back(int(i));
    }
    rebuildTiles();
    recomputeBody();
}

void CatalogueGridState::rebuildTiles() {
    // Taken from the whole list rather than the matches, so the marks do not come and go while
    // searching.
    m_showMarks = m_alwaysMarks || m_list->mixedPlaylists;
    const int total = int(m_filtered.size());
    // m_shown is the number asked for and may exceed the matches; m_shownTiles is the number
    // really there. With 50 asked for and 12 matches it is 12, and hasMore() is false.
    m_shownTiles = std::clamp(m_shown, 0, total);
    std::vector<CatalogueTileRow> rows;
    rows.reserve(size_t(m_shownTiles + m_columns));
    for (int i = 0; i < m_shownTiles; ++i) {
        const int src = m_filtered[size_t(i)];
        const CatalogueGridTitle& t = m_list->items[size_t(src)];
        // The list position makes the key unique: titles of two playlists may share an id.
        rows.push_back({t.playlistId + u'|' + t.id + u'#' + QString::number(src), src, t.title, t.poster, t.subtitle,
                        t.rating, t.playlistId, t.id, t.adult, false});
    }
    // A full row of placeholders follows while matches remain. Their keys carry the column number,
    // so they stay the same from page to page.
    if (m_shownTiles < total)
        for (int i = 0; i < m_columns; ++i) {
            CatalogueTileRow more;
            more.rowKey = QStringLiteral("~more:") + QString::number(i);
            more.placeholder = true;
            rows.push_back(std::move(more));
        }
    m_tiles.setRows(std::move(rows));

    // The sort menu is rebuilt along with the tiles, which is why setSort, setReverse and a
    // language change need just this one call.
    std::vector<SortMenuRow> entries;
    for (const SortMenuEntry& e : sortMenuEntries(m_sort, m_reverse))
        entries.push_back({static_cast<int>(e.sort), trKey(e.labelKey), e.current, e.arrowUp});
    m_sortRows.setRows(std::move(entries));
    Q_EMIT changed();
}

void CatalogueGridState::setColumns(int columns) {
    // At least one column, so that the placeholder row cannot be empty while more titles follow.
    columns = std::max(1, columns);
    if (columns == m_columns) return;
    m_columns = columns;
    rebuildTiles();
}

// Adds one page when the view nears the end; 120 matches show as 50, then 100, then 120. Reports
// that come while another body is shown or when everything is out are ignored.
void CatalogueGridState::scrolled(double offset, double maxOffset) {
    const int total = int(m_filtered.size());
    if (m_body != u"grid" || m_shown >= total) return;
    // With a largest offset of 5000 the next page is added from 4400 on.
    if (offset < maxOffset - kLoadMoreWithinPx) return;
    m_shown = std::min(m_shown + kPageSize, total);
    rebuildTiles();
}

// Up to and including kJumpOverPx the move is animated; farther down the grid jumps at once.
void CatalogueGridState::jumpToTop(double offset) { Q_EMIT scrollToTop(!(offset > kJumpOverPx)); }

// ---- empty states ----

void CatalogueGridState::recomputeBody() {
    const QString before = m_body;
    m_stateIcon.clear();
    m_stateTitle.clear();
    m_stateMessage.clear();
    const bool unusable = m_container && m_container->read(state::playlistUnusableProvider);
    if (m_loading) {
        m_body = QStringLiteral("skeleton");
    } else if (unusable) {
        m_body = QStringLiteral("expired");
    } else if (m_filtered.empty()) {
        m_body = QStringLiteral("empty");
        const auto down = m_container ? m_container->read(state::vodProviderIsDownProvider) : std::nullopt;
        const auto plain = m_container ? m_container->read(state::vodPlaylistWithoutVodProvider) : std::nullopt;
        const QString q = m_query.trimmed();
        // The causes are tried from the outside in: a provider that is down or a playlist without
        // VOD explains the empty page better than the search text, so either wins even while a
        // query is entered.
        if (down) {
            m_stateIcon = QStringLiteral("cloud_off");
            m_stateTitle = trKey(QStringLiteral("provider_down_title"));
            m_stateMessage =
                trKey(QStringLiteral("provider_down_body")).replace(QStringLiteral("{playlist}"), down->name);
        } else if (plain) {
            m_stateIcon = m_emptyIcon;
            m_stateTitle = m_emptyTitle;
            m_stateMessage =
                trKey(QStringLiteral("catalogue_plain_m3u_body")).replace(QStringLiteral("{playlist}"), plain->name);
        } else if (!q.isEmpty()) {
            m_stateIcon = QStringLiteral("search_off");
            m_stateTitle = i18n::fillPlaceholder(trKey(QStringLiteral("catalogue_no_matches")), u"%s", q);
            // The hint depends on whether a category is selected: with one it suggests another
            // search, without one it uses the text about searching loaded titles.
            m_stateMessage = trKey(m_selectedCategory ? QStringLiteral("catalogue_try_other_search")
                                                      : QStringLiteral("catalogue_search_loaded_only"));
        } else {
            m_stateIcon = m_emptyIcon;
            m_stateTitle = m_emptyTitle;
            m_stateMessage = trKey(QStringLiteral("catalogue_try_other_genre"));
        }
    } else {
        m_body = QStringLiteral("grid");
    }
    // changed() goes out each time, since the texts may differ within the same body; bodyChanged()
    // is kept for a new kind, so the view does not reload its body for a new message.
    Q_EMIT changed();
    if (m_body != before) Q_EMIT bodyChanged();
}

// ---- the filter bar ----

BadgeInputs CatalogueGridState::badgeInputs() const {
    // The order follows the fields of BadgeInputs.
    return {m_query, m_selectedCategory, m_stats, m_scopeTotal, m_scopeProgress};
}

QString CatalogueGridState::searchHint() const { return trKey(QStringLiteral("search")) + u' ' + m_title; }

QString CatalogueGridState::badgeNumber() const {
    const auto n = badgeCount(badgeInputs(), qsizetype(m_filtered.size()));
    return n ? formatCatalogueCount(*n) : QString();
}

QString CatalogueGridState::badgePercentText() const {
    const auto p = badgePercent(badgeInputs());
    return p ? QString::number(*p) + u'%' : QString();
}

QString CatalogueGridState::categoryLabel() const {
    return categorySelectorLabel(m_selectedCategory, m_categories, m_groups, m_showCinema,
                                 trKey(QStringLiteral("all_categories")),
                                 trKey(QStringLiteral("whats_on_at_the_movies")));
}

QString CatalogueGridState::sortLabel() const { return trKey(QString::fromLatin1(catalogSortLabelKey(m_sort))); }

// Checked against the titles shown, so a placeholder tile is refused. The tile index is mapped
// back to the caller's list: with matches at 3 and 8, tile 1 emits opened(8).
void CatalogueGridState::open(int tileIndex) {
    if (tileIndex < 0 || tileIndex >= m_shownTiles) return;
    Q_EMIT opened(m_filtered[size_t(tileIndex)]);
}

void CatalogueGridState::upFromTop() {
    if (m_hasUpFromTop) Q_EMIT upFromTopRequested();
}

// m_sort stays as it is until the caller answers with setSort, so the menu keeps marking the
// applied order.
void CatalogueGridState::pickSort(int sortIndex) {
    if (sortIndex < 0 || sortIndex > static_cast<int>(CatalogSort::rating)) return;
    Q_EMIT sortChosen(sortIndex);
}

void CatalogueGridState::pickCategory(const QString& id) {
    // The scope is narrowed before the signal, so a listener that reads it already finds the
    // active playlist. The empty id for all categories leaves the scope as it is.
    if (!id.isEmpty() && m_container && m_container->read(state::vodScopeProvider) == state::kAllPlaylists) {
        // A category belongs to one playlist: browse it there (for this run only).
        m_container->set(state::vodScopeProvider,
                         state::Scope(state::activePlaylistId(m_container->read(state::activePlaylistProvider))));
    }
    Q_EMIT categoryChosen(id);
}

void CatalogueGridState::pickEditGroups() {
    if (m_canEditGroups) Q_EMIT editGroupsRequested();
}

// Expects the new scope to be in its cell already, since that value is what gets saved. Without a
// container or preferences nothing is saved, but the category is still reset.
void CatalogueGridState::playlistScopeChosen() {
    if (m_container) {
        if (Preferences* prefs = m_container->read(state::preferencesProvider))
            state::saveVodScope(*prefs, m_container->read(state::vodScopeProvider));
    }
    Q_EMIT categoryChosen(QString());
}

// A zero timer runs the function from the event loop after the current call. With this object as
// context, it is dropped if the grid is destroyed first.
void CatalogueGridState::afterFrame(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }

} // namespace tarvo::ui
