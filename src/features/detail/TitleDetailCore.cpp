/*
 * Keeps the state a title page's action bar and more-like rail are built from, and runs what the
 * bar's buttons ask for. The constructor settles one playlist id, which decides whether the
 * favourite, list and group buttons exist. The follow calls tie container cells to fields of the
 * core and tell the page through the callbacks in m_signals, after which the page reads the specs
 * and rail rows again. Longer work runs as detached coroutines that can outlast the page, so they
 * test a QPointer to it before reporting back. Calls that need the title get it as an argument.
 */
#include "features/detail/TitleDetailCore.h"

#include "core/YoutubeLinks.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "features/detail/DetailFavourites.h"
#include "features/detail/DetailRail.h"
#include "state/playback/ContentActions.h"
#include "state/playback/Favourites.h"
#include "state/scope/Scopes.h"
#include "state/shares/ShareSheet.h"
#include "state/vod/DetailSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

using ui::DetailActionId;
using ui::DetailActionSpec;

namespace {

QString coreTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

} // namespace

TitleDetailCore::TitleDetailCore(QObject* page, state::Container* container,
                                 const std::optional<QString>& ownPlaylistId, DetailPageSignals pageSignals)
    : m_page(page), m_container(container), m_signals(std::move(pageSignals)) {
    if (!m_container) return;
    // The page's own id wins and an empty one counts as missing: with "" here and "p1" from the
    // provider the result is "p1". If both are empty the optional is reset, so later code need
    // only test whether m_playlistId is set, not whether it is blank.
    m_playlistId = ownPlaylistId;
    if (!m_playlistId || m_playlistId->isEmpty()) m_playlistId = m_container->read(state::vodPlaylistIdProvider);
    if (m_playlistId && m_playlistId->isEmpty()) m_playlistId.reset();
}

// The same title id is followed twice, under its content type and its watch-list type, which keeps
// the two buttons' flags independent. Without a playlist nothing is followed, matching
// actionSpecs, which then leaves both buttons out.
void TitleDetailCore::followFavourites(const DetailTitle& title) {
    if (!m_container || !m_playlistId) return;
    followFavourite(m_page, *m_container, {title.contentType, title.id, m_playlistId}, m_favouriteCell, m_favourite,
                    m_signals.changed);
    followFavourite(m_page, *m_container, {title.watchListType, title.id, m_playlistId}, m_watchListCell, m_inWatchList,
                    m_signals.changed);
}

void TitleDetailCore::lookForVersions(const DetailTitle& title) {
    if (!m_container || m_versionsAsked) return;
    // Set before the query starts, so a repeated call while the answer is still pending does not
    // ask again.
    m_versionsAsked = true;
    auto* seam = m_container->read(state::openOtherVersionsProvider);
    state::OtherVersionsQuery query{m_playlistId, title.id, title.name, title.year, title.isSeries};
    // The lambda captures nothing on purpose: the closure is gone when this method returns,
    // whereas parameters are kept in the coroutine's frame across the await. The page must be
    // tested before `core` is read.
    auto run = [](QPointer<QObject> page, TitleDetailCore* core, state::OtherVersionsSeam* seam,
                  state::OtherVersionsQuery query) -> QCoro::Task<> {
        auto asking = seam->available(std::move(query));
        const bool any = co_await std::move(asking);
        // The core lives as long as its page.
        if (!page || any == core->m_hasVersions) co_return;
        core->m_hasVersions = any;
        core->m_signals.changed();
    };
    runDetached(run(m_page, this, seam, std::move(query)), title.logName + u" other versions"_s);
}

