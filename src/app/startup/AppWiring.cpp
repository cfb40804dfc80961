#include "app/startup/AppWiring.h"

#include "core/utils/Clock.h"
#include "features/player/CastServiceCell.h"

#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/cells/KeepAlive.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/OpenPlayer.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/prefs/PrefHolders.h"
#include "state/shell/ShellCells.h"
#include "widgets/artwork/FullscreenPlayer.h"
#include "widgets/keyboard/OwnKeyboardSetting.h"

namespace tarvo::app {

std::optional<ActiveAccount> ActivePlaylistAccount::activeAccount() const {
    // None while the probe runs or failed, and for playlists the provider gave no account for.
    const auto* account = m_container.read(state::activePlaylistAccountProvider).value();
    if (!account || !*account) return std::nullopt;
    return ActiveAccount{(*account)->expiryEpoch()};
}

void ActivePlaylistAccount::subscribe(QObject* context, std::function<void()> onChange) {
    auto& cell = m_container.cell(state::activePlaylistAccountProvider);
    // After the change has settled: a read in the middle of it could start a second probe.
    QObject::connect(&cell, &state::CellBase::changed, context, std::move(onChange), Qt::QueuedConnection);
}

namespace {

// The ids of the current profile's reminders that are due for the active playlist (its own and
// the legacy ones without a playlist), oldest first, without those of hidden channels.
QCoro::Task<QStringList> dueReminderIds(std::shared_ptr<state::Ref> ref, GuideRemindersSeam* guide) {
    auto database = ref->watch(state::appDatabaseProvider);
    const auto playlistId = ref->select(state::activePlaylistProvider, state::activePlaylistId);
    (void)ref->select(state::currentProfileProvider, state::currentProfileIdOf);
    // Hiding or showing a channel changes which reminders count.
    (void)ref->watch(state::hiddenRevisionProvider);
    if (!playlistId) co_return QStringList{};
    auto settingsTask = database->getSettings();
    const db::AppSetting settings = co_await settingsTask;
    const QString profile = settings.currentProfileId.value_or(QString()).isEmpty() ? QStringLiteral("default")
                                                                                    : *settings.currentProfileId;
    auto dueTask = database->dueReminders(profile, Clock::instance().nowSeconds());
    const std::vector<db::Reminder> due = co_await dueTask;
    if (ref->cancelled()) co_return QStringList{};
    const auto hidden = [&](const QString& kind) {
        try {
            return ref->container().read(state::hiddenByPlaylistProvider, kind).forPlaylist(*playlistId);
        } catch (...) {
            return QSet<QString>();
        }
    };
    const QSet<QString> hiddenChannels = hidden(state::kHiddenChannels);
    const QSet<QString> hiddenCategories = hidden(state::kHiddenLiveCategories);
    const QString scoped = QStringLiteral("remp:") + *playlistId + u':';
    QStringList ids;
    for (const db::Reminder& reminder : due) {
        if (!reminder.id.startsWith(scoped) && !reminder.id.startsWith(QStringLiteral("rem:"))) continue;
        auto check = guide->channelHidden(*playlistId, reminder.channelId, hiddenChannels, hiddenCategories);
        const bool channelHidden = co_await check;
        if (ref->cancelled()) co_return QStringList{};
        if (!channelHidden) ids << reminder.id;
    }
    co_return ids;
}

// What the scaffold asks of the player and the adult lock, answered by the subsystems that exist.
class AppShellSeams final : public state::ShellSeams {
public:
    explicit AppShellSeams(state::Container& container) : m_container(container) {}
    [[nodiscard]] bool playerOpen() const override {
        return m_container.read(state::playerGuardProvider).playerRouteOpen();
    }
    void lockAdult() override { state::lockAdult(m_container); }
    void forceClearFullscreenPlayer() override { ui::FullscreenPlayer::instance().forceClear(); }

private:
    state::Container& m_container;
};

} // namespace

AppWiring::AppWiring(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container), m_account(std::make_unique<ActivePlaylistAccount>(container)),
      m_reminderChannels(std::make_unique<ReminderChannels>(container)),
      m_playerServices(std::make_unique<HistoryPlayerServices>(container)),
      m_playerPresenter(std::make_unique<PlayerScreenPresenter>(container)),
      m_shellSeams(std::make_unique<AppShellSeams>(container)) {
    m_container.overrideValue(state::shellSeamsProvider, m_shellSeams.get());
    m_container.overrideValue(state::playerServicesProvider,
                              static_cast<state::PlayerServices*>(m_playerServices.get()));
    m_container.overrideValue(state::playerPresenterProvider,
                              static_cast<state::PlayerPresenter*>(m_playerPresenter.get()));
    m_container.overrideValue(accountSeamProvider, static_cast<AccountSeam*>(m_account.get()));
    m_container.overrideValue(guideRemindersSeamProvider, static_cast<GuideRemindersSeam*>(m_reminderChannels.get()));
    // A play request goes to the receiver while one is casting.
    m_container.overrideWith(state::castSeamProvider, [](state::Ref& ref) -> state::CastSeam* {
        return &ref.read(features::player::castServiceProvider);
    });
    m_container.overrideWith(state::dueReminderIdsProvider,
                             [guide = m_reminderChannels.get()](std::shared_ptr<state::Ref> ref) {
                                 return dueReminderIds(std::move(ref), guide);
                             });
}

void AppWiring::start() {
    // Stale catalogue lists refreshed in the background become refresh ticks for the whole run.
    state::keepBuilt(m_container.cell(state::catalogueRevalidationBridgeProvider), this);
    // Text fields and the keyboards read the built-in keyboard choice from its holder.
    auto* container = &m_container;
    ui::OwnKeyboardSetting::bind(this, {[container] { return container->read(state::ownKeyboardProvider).state(); },
                                        [container](bool on) { container->read(state::ownKeyboardProvider).set(on); }});
    connect(&m_container.cell(state::ownKeyboardProvider), &state::CellBase::changed, this,
            [] { ui::OwnKeyboardSetting::notifyChanged(); });
}

AppWiring::~AppWiring() = default;

} // namespace tarvo::app
