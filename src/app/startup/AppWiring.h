#pragma once

// What the app root plugs into a fresh state container before its first screen reads it: the
// services of this program behind the scaffold's seams, and the background cells that must run
// for the whole life of the container.

#include "app/archive/ArchivePlayerPresenter.h"
#include "app/scaffold/overlays/ReminderChannels.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "app/settings/SettingsPagesPresenter.h"
#include "app/shorts/ShortsPresenter.h"
#include "app/startup/AccountPlaylistSync.h"
#include "app/startup/AppFriends.h"
#include "app/startup/AppLineSeam.h"
#include "app/startup/AppRecordingsSeam.h"
#include "app/startup/AppShares.h"
#include "app/startup/OtherVersionsWiring.h"
#include "app/startup/PcRecorderSeam.h"
#include "app/startup/PcRecordingService.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "app/startup/RecordingWatchdog.h"
#include "app/trailer/TrailerPresenter.h"
#include "features/detail/DetailPresenter.h"
#include "features/devices/DevicesPresenter.h"
#include "features/favourites/FavouritesPresenter.h"
#include "features/films/MyCataloguePresenter.h"
#include "features/films/ViewAllPresenter.h"
#include "features/groups/GroupDialogs.h"
#include "features/guide/ChannelPagesPresenter.h"
#include "features/guide/GuideGridPresenter.h"
#include "features/guide/LiveGuidePresenter.h"
#include "features/home/DiscoverFeaturePresenter.h"
#include "features/live/LiveSheetPresenter.h"
#include "features/parental/PinPrompts.h"
#include "features/recordings/RecordingsPresenter.h"
#include "state/home/HomeReady.h"

#include <QObject>

#include <memory>

namespace tarvo::state {
class Container;
class ShellSeams;
class PlaylistCatalogueSeam;
class FriendsService;
class LineArbiter;
} // namespace tarvo::state

namespace tarvo::features::multiview {
class MultiViewPresenter;
}

namespace tarvo::app {

// The active playlist's provider account as the line health cells probe it.
class ActivePlaylistAccount final : public AccountSeam {
public:
    explicit ActivePlaylistAccount(state::Container& container) : m_container(container) {}
    [[nodiscard]] std::optional<ActiveAccount> activeAccount() const override;
    void subscribe(QObject* context, std::function<void()> onChange) override;
    // The expiry notice's button: the settings' playlists page.
    void openPlaylists() override;

private:
    state::Container& m_container;
};

class AppWiring : public QObject {
    Q_OBJECT
public:
    // Overrides the seam cells of `container`; call before anything reads them.
    explicit AppWiring(state::Container& container, QObject* parent = nullptr);
    ~AppWiring() override;
    // Starts the cells that run for the container's whole life (after the overrides of the root).
    void start();

private:
    // A free feature's page by its id.
    QCoro::Task<> showFeature(QString id, QString activity = {});

    state::Container& m_container;
    std::unique_ptr<ActivePlaylistAccount> m_account;
    std::unique_ptr<ReminderChannels> m_reminderChannels;
    std::unique_ptr<HistoryPlayerServices> m_playerServices;
    std::unique_ptr<PlayerScreenPresenter> m_playerPresenter;
    std::unique_ptr<features::guide::GuideGridPresenter> m_guideGrid;
    std::unique_ptr<features::guide::LiveGuidePresenter> m_liveGuide;
    std::unique_ptr<features::guide::ChannelPagesPresenter> m_channelPages;
    std::unique_ptr<ui::ViewAllPresenter> m_viewAll;
    std::unique_ptr<features::detail::DetailPresenter> m_detail;
    std::unique_ptr<TrailerPresenter> m_trailer;
    std::unique_ptr<features::films::MyCataloguePresenter> m_myCatalogue;
    std::unique_ptr<state::ShellSeams> m_shellSeams;
    std::unique_ptr<features::multiview::MultiViewPresenter> m_multiView;
    std::unique_ptr<state::HomeReadiness> m_homeReady;
    std::unique_ptr<ShortsPresenter> m_shorts{std::make_unique<ShortsPresenter>()};
    std::unique_ptr<ArchivePlayerPresenter> m_clips;
    std::unique_ptr<AppOtherVersions> m_otherVersions;
    std::unique_ptr<features::home::DiscoverFeaturePresenter> m_discover;
    std::unique_ptr<features::groups::GroupDialogs> m_groups;
    std::unique_ptr<state::PlaylistCatalogueSeam> m_playlistCatalogue;
    std::unique_ptr<features::parental::PinPrompts> m_pinPrompts;
    std::unique_ptr<QObject> m_adultScope;
    std::unique_ptr<state::LineArbiter> m_lineArbiter;
    std::unique_ptr<features::favourites::FavouritesPresenter> m_favourites;
    std::unique_ptr<ui::LiveSheetPresenter> m_liveSheets;
    std::unique_ptr<features::recordings::RecordingsPresenter> m_recordingPages;
    // After the arbiter: its leases go back before the arbiter goes.
    std::unique_ptr<PcRecorderSeam> m_recorder;
    std::shared_ptr<PcRecordingService> m_recordingService;
    std::unique_ptr<AppRecordingsSeam> m_recordingsSeam;
    std::unique_ptr<RecordingWatchdog> m_recordingWatchdog;
    std::unique_ptr<AccountPlaylistSync> m_accountSync;
    std::unique_ptr<features::devices::DevicesPresenter> m_devices;
    std::unique_ptr<state::FriendsService> m_friends;
    std::unique_ptr<AppShares> m_shares;
    std::unique_ptr<AppFriends> m_friendPages;
    std::unique_ptr<SettingsPagesPresenter> m_settingsPages;
    std::unique_ptr<AppLineSeam> m_lineSeam;
};

} // namespace tarvo::app
