#pragma once

// The behaviour of the catalogue's poster grid of films or series: the search filter (with the
// streaming-brand aliases), paging in steps of 50 with a placeholder row while more follow, the
// debounced report of the search text, the resets when the caller changes category or sort, the
// jump to the top, the empty states, the playlist marks and the filter bar's badge, category
// label and picks. The caller hands it an already sorted list and listens to its signals; the
// views (CatalogueGrid.qml and the filter bar) only lay it out.

#include "core/utils/Debouncer.h"
#include "data/domain/CatalogSort.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/repositories/CatalogueStats.h"
#include "features/films/CatalogueFilterBarRules.h"
#include "state/lists/RowListModel.h"
#include "widgets/textfield/TextController.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarvo::state {
class Container;
} // namespace tarvo::state

namespace tarvo::ui {

// One title as the grid shows it (what the caller's accessors give).
struct CatalogueGridTitle {
    QString id;
    QString title;
    QString poster;
    QString subtitle; // the callers pass the year
    QString rating;   // the rating with one decimal, or ""
    QString playlistId;
    bool adult{false};
};
// The tabs' accessors: name, artwork, year, rating with one decimal, playlist, adult by name.
[[nodiscard]] CatalogueGridTitle catalogueGridTitle(const Movie& movie);
[[nodiscard]] CatalogueGridTitle catalogueGridTitle(const Series& series);

// The caller's list with what the grid derives from it once: the names lower-cased for the
// search filter and whether titles of more than one playlist are in it. Made by
// CatalogueGridState::prepare, which touches nothing shared and may run on a worker.
struct CatalogueGridList {
    std::vector<CatalogueGridTitle> items;
    std::vector<QString> lowerNames;
    bool mixedPlaylists{false};
};

// One cell of the grid: a title, or a placeholder of the row that shows more follow.
struct CatalogueTileRow {
    QString rowKey;
    int source{-1}; // index into the caller's list; -1 for a placeholder
    QString title;
    QString poster;
    QString subtitle;
    QString rating;
    QString playlistId;
    QString titleId;
    bool adult{false};
    bool placeholder{false};
    bool operator==(const CatalogueTileRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    // Roles: "title", "poster", "subtitle", "rating", "playlistId", "titleId" (strings), "source"
    // (int), "adult", "placeholder" (bools).
    static std::vector<state::RowRole<CatalogueTileRow>> roles();
};

// One entry of the sort menu. Roles: "sortIndex" (int), "label" (translated), "current",
// "arrowUp" (bools).
struct SortMenuRow {
    int sortIndex{0};
    QString label;
    bool current{false};
    bool arrowUp{false};
    bool operator==(const SortMenuRow&) const = default;
    [[nodiscard]] int key() const { return sortIndex; }
    static std::vector<state::RowRole<SortMenuRow>> roles();
};

class CatalogueGridState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set by the caller.
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries WRITE setIsSeries NOTIFY changed)
    Q_PROPERTY(
        bool alwaysShowPlaylistMarks READ alwaysShowPlaylistMarks WRITE setAlwaysShowPlaylistMarks NOTIFY changed)
    Q_PROPERTY(QString emptyIcon READ emptyIcon WRITE setEmptyIcon NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle WRITE setEmptyTitle NOTIFY changed)
    Q_PROPERTY(bool showFilterRow READ showFilterRow WRITE setShowFilterRow NOTIFY changed)
    Q_PROPERTY(bool showCinemaEntry READ showCinemaEntry WRITE setShowCinemaEntry NOTIFY changed)
    Q_PROPERTY(bool canEditGroups READ canEditGroups WRITE setCanEditGroups NOTIFY changed)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading WRITE setCategoriesLoading NOTIFY changed)
    // Lists of {id, name}.
    Q_PROPERTY(QVariantList categories READ categoriesList WRITE setCategoriesList NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groupsList WRITE setGroupsList NOTIFY changed)
    // "" for all categories.
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryText WRITE setSelectedCategoryText NOTIFY changed)
    // The CatalogSort index the caller applied.
    Q_PROPERTY(int sort READ sortIndex WRITE setSortIndex NOTIFY changed)
    Q_PROPERTY(bool reverse READ reverse WRITE setReverse NOTIFY changed)
    Q_PROPERTY(int searchResetToken READ searchResetToken WRITE setSearchResetToken NOTIFY changed)
    Q_PROPERTY(bool hasUpFromTop READ hasUpFromTop WRITE setHasUpFromTop NOTIFY changed)
    Q_PROPERTY(bool tvDevice READ tvDevice WRITE setTvDevice NOTIFY changed)
    // Shown.
    Q_PROPERTY(tarvo::ui::TextController* searchText READ searchText CONSTANT)
    Q_PROPERTY(QAbstractListModel* tiles READ tileModel CONSTANT)
    Q_PROPERTY(QAbstractListModel* sortEntries READ sortModel CONSTANT)
    // "skeleton", "expired", "empty" or "grid".
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString emptyStateIcon READ emptyStateIcon NOTIFY changed)
    Q_PROPERTY(QString emptyStateTitle READ emptyStateTitle NOTIFY changed)
    Q_PROPERTY(QString emptyStateMessage READ emptyStateMessage NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool showMarks READ showMarks NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    // "" when the badge shows no number / no percent.
    Q_PROPERTY(QString badgeNumber READ badgeNumber NOTIFY changed)
    Q_PROPERTY(QString badgePercent READ badgePercentText NOTIFY changed)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY changed)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY changed)
