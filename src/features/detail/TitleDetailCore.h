#pragma once

// What both title pages (a film's, a series') do alike, given the facts of their title: the page's
// playlist, the favourite and my-list marks, whether there are other versions, the more-like rail,
// the bar's buttons and the actions behind them but Play, the trailer and the other-versions sheet.
// Each page keeps one and forwards to it; what only one kind of title has stays in its page.

#include "state/cells/Cell.h"
#include "state/vod/CatalogueLists.h"
#include "widgets/detail/DetailKit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::features::detail {

// The title as the shared actions need it.
struct DetailTitle {
    QString contentType;   // "movie", "series"
    QString watchListType; // "watchlist_movie", "watchlist_series"
    bool isSeries{false};
    QString logName; // "film", "series": names its background tasks
    QString id;
    QString name;
    std::optional<QString> image;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<QString> containerExt;
    std::optional<QString> trailer;
    std::optional<QString> playlistId; // the title's own (the rail's key), not the page's fallback
    bool favouriteAdult{false};        // what a favourite row of it records as adult
    std::optional<qint64> tmdbId;      // sent with a share so the friend finds their own copy
};

// What the core tells its page; each runs only while the page exists.
struct DetailPageSignals {
    std::function<void()> changed;
    std::function<void()> moreLikeChanged;
    std::function<void()> trailerEnded;
    std::function<void(const QString& id)> actionEnded;
    std::function<void(const QString& text)> snack;
};

class TitleDetailCore {
public:
    // `page` owns the core and every connection it makes.
    TitleDetailCore(QObject* page, state::Container* container, const std::optional<QString>& ownPlaylistId,
                    DetailPageSignals pageSignals);

    // The playlist the page stores favourites, groups and history under: the title's own, else
    // the films and series tabs' one; none without either.
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_playlistId; }
    void setPlaylistId(std::optional<QString> id) { m_playlistId = std::move(id); }
    [[nodiscard]] bool favourite() const { return m_favourite; }
    [[nodiscard]] bool inWatchList() const { return m_inWatchList; }
    [[nodiscard]] bool hasVersions() const { return m_hasVersions; }

    void followFavourites(const DetailTitle& title);
    // Asks once whether the title has other versions.
    void lookForVersions(const DetailTitle& title);
    // Follows the rail of the title (again when its key changed).
    void followMoreLike(
        const DetailTitle& title,
        const state::Family<state::MoreLikeArgs, state::FutureProvider<QList<state::CatalogueTitle>>>& provider);
    [[nodiscard]] QVariantList moreLike() const;
    // Opens a title of the rail once the page has gone: the caller pops the page right after.
    void openMoreLike(int index) const;

    // The bar: Play (named `playLabel`, offered when `playable`), then favourite, my list and
    // group with a playlist, then share; the first offered of play, favourite and share takes the
    // first focus.
    [[nodiscard]] QList<ui::DetailActionSpec> actionSpecs(const QString& playLabel, bool playable) const;
    [[nodiscard]] QVariantList actions(const QString& playLabel, bool playable) const;
    // Runs a bar button by its name; Play goes to `play`.
    void trigger(const QString& id, const DetailTitle& title, std::function<QCoro::Task<>()> play);

    [[nodiscard]] static bool showsTrailer(const DetailTitle& title);
    void openTrailer(const DetailTitle& title) const;
    void openOtherVersions(const DetailTitle& title) const;

    // "🎬 Name", or the kind's word without a name.
    [[nodiscard]] static QString activityLabel(const QString& icon, const QString& name, const QString& fallback);

private:
    QCoro::Task<> runAction(ui::DetailActionId id, DetailTitle title, std::function<QCoro::Task<>()> play);
    QCoro::Task<> toggle(QString contentType, DetailTitle title);

    QObject* m_page;
    QPointer<state::Container> m_container;
    DetailPageSignals m_signals;
    std::optional<QString> m_playlistId;
    bool m_favourite{false};
    bool m_inWatchList{false};
    bool m_hasVersions{false};
    bool m_versionsAsked{false};
    QPointer<state::FutureCell<bool>> m_favouriteCell;
    QPointer<state::FutureCell<bool>> m_watchListCell;
    std::optional<state::MoreLikeArgs> m_moreLikeKey;
    QPointer<state::FutureCell<QList<state::CatalogueTitle>>> m_moreLikeCell;
    QList<state::CatalogueTitle> m_moreLike;
};

} // namespace tarvo::features::detail
