#pragma once

#include "core/utils/QueuedOnce.h"
// The state of the Movies tab or, with `series` set, the Series tab: the section shown, the
// catalogue grid's category, sort and search reset, the open media group, the shared direction,
// multi-select with its picks and bulk actions, the new-shares notice, and the focus routing
// between the chip row and the section content. The tab lives only while it is the scaffold's
// selected tab: leaving it discards all of this, and the tab clears its search text as it goes.
//
// Focus nodes are the views' items, registered under their labels (VodTabFocus); the key rules
// move focus among those that are attached.

#include "data/domain/CatalogSort.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "features/films/CatalogueGridState.h"
#include "features/films/VodTabFocus.h"
#include "features/films/VodTabGridFeed.h"
#include "features/films/VodTabSections.h"
#include "features/films/VodTabSelection.h"
#include "state/lists/RowListModel.h"
#include "state/vod/VodTabSeams.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::ui {

class VodTabState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Set once, before the tab is complete.
    Q_PROPERTY(bool series READ series WRITE setSeries NOTIFY kindChanged)
    Q_PROPERTY(bool tvDevice READ tvDevice WRITE setTvDevice NOTIFY changed)
    Q_PROPERTY(QString labelPrefix READ labelPrefix NOTIFY kindChanged)
    Q_PROPERTY(int section READ sectionIndex NOTIFY changed)
    // The section whose chip stands for the current one (continue watching for recently watched).
    Q_PROPERTY(int chipSection READ chipSection NOTIFY changed)
    // What the narrow dropdown shows: the current section, or categories when it has no chip.
    Q_PROPERTY(int dropdownSection READ dropdownSection NOTIFY changed)
    Q_PROPERTY(QString dropdownLabel READ dropdownLabel NOTIFY changed)
    Q_PROPERTY(QString dropdownIcon READ dropdownIcon NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* chips READ chipModel CONSTANT)
    Q_PROPERTY(bool noPlaylist READ noPlaylist NOTIFY changed)
    Q_PROPERTY(bool unusable READ unusable NOTIFY changed)
    Q_PROPERTY(int unseenShares READ unseenShares NOTIFY changed)
    Q_PROPERTY(int resetCounter READ resetCounter NOTIFY changed)
    Q_PROPERTY(tarvo::ui::CatalogueGridState* catalogue READ catalogue CONSTANT)
    Q_PROPERTY(QAbstractListModel* tiles READ tileModel CONSTANT)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY changed)
    Q_PROPERTY(bool sectionLoading READ sectionLoading NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* groupChips READ groupChipModel CONSTANT)
    Q_PROPERTY(bool groupOpen READ groupOpen NOTIFY changed)
    Q_PROPERTY(QString openGroupName READ openGroupName NOTIFY changed)
    Q_PROPERTY(bool sentShown READ sentShown NOTIFY changed)
    Q_PROPERTY(bool selectMode READ selectMode NOTIFY changed)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool showSelectPill READ showSelectPill NOTIFY changed)
    Q_PROPERTY(bool showSelectBar READ showSelectBar NOTIFY changed)
    Q_PROPERTY(bool newSharesShowing READ newSharesShowing NOTIFY changed)