public:
    static constexpr int kPageSize = 50;
    static constexpr double kLoadMoreWithinPx = 600;
    static constexpr double kJumpOverPx = 6000;
    static constexpr int kScrollToTopMs = 320;

    explicit CatalogueGridState(QObject* parent = nullptr);
    explicit CatalogueGridState(state::Container* container, QObject* parent = nullptr);
    ~CatalogueGridState() override;

    // The caller's list, already sorted. A new list keeps the shown count and the scroll.
    void setItems(std::vector<CatalogueGridTitle> items);
    // The same with the list prepared beforehand (a list of tens of thousands on a worker); the
    // caller may keep it and give it again.
    void setList(std::shared_ptr<const CatalogueGridList> list);
    [[nodiscard]] static CatalogueGridList prepare(std::vector<CatalogueGridTitle> items);
    [[nodiscard]] const std::vector<CatalogueGridTitle>& items() const { return m_list->items; }
    void setStats(std::optional<CatalogueStats> stats);
    void setScopeTotals(std::optional<qint64> total, std::optional<int> progressPercent);
    void setSelectedCategoryId(std::optional<QString> id);
    [[nodiscard]] const std::optional<QString>& selectedCategoryId() const { return m_selectedCategory; }
    void setSort(CatalogSort sort);
    [[nodiscard]] CatalogSort sort() const { return m_sort; }

    [[nodiscard]] bool loading() const { return m_loading; }
    void setLoading(bool on);
    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] bool isSeries() const { return m_isSeries; }
    void setIsSeries(bool on);
    [[nodiscard]] bool alwaysShowPlaylistMarks() const { return m_alwaysMarks; }
    void setAlwaysShowPlaylistMarks(bool on);
    [[nodiscard]] const QString& emptyIcon() const { return m_emptyIcon; }
    void setEmptyIcon(const QString& icon);
    [[nodiscard]] const QString& emptyTitle() const { return m_emptyTitle; }
    void setEmptyTitle(const QString& text);
    [[nodiscard]] bool showFilterRow() const { return m_showFilterRow; }
    void setShowFilterRow(bool on);
    [[nodiscard]] bool showCinemaEntry() const { return m_showCinema; }
    void setShowCinemaEntry(bool on);
    [[nodiscard]] bool canEditGroups() const { return m_canEditGroups; }
    void setCanEditGroups(bool on);
    [[nodiscard]] bool categoriesLoading() const { return m_categoriesLoading; }
    void setCategoriesLoading(bool on);
    [[nodiscard]] QVariantList categoriesList() const;
    void setCategoriesList(const QVariantList& list);
    void setCategories(QList<NamedChoice> categories);
    [[nodiscard]] QVariantList groupsList() const;
    void setGroupsList(const QVariantList& list);
    void setGroups(QList<NamedChoice> groups);
    [[nodiscard]] QString selectedCategoryText() const { return m_selectedCategory.value_or(QString()); }
    void setSelectedCategoryText(const QString& id);
    [[nodiscard]] int sortIndex() const { return static_cast<int>(m_sort); }
    void setSortIndex(int index);
    [[nodiscard]] bool reverse() const { return m_reverse; }
    void setReverse(bool on);
    [[nodiscard]] int searchResetToken() const { return m_resetToken; }
    void setSearchResetToken(int token);
    [[nodiscard]] bool hasUpFromTop() const { return m_hasUpFromTop; }
    void setHasUpFromTop(bool on);
    [[nodiscard]] bool tvDevice() const { return m_tv; }
    void setTvDevice(bool on);

    [[nodiscard]] TextController* searchText() { return &m_searchText; }
    [[nodiscard]] QAbstractListModel* tileModel() { return &m_tiles; }
    [[nodiscard]] QAbstractListModel* sortModel() { return &m_sortRows; }
    [[nodiscard]] const QString& body() const { return m_body; }
    [[nodiscard]] const QString& emptyStateIcon() const { return m_stateIcon; }
    [[nodiscard]] const QString& emptyStateTitle() const { return m_stateTitle; }
    [[nodiscard]] const QString& emptyStateMessage() const { return m_stateMessage; }
    [[nodiscard]] int shownCount() const { return m_shownTiles; }
    [[nodiscard]] int filteredCount() const { return int(m_filtered.size()); }
    [[nodiscard]] bool hasMore() const { return m_shownTiles < int(m_filtered.size()); }
    [[nodiscard]] bool showMarks() const { return m_showMarks; }
    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] QString searchHint() const;
    [[nodiscard]] QString badgeNumber() const;
    [[nodiscard]] QString badgePercentText() const;
    [[nodiscard]] QString categoryLabel() const;
    [[nodiscard]] QString sortLabel() const;
    // The filtered list as indexes into items().
    [[nodiscard]] const std::vector<int>& filtered() const { return m_filtered; }

    // The view reports every scroll position (content offset and the largest offset).
    Q_INVOKABLE void scrolled(double offset, double maxOffset);
    // The view's number of columns (the placeholder row holds that many tiles).
    Q_INVOKABLE void setColumns(int columns);
    // Double tap on the filter bar: asks the view to scroll to the top.
    Q_INVOKABLE void jumpToTop(double offset);
    // A tile was selected (its index in the grid).
    Q_INVOKABLE void open(int tileIndex);
    Q_INVOKABLE void upFromTop();
    // The close button of the desktop search box.
    Q_INVOKABLE void clearSearch();
    // The sort menu: an order was chosen (also the current one).
    Q_INVOKABLE void pickSort(int sortIndex);
    // The category picker's result: an id ("" for all categories).
    Q_INVOKABLE void pickCategory(const QString& id);
    Q_INVOKABLE void pickEditGroups();
    // The playlist selector changed the VOD scope: saved, and back to all categories.
    Q_INVOKABLE void playlistScopeChosen();

