/*
 * Runs the timed text of a friends page and finds the artwork of shares, both telling their page
 * through a callback or signal when something changes later.
 */
#include "features/friends/FriendsKit.h"

#include "state/vod/PosterFallbackCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

FriendsToast::~FriendsToast() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void FriendsToast::say(const QString& text) {
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = 0;
    m_text = text;
    // An empty text clears the bar at once and needs no timer.
    if (!text.isEmpty())
        m_timer = Clock::instance().callLater(kShownMs, this, [this] {
            m_timer = 0;
            m_text.clear();
            Q_EMIT textChanged();
        });
    Q_EMIT textChanged();
}

std::vector<state::RowRole<FriendRow>> FriendRow::roles() {
    return {{"kind", &FriendRow::kind},       {"name", &FriendRow::name}, {"detail", &FriendRow::detail},
            {"initial", &FriendRow::initial}, {"code", &FriendRow::code}, {"selected", &FriendRow::selected}};
}

QString SharePosters::artwork(state::Container* container, const QString& kind, const QString& referenceId,
                              const QString& title, const QString& logo) {
    if (!logo.isEmpty() || referenceId.isEmpty() || !container || (kind != u"movie" && kind != u"series")) return logo;
    const state::SharePosterArgs args{kind, referenceId, title};
    const QString key = kind + u'|' + referenceId + u'|' + title;
    // Lists ask for the same artwork on every rebuild, so each lookup is connected once per key;
    // otherwise the callbacks would pile up. The connection ends with m_owner and carries its own
    // copy of the callback.
    if (!m_watched.contains(key)) {
        m_watched.insert(key);
        QObject::connect(
            &container->cell(state::sharePosterProvider, args), &state::CellBase::changed, m_owner,
            [changed = m_changed] {
                if (changed) changed();
            },
            Qt::QueuedConnection);
    }
    // Two levels can be empty: no value yet, or an answer without a poster. Both give an empty
    // string.
    const auto* poster = container->read(state::sharePosterProvider, args).value();
    return poster && *poster ? **poster : QString();
}

QString friendInitial(const QString& displayName) { return displayName.left(1).toUpper(); }

} // namespace tarvo::features::friends