public:
    // The sections in their index order (QML wants enum values capitalised), those of VodSection.
    enum Section {
        Categories = int(VodSection::categories),
        Discover = int(VodSection::discover),
        ContinueWatching = int(VodSection::continueWatching),
        MyList = int(VodSection::myList),
        Favourites = int(VodSection::favourites),
        RecentlyWatched = int(VodSection::recentlyWatched),
        Groups = int(VodSection::groups),
        SharedWithMe = int(VodSection::sharedWithMe),
        SharedByMe = int(VodSection::sharedByMe)
    };
    Q_ENUM(Section)
    static constexpr int kSectionCount = kVodSectionCount;
    using FocusAt = VodFocusAt;

    explicit VodTabState(QObject* parent = nullptr);
    VodTabState(state::Container* container, bool series, bool tv, QObject* parent = nullptr);
    ~VodTabState() override;

    void classBegin() override {}
    void componentComplete() override;

    // The labels the Down key tries in order (vodChipDownTargets).
    [[nodiscard]] static QStringList chipDownTargets(Section section, FocusAt at, bool groupOpen, bool series,
                                                     bool sentShown) {
        return vodChipDownTargets(VodSection(section), at, groupOpen, series, sentShown);
    }

    [[nodiscard]] bool series() const { return m_series; }
    void setSeries(bool on);
    [[nodiscard]] bool tvDevice() const { return m_tv; }
    void setTvDevice(bool on);
    [[nodiscard]] QString labelPrefix() const;
    [[nodiscard]] Section section() const { return m_section; }
    [[nodiscard]] int sectionIndex() const { return int(m_section); }
    [[nodiscard]] int chipSection() const;
    [[nodiscard]] int dropdownSection() const;
    [[nodiscard]] QString dropdownLabel() const;
    [[nodiscard]] QString dropdownIcon() const;
    [[nodiscard]] QAbstractListModel* chipModel() { return &m_chips; }
    [[nodiscard]] bool noPlaylist() const { return m_noPlaylist; }
    [[nodiscard]] bool unusable() const { return m_unusable; }
    [[nodiscard]] int unseenShares() const { return m_unseen; }
    [[nodiscard]] int resetCounter() const { return m_resetCounter; }
    [[nodiscard]] CatalogueGridState* catalogue() { return &m_grid; }
    [[nodiscard]] QAbstractListModel* tileModel() { return &m_tiles; }
    [[nodiscard]] int tileCount() const { return int(m_tiles.rows().size()); }
    [[nodiscard]] bool sectionLoading() const { return m_sectionLoading; }
    [[nodiscard]] const QString& emptyTitle() const { return m_emptyTitle; }
    [[nodiscard]] const QString& emptyMessage() const { return m_emptyMessage; }
    [[nodiscard]] QAbstractListModel* groupChipModel() { return &m_groupChips; }
    [[nodiscard]] bool groupOpen() const { return m_openGroup.has_value(); }
    [[nodiscard]] const QString& openGroupName() const { return m_openGroupName; }
    [[nodiscard]] bool sentShown() const { return m_sharedByMe; }
    [[nodiscard]] bool selectMode() const { return m_selection.active(); }
    [[nodiscard]] int pickedCount() const { return m_selection.count(); }
    [[nodiscard]] const QSet<QString>& picks() const { return m_selection.picks(); }
    [[nodiscard]] bool busy() const { return m_selection.busy(); }
    [[nodiscard]] bool showSelectPill() const;
    [[nodiscard]] bool showSelectBar() const;
    [[nodiscard]] bool newSharesShowing() const { return m_noticeShowing; }
    [[nodiscard]] const std::optional<QString>& selectedCategory() const { return m_category; }
    [[nodiscard]] CatalogSort sort() const { return m_sort; }
    [[nodiscard]] bool reverse() const { return m_reverse; }
    // How many lists the catalogue grid was given, each sorted and turned into tiles once: a
    // statistics change, or a list that came again unchanged, gives it none.
    [[nodiscard]] int gridBuilds() const { return m_gridFeed.builds(); }
    static constexpr qsizetype kGridOnWorkerFrom = VodTabGridFeed::kOnWorkerFrom;

    // The frame.
    Q_INVOKABLE void selectSection(int section);
    // A chip was chosen: the section, then focus back on that chip after the next frame.
    Q_INVOKABLE void chooseChip(int section);
    Q_INVOKABLE void showNewShares();
    // A tile of the current section was chosen (its index in `tiles`).
    Q_INVOKABLE void openTile(int index);

    // The sections.
    Q_INVOKABLE void toggleRecent();
    Q_INVOKABLE void openGroup(const QString& groupId, const QString& name);
    Q_INVOKABLE void closeGroup();
    Q_INVOKABLE void createGroup();
    Q_INVOKABLE void setSharedDirection(bool byMe);
    Q_INVOKABLE void openShareManager();

    // Multi-select.
    Q_INVOKABLE void toggleSelectMode();
    Q_INVOKABLE void exitSelect();
    Q_INVOKABLE void addAllToFavourites();
    Q_INVOKABLE void addAllToMyList();
    Q_INVOKABLE void removeAll();

    // Focus nodes and keys. `method` names an invokable of the item that places focus itself
    // (answering true), used instead of giving the item focus.
    Q_INVOKABLE void attachNode(const QString& label, QQuickItem* item, const QString& method = {});
    Q_INVOKABLE void detachNode(const QString& label, QQuickItem* item);
    Q_INVOKABLE [[nodiscard]] QString label(const QString& role) const;
    Q_INVOKABLE bool focusNode(const QString& label);
    Q_INVOKABLE bool focusFirstOf(const QStringList& labels);
    Q_INVOKABLE bool focusChip(int section);
    Q_INVOKABLE bool focusFirstPoster();
    // Down anywhere in the tab; true when handled.
    Q_INVOKABLE bool handleChipDown(int key);
    // Up inside the section content; true when handled.
    Q_INVOKABLE bool handleContentUp(QQuickItem* content, int key);
    // Up from the top row of a section grid: `leaveTopTo` when attached, else the current chip.
    Q_INVOKABLE bool leaveGridTop(const QString& leaveTopTo);