void TitleDetailCore::followMoreLike(
    const DetailTitle& title,
    const state::Family<state::MoreLikeArgs, state::FutureProvider<QList<state::CatalogueTitle>>>& provider) {
    if (!m_container) return;
    const state::MoreLikeArgs key{title.id, title.categoryId, title.name, title.playlistId, state::kMoreLikeLimit};
    // An unchanged key keeps the cell and the rail, so this can be called on every update of the
    // title. A change of id, category, name or playlist moves to another cell.
    if (m_moreLikeKey == key) return;
    m_moreLikeKey = key;
    // Without this the former cell would go on calling `read` for a title that is no longer
    // followed.
    if (m_moreLikeCell) QObject::disconnect(m_moreLikeCell, nullptr, m_page, nullptr);
    m_moreLikeCell = &m_container->cell(provider, key);
    const auto read = [this] {
        if (!m_moreLikeCell) return;
        // Pending or failed: an empty rail.
        const auto* list = m_moreLikeCell->get().value();
        m_moreLike = list ? *list : QList<state::CatalogueTitle>{};
        m_signals.moreLikeChanged();
    };
    // The page is the connection's context, so Qt drops the connection when the page is destroyed
    // and `this` is not used after that.
    QObject::connect(m_moreLikeCell, &state::CellBase::changed, m_page, read);
    // The signal only reports later changes; this call takes over a value the cell already has, or
    // empties the rail left by the former key.
    read();
}

QVariantList TitleDetailCore::moreLike() const { return moreLikeRows(m_moreLike); }

void TitleDetailCore::openMoreLike(int index) const {
    if (!m_container || index < 0 || index >= m_moreLike.size()) return;
    // After the caller has popped this page, so the chosen title's page takes its place.
    openMoreLikeTitle(m_container, m_moreLike.at(index));
}

QList<DetailActionSpec> TitleDetailCore::actionSpecs(const QString& playLabel, bool playable) const {
    // Exactly one button is marked first: play when playable, else favourite when there is a
    // playlist, else share. Favourite can be chosen only with a playlist because its spec is not
    // added otherwise.
    const DetailActionId first = playable ? DetailActionId::play
                                          : (m_playlistId ? DetailActionId::favourite : DetailActionId::share);
    QList<DetailActionSpec> out;
    // Play stays in the bar even when nothing can be played; `playable` is passed into the spec
    // instead. The numbers 0 to 4 belong to the button rather than its place: without a playlist
    // the two remaining specs carry 0 and 4.
    out.append({DetailActionId::play,
                u"play_arrow"_s,
                playLabel,
                playable,
                true,
                false,
                first == DetailActionId::play,
                0,
                false,
                {}});
    if (m_playlistId) {
        out.append({DetailActionId::favourite,
                    m_favourite ? u"favorite"_s : u"favorite_border"_s,
                    coreTr(u"favourite"_s),
                    true,
                    false,
                    m_favourite,
                    first == DetailActionId::favourite,
                    1,
                    false,
                    {}});
        out.append({DetailActionId::myList,
                    m_inWatchList ? u"check"_s : u"add"_s,
                    coreTr(u"my_list"_s),
                    true,
                    false,
                    m_inWatchList,
                    false,
                    2,
                    false,
                    {}});
        out.append({DetailActionId::group,
                    u"star_border"_s,
                    coreTr(u"add_to_group"_s),
                    true,
                    false,
                    false,
                    false,
                    3,
                    true,
                    {}});
    }
    out.append({DetailActionId::share, u"share"_s, coreTr(u"share"_s), true, false, false,
                first == DetailActionId::share, 4, true, coreTr(u"share_to_friend"_s)});
    return out;
}

QVariantList TitleDetailCore::actions(const QString& playLabel, bool playable) const {
    QVariantList out;
    for (const DetailActionSpec& spec : actionSpecs(playLabel, playable)) out.append(ui::detailActionToVariant(spec));
    return out;
}

void TitleDetailCore::trigger(const QString& id, const DetailTitle& title, std::function<QCoro::Task<>()> play) {
    // The bar hands over a name; one that matches no action is dropped here.
    const auto action = ui::detailActionFromName(id);
    if (!action || !m_container) return;
    runDetached(runAction(*action, title, std::move(play)), title.logName + u" action "_s + id);
}

