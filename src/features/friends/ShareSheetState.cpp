/*
 * Backs the sheet that sends one title to chosen friends. The friends cell fills the rows through
 * rebuild(), toggle() keeps the chosen friend codes in m_selected, and sendTask() completes the
 * artwork, sends the share, asks the sheet to close and reports the number reached through m_say.
 * The sheet can be closed or destroyed during either await of the sending, so the task works on
 * local copies and checks self and m_closed after each one.
 */
#include "features/friends/ShareSheetState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/friends/FriendsRules.h"
#include "state/app/ContentCells.h"
#include "state/app/ServiceCells.h"
#include "state/friends/FriendsState.h"
#include "state/notifications/NotificationBadge.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

// Any kind other than channel and series gets the movie icon, an unknown one included.
QString shareKindIcon(const QString& kind) {
    if (kind == u"channel") return u"tv"_s;
    if (kind == u"series") return u"video_library"_s;
    return u"movie"_s;
}

// Fills in a missing picture from the playlist's details. It is a best effort: whatever goes
// wrong, the content comes back as it was and can still be sent. Both arguments are taken by value
// because they must outlast the awaits.
QCoro::Task<state::ShareableContent> withShareArtwork(QPointer<state::Container> container,
                                                      state::ShareableContent content) {
    // Nothing to look up: a picture is already there, channels are not looked up, or the id or the
    // container is missing.
    if ((content.logoUrl && !content.logoUrl->isEmpty()) || content.kind == u"channel" ||
        content.referenceId.isEmpty() || !container)
        co_return content;
    try {
        const auto* repo = container->read(state::contentRepoForActivePlaylistProvider).value();
        // Two different gaps: the cell has no value yet, or its value is a null repository.
        if (!repo || !*repo) co_return content;
        // Holding a share of the ownership keeps the repository alive through the await, even if
        // the cell moves to another one.
        std::shared_ptr<ContentRepository> repository = *repo;
        std::optional<QString> found;
        if (content.kind == u"series") {
            auto loading = repository->seriesInfo(content.referenceId);
            const Series series = co_await std::move(loading);
            // The cover comes first; a missing or empty one is replaced by the backdrop, which may
            // be missing too and is checked below.
            found = series.cover() && !series.cover()->isEmpty() ? series.cover() : series.backdrop();
        } else {
            auto loading = repository->vodInfo(content.referenceId);
            const Movie movie = co_await std::move(loading);
            found = movie.poster() && !movie.poster()->isEmpty() ? movie.poster() : movie.backdrop();
        }
        if (found && !found->isEmpty()) content.logoUrl = *found;
    } catch (...) {
        log::caught(u"shareArtwork");
    }
    co_return content;
}

ShareSheetState::ShareSheetState(state::Container* container, state::ShareableContent content, state::ShareSay say,
                                 FriendsPages pages, QObject* parent)
    : QObject(parent), m_container(container), m_content(std::move(content)), m_say(std::move(say)),
      m_pages(std::move(pages)) {
    // title() and sendLabel() translate when they are read, so a change of language needs just the
    // signal and no rebuild.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &ShareSheetState::changed);
    if (m_container)
        connect(&m_container->cell(state::friendsListProvider), &state::CellBase::changed, this,
                &ShareSheetState::rebuild, Qt::QueuedConnection);
    rebuild();
}

QString ShareSheetState::title() const { return shownShareTitleOf(m_content.kind, m_content.title); }

// A failed fetch counts as finished, and so does a missing container; noFriends() is then true if
// there are no rows.
bool ShareSheetState::loading() const {
    if (!m_container) return false;
    const auto& list = m_container->read(state::friendsListProvider);
    return !list.value() && !list.hasError();
}

bool ShareSheetState::noFriends() const { return !loading() && m_rows.rows().empty(); }

QString ShareSheetState::sendLabel() const {
    if (m_selected.isEmpty()) return i18n::trKey(u"select_friends"_s);
    return i18n::fillPlaceholder(i18n::trKey(u"send_to_n"_s), u"%d", QString::number(m_selected.size()));
}

// The tick comes from m_selected, which is kept by friend code, so a choice survives a new fetch
// that reorders the friends.
void ShareSheetState::rebuild() {
    std::vector<FriendRow> rows;
    if (m_container) {
        const auto& list = m_container->read(state::friendsListProvider);
        if (const state::FriendList* friends = list.value())
            for (const state::Friend& f : friends->friends)
                rows.push_back(
                    {f.code, u"friend"_s, f.name, f.code, friendInitial(f.name), f.code, m_selected.contains(f.code)});
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

// The choice is frozen while a send is running.
void ShareSheetState::toggle(int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.rows().size()) || m_sending) return;
    const QString code = m_rows.at(index).code;
    // removeOne() reports whether the code was there: with A and B chosen, toggling A leaves B,
    // and toggling it again gives B, A.
    if (!m_selected.removeOne(code)) m_selected.append(code);
    rebuild();
}

void ShareSheetState::send(const QString& note) { runDetached(sendTask(note), u"share send"_s); }

QCoro::Task<> ShareSheetState::sendTask(QString note) {
    if (m_selected.isEmpty() || m_sending || !m_container) co_return;
    QPointer<ShareSheetState> self(this);
    // Set before the first await, so a second press during the artwork lookup is stopped by the
    // check above.
    m_sending = true;
    Q_EMIT changed();
    auto completing = withShareArtwork(m_container, m_content);
    const state::ShareableContent content = co_await std::move(completing);
    // Closing the sheet up to this point cancels the send. Once shareContent() has been started,
    // closing merely suppresses the message.
    if (!self || m_closed || !m_container) co_return;
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    const QStringList codes = m_selected;
    // Copied because the sheet may be gone by the time the result is reported.
    const state::ShareSay say = m_say;
    QPointer<state::Container> container = m_container;
    qint64 reached = 0;
    if (repository) {
        tarvonet::ShareContent sent{content.kind, content.referenceId, content.title,
                                    content.logoUrl.value_or(QString()), QJsonObject::fromVariantMap(content.extra)};
        auto sending = repository->shareContent(std::move(sent), codes, note);
        reached = co_await std::move(sending);
    }
    // "Shared by me" lists it once the sent shares are read again.
    if (reached > 0 && container) container->invalidate(state::sentSharesProvider);
    if (!self || m_closed) co_return;
    Q_EMIT closeRequested();
    if (!say) co_return;
    // Zero covers both a missing repository and a send that reached nobody.
    if (reached < 1) say(i18n::trKey(u"share_failed"_s));
    else say(i18n::fillPlaceholder(i18n::trKey(u"shared_with_n"_s), u"%d", QString::number(reached)));
}

// The sheet is asked to close before the friends page opens; without an openFriends callback it
// just closes.
void ShareSheetState::addFriends() {
    Q_EMIT closeRequested();
    if (m_pages.openFriends) runDetached(m_pages.openFriends(), u"share sheet friends"_s);
}

} // namespace tarvo::features::friends
