#pragma once

// The Home tab: which belts the page shows, in the user's order, with the cards of each, the
// sizes they are drawn at, the hero's slides, and what selecting a card, a see-all tile or a
// slide opens. The page follows the cells it shows and keeps no list of its own beyond the rows
// it hands to the views.

#include "features/home/HomeBeltData.h"
#include "features/home/HomeHero.h"

#include "data/sources/ShortClips.h"
#include "state/home/CinemaHeroes.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HomeBeltOrder.h"
#include "state/home/Top10Cells.h"
#include "state/hub/HubFeed.h"
#include "state/lists/RowListModel.h"
#include "state/shares/SharedItems.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::home {

// The sizes of a page drawn at UI scale `scale`.
struct HomeSizes {
    double cardWidth{0};
    double rowHeight{0};
    double tileWidth{0};
    double tileHeight{0};
    double top10Height{0};
    [[nodiscard]] static HomeSizes at(double scale);
};

// The trending belt: at least 3 entries to show at all, the first 15 on the page, the grey boxes
// of its loading row 200 px wide.
inline constexpr qsizetype kTop10Fewest = 3;
inline constexpr qsizetype kTop10Shown = 15;
inline constexpr double kTop10SkeletonWidth = 200;
// A Free Hub rail: 150 px rows of 210 px cards.
inline constexpr double kHubRailHeight = 150;
inline constexpr double kHubCardWidth = 210;

// One item of the page below the hero. Roles: "beltId", "kind" ("posters", "top10", "hubRail",
// "shorts", "shared", "skeleton", "discover"), "title", "viewAll" (bool), "itemHeight", "cardWidth", "editTile" (bool:
// the continue belt's end tile), "note" (a line beside the title: the cinema belt's attribution).
struct HomePageRow {
    QString beltId;
    QString kind;
    QString title;
    bool viewAll{false};
    double itemHeight{0};
    double cardWidth{0};
    bool editTile{false};
    QString note;
    bool operator==(const HomePageRow&) const = default;
    [[nodiscard]] const QString& key() const { return beltId; }
    static std::vector<state::RowRole<HomePageRow>> roles();
};