Q_SIGNALS:
    void changed();
    // The body shown changed (the loader of the body reads only this, so a change made while a
    // body is being made does not re-read it).
    void bodyChanged();
    // To the caller.
    void opened(int source);
    void queryReported(const QString& text);
    void categoryChosen(const QString& id); // "" for all categories
    void sortChosen(int sortIndex);
    void editGroupsRequested();
    void upFromTopRequested();
    // To the view: move the grid to offset 0, at once or over kScrollToTopMs.
    void scrollToTop(bool animated);

private:
    void onSearchEdited();
    void refilter();
    void rebuildTiles();
    void recomputeBody();
    void resetPaging();
    // Empties the field and the query without telling the caller.
    void dropQuery();
    void afterFrame(std::function<void()> fn);
    [[nodiscard]] BadgeInputs badgeInputs() const;

    QPointer<state::Container> m_container;
    std::shared_ptr<const CatalogueGridList> m_list;
    std::vector<int> m_filtered;
    std::optional<CatalogueStats> m_stats;
    std::optional<qint64> m_scopeTotal;
    std::optional<int> m_scopeProgress;
    std::optional<QString> m_selectedCategory;
    QList<NamedChoice> m_categories;
    QList<NamedChoice> m_groups;
    CatalogSort m_sort{CatalogSort::recentlyAdded};
    bool m_reverse{false};
    bool m_loading{false};
    bool m_isSeries{false};
    bool m_alwaysMarks{false};
    bool m_showFilterRow{true};
    bool m_showCinema{false};
    bool m_canEditGroups{false};
    bool m_categoriesLoading{false};
    bool m_hasUpFromTop{false};
    bool m_tv{false};
    bool m_showMarks{false};
    bool m_quiet{false}; // the field is being changed by the grid itself
    int m_resetToken{0};
    int m_shown{kPageSize};
    int m_shownTiles{0};
    int m_columns{2};
    QString m_title;
    QString m_emptyIcon{QStringLiteral("movie")};
    QString m_emptyTitle;
    QString m_query;
    QString m_body{QStringLiteral("grid")};
    QString m_stateIcon;
    QString m_stateTitle;
    QString m_stateMessage;
    TextController m_searchText;
    Debouncer m_debouncer;
    state::RowListModel<CatalogueTileRow> m_tiles;
    state::RowListModel<SortMenuRow> m_sortRows;
};

} // namespace tarvo::ui
