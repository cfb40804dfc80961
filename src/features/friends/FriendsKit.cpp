#include "features/friends/FriendsKit.h"

namespace tarvo::features::friends {

FriendsToast::~FriendsToast() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void FriendsToast::say(const QString& text) {
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = 0;
    m_text = text;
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

QString friendInitial(const QString& displayName) { return displayName.left(1).toUpper(); }

} // namespace tarvo::features::friends