// One card of a belt. Roles: "title", "poster", "subtitle", "rating", "caption" (the device line
// of a continue entry), "fallbackId", "playlistId" (strings), "progress" (0..1, or undefined),
// "isSeries" (bool), "source" (int: the title's place in the belt's list), "rank" (int: the
// trending place from 1, 0 elsewhere), "live" (bool: a Free Hub video that is live).
struct HomeCardRow {
    QString rowKey;
    int source{0};
    QString title;
    QString poster;
    QString subtitle;
    QString rating;
    QString caption;
    QString fallbackId;
    QString playlistId;
    std::optional<double> progress;
    bool isSeries{false};
    int rank{0};
    bool live{false};
    bool operator==(const HomeCardRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<HomeCardRow>> roles();
};

// What the page is made of, from the cells' values; the screen state turns it into rows.
struct HomeBeltInputs {
    bool noRepository{false};
    bool freeRails{false};
    bool unusable{false};
    QList<state::HomeBelt> order;
    QStringList hidden;
};
// The belt kinds the page shows, in order: hidden ones and (while the line is unusable) every
// one but the shorts left out; the live and recordings belts never take room.
[[nodiscard]] QList<state::HomeBelt> shownBelts(const HomeBeltInputs& in);

// The poster card of a film or series.
[[nodiscard]] HomeCardRow homeTitleCard(const HomeTitle& title, int source);
// A trending entry as a home title; one of the active playlist without its playlist id is given it.
[[nodiscard]] HomeTitle trendingTitle(const state::TrendingItem& item, const std::optional<QString>& activeId);

class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool noRepository READ noRepository NOTIFY changed)
    Q_PROPERTY(bool freeRails READ freeRails NOTIFY changed)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* belts READ belts CONSTANT)
    Q_PROPERTY(tarvo::features::home::HomeHero* hero READ hero CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit HomeScreenState(QObject* parent = nullptr);
    HomeScreenState(state::Container* container, QObject* parent);
    ~HomeScreenState() override;

    [[nodiscard]] bool noRepository() const { return m_noRepository; }
    [[nodiscard]] bool freeRails() const { return m_freeRails; }
    [[nodiscard]] double cardWidth() const { return m_sizes.cardWidth; }
    [[nodiscard]] double rowHeight() const { return m_sizes.rowHeight; }
    [[nodiscard]] QAbstractListModel* belts() { return &m_rows; }
    [[nodiscard]] HomeHero* hero() { return m_hero.get(); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const std::vector<HomePageRow>& pageRows() const { return m_rows.rows(); }

    // The cards of one belt (an empty model for a belt not shown).
    Q_INVOKABLE QAbstractListModel* cards(const QString& beltId);
    // Select on a card: the film or series page, a continue entry where it was left, a clip.
    Q_INVOKABLE void openCard(const QString& beltId, int source);
    // The more-options key on a card: a continue entry offers its removal.
    Q_INVOKABLE void cardOptions(const QString& beltId, int source);
    // The removal the page asked about was confirmed.
    Q_INVOKABLE void confirmRemoval();
    Q_INVOKABLE void viewAll(const QString& beltId);
    // The continue belt's edit tile: the management page.
    Q_INVOKABLE void openManage();

    // The titles behind a belt's cards (tests read what a card opens).
    [[nodiscard]] std::optional<HomeTitle> titleAt(const QString& beltId, int source) const;

Q_SIGNALS:
    void changed();
    void snack(const QString& text);
    // Ask before removing a continue entry.
    void removalAsked(const QString& title, const QString& body);
    // A page opened from a card closed: focus goes back to that card.
    void restoreFocus(const QString& beltId, int source);

private:
    void follow(state::CellBase& cell);
    void scheduleRefresh();
    void refresh();
    void setCards(const QString& beltId, std::vector<HomeCardRow> rows);
    // The belts (HomeScreenBelts.cpp): `appendBelt` finds the belt's row in `beltTable` and runs its
    // builder, which reads the belt's cells and adds its rows (none while it has nothing to show, a
    // skeleton while it first loads).
    struct BeltSpec;
    struct BeltContext {
        const BeltSpec& spec;
        std::vector<HomePageRow>& rows;
        [[nodiscard]] QString id() const;
        [[nodiscard]] QString title() const;
    };
    struct BeltSpec {
        state::HomeBelt belt;
        QStringView id;       // the belt's id on the page, and its cards' and titles' key
        QStringView titleKey; // the translation key of its title; empty when the belt names itself
        void (HomeScreenState::*add)(BeltContext& belt);
    };
    [[nodiscard]] static const std::vector<BeltSpec>& beltTable();
    void appendBelt(state::HomeBelt belt, std::vector<HomePageRow>& rows);
    void skeletonRow(BeltContext& belt);
    void skeletonRow(BeltContext& belt, double itemHeight, double cardWidth);
    void continueBelt(BeltContext& belt);
    void top10Belt(BeltContext& belt);
    void shortsBelt(BeltContext& belt);
    void cinemaBelt(BeltContext& belt);
    void watchlistBelt(BeltContext& belt);
    void recentFilmsBelt(BeltContext& belt);
    void recentSeriesBelt(BeltContext& belt);
    void sharedBelt(BeltContext& belt);
    void filmCategoryBelts(BeltContext& belt);
    void seriesCategoryBelts(BeltContext& belt);
    void hubRails(std::vector<HomePageRow>& rows);
    void openHubItem(const QString& beltId, int source);
    void posterBelt(const QString& beltId, const QString& title, const QList<HomeTitle>& titles, bool viewAll,
                    std::vector<HomePageRow>& rows);
    QCoro::Task<> openThenRestore(QCoro::Task<> opening, QString beltId, int source);
    QCoro::Task<> openContinue(state::ContinueItem entry, QString beltId, int source);
    QCoro::Task<> removeContinue(state::ContinueItem entry);
    QCoro::Task<> playClip(int source);

    QPointer<state::Container> m_container;
    bool m_noRepository{false};
    bool m_freeRails{false};
    bool m_busy{false};
    bool m_refreshPending{false};
    HomeSizes m_sizes;
    state::RowListModel<HomePageRow> m_rows;
    std::map<QString, std::unique_ptr<state::RowListModel<HomeCardRow>>> m_cards;
    std::map<QString, QList<HomeTitle>> m_titles;
    std::map<QString, std::function<QCoro::Task<>()>> m_viewAll;
    QList<state::ContinueItem> m_continue;
    QList<ShortClip> m_clips;
    // Chosen when the clip cards are built: the reel while the embedded player can run, else the
    // browser.
    bool m_clipsInApp{true};
    QList<state::SharedItem> m_shares;
    QList<state::TrendingItem> m_top10;
    std::map<QString, QList<state::HubItem>> m_hubItems;
    state::CinemaBeltList m_cinemaBelt;
    std::optional<state::ContinueItem> m_pendingRemoval;
    std::vector<QPointer<state::CellBase>> m_followed;
    std::unique_ptr<HomeHero> m_hero;
};

} // namespace tarvo::features::home