// The title and the play function are taken by value because the caller's references may be gone
// once the coroutine has suspended. Play, favourite and myList return from their case without
// actionEnded; group and share break out and reach it at the end.
QCoro::Task<> TitleDetailCore::runAction(DetailActionId id, DetailTitle title, std::function<QCoro::Task<>()> play) {
    // Taken before any await, since afterwards `this` and m_signals may only be touched if the
    // page still exists.
    QPointer<QObject> page(m_page);
    const QString name = ui::detailActionName(id);
    const bool adult = state::isAdultCategory(*m_container, title.categoryId) || state::isAdultItemTitle(title.name);
    switch (id) {
    case DetailActionId::play: {
        auto playing = play();
        co_await std::move(playing);
        co_return;
    }
    case DetailActionId::favourite:
    case DetailActionId::myList: {
        auto toggling = toggle(id == DetailActionId::favourite ? title.contentType : title.watchListType, title);
        co_await std::move(toggling);
        co_return;
    }
    case DetailActionId::group: {
        state::GroupItemRef item{title.contentType, title.id,           m_playlistId,     title.name, title.image,
                                 title.year,        title.containerExt, title.categoryId, adult};
        auto opening = m_container->read(state::openAddToGroupProvider)(std::move(item));
        co_await std::move(opening);
        break;
    }
    case DetailActionId::share: {
        // The hints the friend's side finds its own copy by; an adult flag only stops the send.
        QVariantMap extra;
        if (adult) extra.insert(u"isAdult"_s, true);
        // Unknown hints are left out rather than sent as blanks: an id of 0 or below adds no
        // "tmdb" key, and a title that is not adult has no "isAdult" key.
        if (title.tmdbId && *title.tmdbId > 0) extra.insert(u"tmdb"_s, *title.tmdbId);
        if (title.year) extra.insert(u"year"_s, *title.year);
        if (title.categoryId) extra.insert(u"categoryId"_s, *title.categoryId);
        if (title.containerExt) extra.insert(u"containerExt"_s, *title.containerExt);
        // Copied so that the callback does not reach through `this`; a text that arrives after the
        // page has gone is dropped.
        const auto snack = m_signals.snack;
        state::showShareToFriendSheet(*m_container, {title.contentType, title.id, title.name, title.image, extra},
                                      [page, snack](const QString& text) {
                                          if (page) snack(text);
                                      });
        break;
    }
    default: co_return;
    }
    if (page) m_signals.actionEnded(name);
}

// The content type alone tells a favourite from a list entry. Neither flag is set here; both were
// handed to followFavourite along with their cells.
QCoro::Task<> TitleDetailCore::toggle(QString contentType, DetailTitle title) {
    if (!m_container) co_return;
    state::FavouriteToggle item{contentType,      title.id,           m_playlistId,         title.name, title.image,
                                title.categoryId, title.containerExt, title.favouriteAdult, title.year};
    auto toggling = state::toggleFavourite(*m_container, std::move(item));
    co_await std::move(toggling);
}

// A trailer counts only if its reference yields a YouTube id, so a missing or unreadable one hides
// the button and makes openTrailer do nothing.
bool TitleDetailCore::showsTrailer(const DetailTitle& title) { return parseYoutubeId(title.trailer).has_value(); }

void TitleDetailCore::openTrailer(const DetailTitle& title) const {
    if (!m_container || !showsTrailer(title)) return;
    // Everything needed after the await travels as a parameter, so the core itself is not used
    // once the trailer is showing.
    auto run = [](QPointer<QObject> page, std::function<void()> ended, state::OpenTrailer opener,
                  QString reference) -> QCoro::Task<> {
        auto showing = opener(std::move(reference));
        co_await std::move(showing);
        if (page) ended();
    };
    runDetached(run(m_page, m_signals.trailerEnded, m_container->read(state::trailerOpenerProvider),
                    title.trailer.value_or(QString())),
                title.logName + u" trailer"_s);
}

// Sends the same five values as lookForVersions, so the list opened is for the title whose
// versions were looked up.
void TitleDetailCore::openOtherVersions(const DetailTitle& title) const {
    if (!m_container) return;
    auto* seam = m_container->read(state::openOtherVersionsProvider);
    runDetached(seam->open({m_playlistId, title.id, title.name, title.year, title.isSeries}),
                title.logName + u" other versions"_s);
}

// A name of only spaces counts as empty and gives the fallback; "  Dark " becomes the icon, one
// space and "Dark".
QString TitleDetailCore::activityLabel(const QString& icon, const QString& name, const QString& fallback) {
    const QString trimmed = name.trimmed();
    return icon + u' ' + (trimmed.isEmpty() ? fallback : trimmed);
}

} // namespace tarvo::features::detail