Q_SIGNALS:
    void changed();
    void kindChanged();
    // A short confirmation for the snack bar.
    void toastRequested(const QString& text);

private:
    void start();
    void follow(state::CellBase& cell);
    void followFixed(state::CellBase& cell);
    void scheduleRefresh();
    void refresh();
    void refreshChips();
    void refreshCategories();
    void refreshSection();
    void setTiles(std::vector<VodTabTile> tiles, bool loading, VodEmptyText empty = {});
    void onTabActive();
    void toast(const QString& text);
    void afterFrame(std::function<void()> fn);
    [[nodiscard]] QList<state::VodContinueEntry> currentEntries();
    void openEntry(const state::VodContinueEntry& entry);
    QCoro::Task<> runNewShares();
    QCoro::Task<> runAddAll(QString contentType, QString messageKey);
    QCoro::Task<> runRemoveAll();
    QCoro::Task<> runCreateGroup();
    // Busy off; after a success the picks emptied, select mode off and the count of `messageKey`
    // shown, after a failure the picks kept and the failure shown.
    void endBulk(bool failed, const QString& messageKey, int count);

    QPointer<state::Container> m_container;
    bool m_series{false};
    bool m_tv{false};
    bool m_started{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
    Section m_section{Categories};
    std::optional<QString> m_category;
    CatalogSort m_sort{CatalogSort::recentlyAdded};
    bool m_reverse{false};
    int m_resetCounter{0};
    VodTabSelection m_selection;
    bool m_sharedByMe{false};
    bool m_noticeShowing{false};
    std::optional<QString> m_openGroup;
    QString m_openGroupName;
    bool m_noPlaylist{false};
    bool m_unusable{false};
    int m_unseen{0};
    bool m_lastActive{false};
    bool m_sectionLoading{false};
    QString m_emptyTitle;
    QString m_emptyMessage;
    // What the tiles of the current section stand for.
    QList<state::VodContinueEntry> m_entries;
    QList<Movie> m_movies;
    QList<Series> m_seriesList;
    QList<state::SharedItem> m_shares;
    QList<state::SentShare> m_sent;
    std::vector<QMetaObject::Connection> m_follows;
    std::vector<QMetaObject::Connection> m_fixed;
    VodTabFocus m_focus;
    CatalogueGridState m_grid;
    VodTabGridFeed m_gridFeed{m_grid};
    state::RowListModel<VodTabChipRow> m_chips;
    state::RowListModel<VodTabTile> m_tiles;
    state::RowListModel<VodGroupChip> m_groupChips;
};

} // namespace tarvo::ui
