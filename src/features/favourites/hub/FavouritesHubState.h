#pragma once

#include "core/utils/QueuedOnce.h"
// The favourites hub page: the current profile's favourite channels, films and series, the
// finished recordings and the named groups, as the "all" tab's short rails and one full grid per
// tab. Every change of the cells rebuilds the rows; each list reports its keys to the page's
// focus memory before its rows change, so the focus survives a card that leaves. What a card
// does when selected, and its options, run here.

#include "features/favourites/hub/HubActions.h"
#include "features/favourites/hub/HubFocusMemory.h"
#include "features/favourites/hub/HubKit.h"
#include "features/favourites/hub/HubLists.h"
#include "features/favourites/hub/HubPage.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tarvo::state {
class Container;
class CellBase;
} // namespace tarvo::state

namespace tarvo::features::favourites {

// A tab chip. Roles: "tab" (its place in the tab order), "name", "labelKey".
struct HubTabRow {
    int tab{0};
    QString name;
    QString labelKey;
    bool operator==(const HubTabRow&) const = default;
    [[nodiscard]] const QString& key() const { return name; }
    static std::vector<state::RowRole<HubTabRow>> roles();
};
// The chips shown: every tab, without recordings where recording is not possible.
[[nodiscard]] std::vector<HubTabRow> hubTabRows(bool canRecord);

// The "all" tab's rail limits.
inline constexpr int kGroupsRailLimit = 20;
inline constexpr int kLiveRailLimit = 12;
inline constexpr int kPosterRailLimit = 20;
inline constexpr int kRecordingsRailLimit = 10;
// The first favourite channels whose guide the hub asks for.
inline constexpr int kGuideChannels = 12;

class FavouritesHubState : public tarvo::features::favourites::HubPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* tabs READ tabs CONSTANT)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    // Rows as HubCardRow (roles listed there).
    Q_PROPERTY(QAbstractListModel* groupsRail READ groupsRail CONSTANT)
    Q_PROPERTY(QAbstractListModel* liveRail READ liveRail CONSTANT)
    Q_PROPERTY(QAbstractListModel* moviesRail READ moviesRail CONSTANT)
    Q_PROPERTY(QAbstractListModel* seriesRail READ seriesRail CONSTANT)
    Q_PROPERTY(QAbstractListModel* recordingsRail READ recordingsRail CONSTANT)
    Q_PROPERTY(QAbstractListModel* tabItems READ tabItems CONSTANT)
    // The "all" tab: something to show; still loading for the first time.
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    Q_PROPERTY(bool allLoading READ allLoading NOTIFY changed)
    // The selected tab's grid is loading for the first time.
    Q_PROPERTY(bool tabLoading READ tabLoading NOTIFY changed)
    Q_PROPERTY(int liveCount READ liveCount NOTIFY changed)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY changed)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY changed)
    Q_PROPERTY(int recordingCount READ recordingCount NOTIFY changed)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY changed)
    // The cards' geometry at the UI scale.
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY sizesChanged)
    Q_PROPERTY(double posterWidth READ posterWidth NOTIFY sizesChanged)
    Q_PROPERTY(double liveHeight READ liveHeight NOTIFY sizesChanged)
    Q_PROPERTY(double posterHeight READ posterHeight NOTIFY sizesChanged)
    Q_PROPERTY(double recordingHeight READ recordingHeight NOTIFY sizesChanged)
    Q_PROPERTY(double groupHeight READ groupHeight NOTIFY sizesChanged)
    Q_PROPERTY(bool tvDevice READ tvDevice CONSTANT)
