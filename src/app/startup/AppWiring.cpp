#include "app/startup/AppWiring.h"

#include "state/cells/KeepAlive.h"
#include "state/health/PlaylistHealth.h"
#include "state/prefs/CatalogRefresh.h"

namespace tarvo::app {

std::optional<ActiveAccount> ActivePlaylistAccount::activeAccount() const
{
    // None while the probe runs or failed, and for playlists the provider gave no account for.
    const auto* account = m_container.read(state::activePlaylistAccountProvider).value();
    if (!account || !*account)
        return std::nullopt;
    return ActiveAccount{(*account)->expiryEpoch()};
}

void ActivePlaylistAccount::subscribe(QObject* context, std::function<void()> onChange)
{
    auto& cell = m_container.cell(state::activePlaylistAccountProvider);
    QObject::connect(&cell, &state::CellBase::changed, context, std::move(onChange));
}

AppWiring::AppWiring(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container), m_account(std::make_unique<ActivePlaylistAccount>(container)),
      m_reminderChannels(std::make_unique<ReminderChannels>(container))
{
    m_container.overrideValue(accountSeamProvider, static_cast<AccountSeam*>(m_account.get()));
    m_container.overrideValue(guideRemindersSeamProvider, static_cast<GuideRemindersSeam*>(m_reminderChannels.get()));
}

void AppWiring::start()
{
    // Stale catalogue lists refreshed in the background become refresh ticks for the whole run.
    state::keepBuilt(m_container.cell(state::catalogueRevalidationBridgeProvider), this);
}

AppWiring::~AppWiring() = default;

} // namespace tarvo::app
