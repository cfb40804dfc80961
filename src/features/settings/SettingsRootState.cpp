/*
 * Feeds the settings root with live subtitles and opens two of its pages. The getters keep no
 * copies: each call reads the container's cells again, and the changed signal tells the view when
 * to ask. The palette is followed separately, through its own signal. Without a container the
 * texts from the cells are empty, the friend count is 0 and the open methods do nothing.
 */
#include "SettingsRootState.h"

#include "SettingsCells.h"
#include "core/theme/TarvoPalette.h"
#include "core/utils/Detached.h"
#include "state/account/LinkPages.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/notifications/NotificationBadge.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

SettingsRootState::SettingsRootState(QObject* parent) : SettingsRootState(ui::appContainer(), parent) {}

SettingsRootState::SettingsRootState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Connected before the container check, so the theme subtitle follows the palette even when
    // there is no container.
    connect(&theme::TarvoColors::changes(), &theme::PaletteSignals::activeChanged, this,
            &SettingsRootState::themeChanged);
    if (!m_container) return;
    // One signal serves all three cells, so a change in any of them makes the view read the
    // profile, playlist and friend properties again.
    followCells(
        this, *m_container, [this] { Q_EMIT changed(); }, state::currentProfileProvider, state::activePlaylistProvider,
        state::friendsListProvider);
}

QString SettingsRootState::profileName() const {
    if (!m_container) return {};
    const auto& current = m_container->read(state::currentProfileProvider);
    // Two checks: the cell may hold no value yet, and a value that has arrived may itself say that
    // there is no profile.
    return current.value() && *current.value() ? (*current.value())->name : QString();
}

QString SettingsRootState::playlistName() const {
    if (!m_container) return {};
    const auto& active = m_container->read(state::activePlaylistProvider);
    return active.value() && *active.value() ? (*active.value())->name : QString();
}

int SettingsRootState::friendRequests() const {
    if (!m_container) return 0;
    const auto& friends = m_container->read(state::friendsListProvider);
    // Only incoming requests count; a list that has not loaded gives 0.
    return friends.value() ? int(friends.value()->incoming.size()) : 0;
}

QString SettingsRootState::themeName() { return theme::TarvoColors::active().name; }

QString SettingsRootState::versionName() { return QCoreApplication::applicationVersion(); }

void SettingsRootState::openFriends() {
    if (!m_container) return;
    const state::OpenLinkPage open = m_container->read(state::openFriendsPageProvider);
    runDetached(open(), QStringLiteral("settingsFriends"));
}

void SettingsRootState::openLinkedDevices() {
    if (!m_container) return;
    const state::OpenLinkPage open = m_container->read(state::openLinkedDevicesProvider);
    runDetached(open(), QStringLiteral("settingsLinkedDevices"));
}

} // namespace tarvo::features::settings