public:
    enum Tab { TabAll = 0, TabLive, TabMovies, TabSeries, TabRecordings, TabGroups };
    Q_ENUM(Tab)

    explicit FavouritesHubState(QObject* parent = nullptr);
    FavouritesHubState(state::Container* container, QObject* parent);
    ~FavouritesHubState() override;

    [[nodiscard]] QAbstractListModel* tabs() { return &m_tabs; }
    [[nodiscard]] int selectedTab() const { return m_selected; }
    void setSelectedTab(int tab);
    [[nodiscard]] QAbstractListModel* groupsRail() { return &m_groupsRail; }
    [[nodiscard]] QAbstractListModel* liveRail() { return &m_liveRail; }
    [[nodiscard]] QAbstractListModel* moviesRail() { return &m_moviesRail; }
    [[nodiscard]] QAbstractListModel* seriesRail() { return &m_seriesRail; }
    [[nodiscard]] QAbstractListModel* recordingsRail() { return &m_recordingsRail; }
    [[nodiscard]] QAbstractListModel* tabItems() { return &m_tabItems; }
    [[nodiscard]] bool hasContent() const { return m_hasContent; }
    [[nodiscard]] bool allLoading() const { return m_allLoading; }
    [[nodiscard]] bool tabLoading() const { return m_tabLoading; }
    [[nodiscard]] int liveCount() const { return int(m_channels.size()); }
    [[nodiscard]] int movieCount() const { return int(m_movies.size()); }
    [[nodiscard]] int seriesCount() const { return int(m_series.size()); }
    [[nodiscard]] int recordingCount() const { return int(m_recordings.size()); }
    [[nodiscard]] int groupCount() const { return int(m_groups.size()); }
    [[nodiscard]] double cardWidth() const { return m_sizes.liveWidth; }
    [[nodiscard]] double posterWidth() const { return m_sizes.posterWidth; }
    [[nodiscard]] double liveHeight() const { return m_sizes.liveHeight; }
    [[nodiscard]] double posterHeight() const { return m_sizes.posterHeight; }
    [[nodiscard]] double recordingHeight() const { return m_sizes.recordingHeight; }
    [[nodiscard]] double groupHeight() const { return m_sizes.groupHeight; }
    [[nodiscard]] bool tvDevice() const { return m_tv; }

    // The focus memory's rail of a tab's body ("tab-live"), or of the "all" tab's rails.
    Q_INVOKABLE [[nodiscard]] static QString tabRail(int tab);
    // Select and more-options of the card at `source` of the rail's list.
    void open(const QString& rail, int source) override;
    void menu(const QString& rail, int source) override;
    // The favourites manage page; `returned` is raised once it has left.
    Q_INVOKABLE void openManage();
    // The first frame of the page: a new hub visit, the recordings read again.
    Q_INVOKABLE void begin();
    // The page goes: the memory lets go of every card.
    Q_INVOKABLE void end();

Q_SIGNALS:
    void changed();
    void selectedTabChanged();
    void sizesChanged();
    void snack(const QString& text);
    void manageReturned();

private:
    void follow(state::CellBase& cell);
    void scheduleRefresh();
    void refresh();
    void onFavouriteChannels();
    [[nodiscard]] std::optional<HubItem> itemAt(const QString& rail, int source) const;
    [[nodiscard]] std::function<QCoro::Task<>()> primaryOf(const HubItem& item, int source) const;
    [[nodiscard]] QString keyAt(const QString& rail, int source) const;

    QPointer<state::Container> m_container;
    state::RowListModel<HubTabRow> m_tabs;
    state::RowListModel<HubCardRow> m_groupsRail;
    state::RowListModel<HubCardRow> m_liveRail;
    state::RowListModel<HubCardRow> m_moviesRail;
    state::RowListModel<HubCardRow> m_seriesRail;
    state::RowListModel<HubCardRow> m_recordingsRail;
    state::RowListModel<HubCardRow> m_tabItems;
    QList<LiveChannel> m_channels;
    QList<Movie> m_movies;
    QList<Series> m_series;
    QList<state::Recording> m_recordings;
    std::vector<db::MediaGroup> m_groups;     // the groups tab's
    std::vector<db::MediaGroup> m_railGroups; // the "all" tab's, at most 20
    QSet<QString> m_followedGroups;
    QSet<QString> m_primedNames;
    HubSizes m_sizes;
    int m_selected{TabAll};
    bool m_hasContent{false};
    bool m_allLoading{true};
    bool m_tabLoading{false};
    bool m_tv{false};
    bool m_begun{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::favourites
