#include "app/startup/AppWiring.h"

#include "state/friends/FriendsState.h"

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "app/spacelive/SpaceLiveWiring.h"
#include "app/startup/AppInfo.h"
#include "app/startup/AppRoot.h"

#include "core/utils/Clock.h"
#include "features/audio/AudiobookScreensState.h"
#include "features/audio/PodcastScreensState.h"
#include "features/audio/RadioScreenState.h"
#include "features/citycams/CityCamsState.h"
#include "features/classics/ClassicsState.h"
#include "features/dailydose/DailyDoseState.h"
#include "features/free_hub/HubPages.h"
#include "features/home/DiscoverBeltState.h"
#include "features/multiview/MultiViewPresenter.h"
#include "features/news/NewsHubState.h"
#include "features/player/CastServiceCell.h"
#include "features/player/PlayerTracksState.h"
#include "features/player/SubtitlePrefs.h"
#include "features/space/SpaceHubState.h"
#include "features/sports/SportsHubState.h"
#include "features/trivia/presentation/TriviaScreens.h"
#include "features/weather/WorldWeatherState.h"
#include "player/MediaKitEngine.h"

#include "app/startup/StandbyCheck.h"
#include "core/utils/Detached.h"
#include "state/account/DeviceRename.h"
#include "state/account/LinkPages.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/cells/KeepAlive.h"
#include "state/cells/SettledValue.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/HubSeams.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/guide/ReminderCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/home/CinemaRailCells.h"
#include "state/home/HeroFilms.h"
#include "state/home/ShortClipCells.h"
#include "state/line/LineLedger.h"
#include "state/line/RemotePresence.h"
#include "state/live/LiveSeams.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/ChannelSubtitleSeam.h"
#include "state/playback/ContentActions.h"
#include "state/playback/LineArbiter.h"
#include "state/playback/OpenPlayer.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/RecordingCells.h"
#include "state/recordings/RecordingPages.h"
#include "state/recordings/RecordingServiceCells.h"
#include "state/search/SearchIndexCells.h"
#include "state/search/SharedGenres.h"
#include "state/settings/SettingsPages.h"
#include "state/shell/ShellCells.h"
#include "state/sync/CrossDeviceHistory.h"
#include "state/sync/CrossDeviceSync.h"
#include "state/sync/SyncCells.h"
#include "state/sync/SyncWatcher.h"
#include "state/vod/CatalogueSeams.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/MyCatalogueSeam.h"
#include "state/vod/RemoteSources.h"
#include "state/vod/ViewAllSeams.h"
#include "state/vod/VodTabSeams.h"
#include "widgets/artwork/ArtworkCache.h"
#include "widgets/artwork/FullscreenPlayer.h"
#include "widgets/keyboard/OwnKeyboardSetting.h"

#include <QPointer>

using namespace Qt::StringLiterals;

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

void ActivePlaylistAccount::openPlaylists() { SettingsPagesPresenter::showPlaylistsSection(); }

namespace {

// The pastimes the Free Hub's launchers and Home's discover cards open with pages of their own;
// the other cards still open the feature page that says they are not there yet.
bool isPastime(const QString& id) { return id == u"trivia"_s || id == u"daily_dose"_s || id == u"classics"_s; }

QCoro::Task<> openPastime(QPointer<state::Container> container, QString id) {
    if (id == u"trivia"_s) {
        auto launching = features::trivia::launchTriviaEntry(container, features::trivia::triviaEntry());
        co_await std::move(launching);
    } else if (id == u"daily_dose"_s) {
        auto showing = features::dailydose::showDailyDose(container);
        co_await std::move(showing);
    } else if (id == u"classics"_s) {
        auto showing = features::classics::showClassics(container);
        co_await std::move(showing);
    }
}

// A pass of the container's sync asked for from the linked-devices page, in that page's terms.
QCoro::Task<state::ManualSyncOutcome> manualSyncPass(std::weak_ptr<state::CrossDeviceSync> weak) {
    const std::shared_ptr<state::CrossDeviceSync> sync = weak.lock();
    if (!sync) co_return state::ManualSyncOutcome{};
    QCoro::Task<state::SyncOutcome> running = sync->run(false);
    const state::SyncOutcome outcome = co_await std::move(running);
    state::ManualSyncOutcome out;
    out.favouritesAdded = outcome.favouritesAdded;
    out.groupsAdded = outcome.groupsAdded;
    out.membersAdded = outcome.membersAdded;
    out.skipped = outcome.skipped;
    out.completed = outcome.reached;
    out.playlistsAdded = outcome.playlistsAdded;
    co_return out;
}

// The provider line a recording's playlist uses, none without the playlist or its login.
QCoro::Task<std::optional<QString>> recordingLineKeyOf(QPointer<state::Container> container, QString playlistId) {
    if (!container) co_return std::nullopt;
    const auto repository = container->read(state::playlistRepositoryProvider);
    if (!repository) co_return std::nullopt;
    auto looking = repository->lineKeyOf(std::move(playlistId));
    const std::optional<QString> key = co_await std::move(looking);
    co_return key;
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
    // Closing stops every capture: the exit question counts them.
    [[nodiscard]] int runningRecordings() const override { return recordings::PcRecorder::instance().runningCount(); }

private:
    state::Container& m_container;
};

// The catalogue of a playlist other than the active one, as its own cell builds it.
class AppPlaylistCatalogue final : public state::PlaylistCatalogueSeam {
public:
    explicit AppPlaylistCatalogue(state::Container& container) : m_container(&container) {}
    QCoro::Task<std::shared_ptr<ContentRepository>> contentRepoFor(QString playlistId) override {
        if (!m_container || playlistId.isEmpty()) co_return std::shared_ptr<ContentRepository>{};
        auto settling = state::settledValue(*m_container, state::contentRepoForPlaylistProvider, playlistId);
        auto repository = co_await std::move(settling);
        co_return repository.value_or(std::shared_ptr<ContentRepository>{});
    }

private:
    QPointer<state::Container> m_container;
};

} // namespace

AppWiring::AppWiring(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container), m_account(std::make_unique<ActivePlaylistAccount>(container)),
      m_reminderChannels(std::make_unique<ReminderChannels>(container)),
      m_playerServices(std::make_unique<HistoryPlayerServices>(container)),
      m_playerPresenter(std::make_unique<PlayerScreenPresenter>(container)),
      m_guideGrid(std::make_unique<features::guide::GuideGridPresenter>(container)),
      m_liveGuide(std::make_unique<features::guide::LiveGuidePresenter>(container)),
      m_channelPages(std::make_unique<features::guide::ChannelPagesPresenter>(container)),
      m_viewAll(std::make_unique<ui::ViewAllPresenter>(container)),
      m_detail(std::make_unique<features::detail::DetailPresenter>(container)),
      m_trailer(std::make_unique<TrailerPresenter>()),
      m_myCatalogue(std::make_unique<features::films::MyCataloguePresenter>(container)),
      m_shellSeams(std::make_unique<AppShellSeams>(container)),
      m_multiView(std::make_unique<features::multiview::MultiViewPresenter>(container)),
      m_homeReady(std::make_unique<state::HomeReadiness>(container)),
      m_otherVersions(std::make_unique<AppOtherVersions>(container)),
      m_discover(std::make_unique<features::home::DiscoverFeaturePresenter>(container)),
      m_groups(std::make_unique<features::groups::GroupDialogs>(container)),
      m_playlistCatalogue(std::make_unique<AppPlaylistCatalogue>(container)),
      m_pinPrompts(std::make_unique<features::parental::PinPrompts>(container)),
      m_favourites(std::make_unique<features::favourites::FavouritesPresenter>(container)),
      m_liveSheets(std::make_unique<ui::LiveSheetPresenter>(container)),
      m_recordingPages(std::make_unique<features::recordings::RecordingsPresenter>(container)) {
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
    m_container.overrideWith(state::dueReminderIdsProvider, state::buildDueReminderIds);
    // The player's full guide page, and the player the grid opens when its host gives no callback.
    m_container.overrideValue(state::guideGridSeamProvider, static_cast<state::GuideGridSeam*>(m_guideGrid.get()));
    // The live tab's guide chip opens the live guide screen.
    m_container.overrideValue(state::openLiveGuideProvider,
                              state::OpenLiveGuide([guide = m_liveGuide.get()]() -> QCoro::Task<> {
                                  auto showing = guide->show();
                                  co_await std::move(showing);
                              }));
    // The preview pane's guide action and the channel sheet open the channel's guide; a channel
    // chosen in the catch-up selection opens its archive.
    m_container.overrideValue(state::openChannelGuideProvider,
                              state::OpenChannelPage([pages = m_channelPages.get()](LiveChannel c) -> QCoro::Task<> {
                                  auto showing = pages->showGuide(std::move(c));
                                  co_await std::move(showing);
                              }));
    m_container.overrideValue(state::openCatchupProvider,
                              state::OpenChannelPage([pages = m_channelPages.get()](LiveChannel c) -> QCoro::Task<> {
                                  auto showing = pages->showCatchup(std::move(c));
                                  co_await std::move(showing);
                              }));
    // The home belts' see-all entries open the whole list on a page of its own.
    m_container.overrideValue(state::openViewAllMoviesProvider,
                              state::OpenViewAll<Movie>([pages = m_viewAll.get()](auto request) -> QCoro::Task<> {
                                  auto showing = pages->showMovies(std::move(request));
                                  co_await std::move(showing);
                              }));
    m_container.overrideValue(state::openViewAllSeriesProvider,
                              state::OpenViewAll<Series>([pages = m_viewAll.get()](auto request) -> QCoro::Task<> {
                                  auto showing = pages->showSeries(std::move(request));
                                  co_await std::move(showing);
                              }));
    // A film chosen anywhere opens its page.
    m_container.overrideValue(state::openMovieDetailProvider,
                              state::OpenTitleDetail<Movie>([pages = m_detail.get()](Movie movie) -> QCoro::Task<> {
                                  auto showing = pages->showMovie(std::move(movie));
                                  co_await std::move(showing);
                              }));
    // A title page's other-versions action looks in the playlist's search index.
    m_container.overrideValue(state::openOtherVersionsProvider,
                              static_cast<state::OtherVersionsSeam*>(m_otherVersions.get()));
    // A series chosen anywhere opens its page.
    m_container.overrideValue(state::openSeriesDetailProvider,
                              state::OpenTitleDetail<Series>([pages = m_detail.get()](Series series) -> QCoro::Task<> {
                                  auto showing = pages->showSeries(std::move(series));
                                  co_await std::move(showing);
                              }));
    // A title page's trailer button plays the trailer over the page.
    m_container.overrideValue(state::trailerOpenerProvider,
                              state::OpenTrailer([trailer = m_trailer.get()](QString reference) -> QCoro::Task<> {
                                  auto showing = trailer->showTrailer(std::move(reference));
                                  co_await std::move(showing);
                              }));
    // The settings pages' My catalogue entry opens the catalogue counts page.
    m_container.overrideValue(state::openMyCatalogueProvider,
                              state::OpenMyCatalogue([page = m_myCatalogue.get()]() -> QCoro::Task<> {
                                  auto showing = page->show();
                                  co_await std::move(showing);
                              }));
    m_container.overrideWith(features::guide::gridOpenPlayerProvider, [container = &m_container](state::Ref&) {
        return features::guide::GridOpenPlayer([container](QObject* context, playback::Playable playable) {
            state::openPlayer(context, *container, std::move(playable));
        });
    });
    // Media groups are created, renamed, deleted and filled through one set of dialogs, wherever asked.
    const state::MediaGroupDialogs groupDialogs = m_groups->seam();
    m_container.overrideValue(state::mediaGroupDialogsProvider, groupDialogs);
    m_container.overrideValue(state::openAddToGroupProvider, state::OpenAddToGroup(groupDialogs.addToGroup));
    m_container.overrideWith(state::vodTabPagesProvider, [groupDialogs, this](state::Ref& ref) {
        state::VodTabPages pages = state::vodTabPagesDefault(ref);
        pages.promptCreateMediaGroup = groupDialogs.promptCreate;
        pages.openManageMediaGroups = groupDialogs.manage;
        if (m_friendPages) {
            const features::friends::FriendsPages friends = m_friendPages->presenter().pages();
            pages.openShareManager = [friends](bool byMe) {
                return byMe ? friends.openSharedByMe() : friends.openSharedWithMe();
            };
            pages.openSentShare = friends.openSent;
            pages.showNewShares = ref.read(state::newSharesPopupProvider);
        }
        return pages;
    });
    // Every PIN is asked for, and chosen, on one sheet.
    m_container.overrideValue(state::pinPromptsProvider, m_pinPrompts->seam());
    // The favourites manage page, the list editor and the live tab's reorder page.
    state::FavouritesPages favouritesPages = m_favourites->seam();
    favouritesPages.openRecordings = [pages = QPointer(m_recordingPages.get())] {
        if (!pages) return false;
        runDetached(pages->showPage(), QStringLiteral("recordings page"));
        return true;
    };
    m_container.overrideValue(state::favouritesPagesProvider, favouritesPages);
    // The recordings page, and the schedule sheet of the live channel sheet; the sheet's outcome
    // shows on the scaffold, since the sheet has closed by then.
    m_container.overrideValue(state::openRecordingsPageProvider,
                              state::OpenRecordingsPage([pages = m_recordingPages.get()]() -> QCoro::Task<> {
                                  auto showing = pages->showPage();
                                  co_await std::move(showing);
                              }));
    m_container.overrideValue(
        state::openScheduleSheetProvider,
        state::OpenScheduleSheet([pages = m_recordingPages.get()](LiveChannel channel) -> QCoro::Task<> {
            auto showing = pages->showScheduleSheet(std::move(channel));
            const QString outcome = co_await std::move(showing);
            if (!outcome.isEmpty()) scaffoldHooks().snack(outcome);
        }));
    // The hub's group page and the guide of its live cards.
    m_container.overrideValue(state::hubPagesProvider, m_favourites->hubPages());
    // A channel's more-options outside the live tab (the favourites hub) open the live channel sheet.
    m_container.overrideValue(state::openChannelMenuProvider, m_liveSheets->seam());
    // The player's subtitles start on when the settings row's switch says so.
    m_container.overrideWith(features::player::subtitlesSwitchProvider, [](state::Ref& ref) {
        state::Container* container = &ref.container();
        return features::player::SubtitlesSwitchReader([container]() -> QCoro::Task<std::optional<bool>> {
            const auto database = container->read(state::appDatabaseProvider);
            auto reading = database->getSettings();
            const db::AppSetting row = co_await reading;
            co_return row.subtitlesEnabled;
        });
    });
    // A subtitle choice made in the live preview is the channel's choice in the player too.
    m_container.overrideValue(
        state::storeChannelSubtitleProvider,
        state::StoreChannelSubtitle(
            [container = &m_container](QString streamId, std::optional<QString> playlistId, QString choice) {
                auto prefs = container->read(features::player::subtitlePrefsProvider);
                prefs->setFor(features::player::SubtitlePrefs::showKey(streamId, playlistId, std::nullopt), choice);
            }));
    // The player's Multi-View button hands the screen to the Multi-View page.
    m_container.overrideValue(state::multiViewSeamProvider, static_cast<state::MultiViewSeam*>(m_multiView.get()));
    // The Movies tab's cinema category and the home's cinema belt show the cinema rail's films.
    m_container.overrideWith(state::cinemaRailProvider, state::buildCinemaRail);
    // The home hero leaves out artwork that already failed to load.
    m_container.overrideValue(state::artworkDeadCheckProvider, state::ArtworkDeadCheck([](const QString& address) {
                                  return ui::isArtworkDead(address);
                              }));
    // A discover card opens its feature's page.
    m_container.overrideValue(features::home::openDiscoverFeatureProvider,
                              features::home::OpenDiscoverFeature([this](QString id) -> QCoro::Task<> {
                                  // Home's cards name the activity their page shows under.
                                  QString activity;
                                  for (const auto& card : features::home::discoverCards())
                                      if (card.id == id) activity = card.activity;
                                  auto showing = showFeature(std::move(id), std::move(activity));
                                  co_await std::move(showing);
                              }));
    // The Free Hub's launchers and its news and sports categories open the same feature pages.
    m_container.overrideValue(state::openHubFeatureProvider, state::OpenHubFeature([this](QString id) -> QCoro::Task<> {
                                  auto showing = showFeature(std::move(id));
                                  co_await std::move(showing);
                              }));
    // Every free clip (the Free Hub, Home, the news and sports hubs) plays in the clip page.
    m_clips = std::make_unique<ArchivePlayerPresenter>(m_container);
    m_container.overrideValue(
        state::openArchivePlayerProvider,
        state::OpenArchivePlayer(
            [clips = m_clips.get()](state::ArchiveClip clip, QList<state::ArchiveClip> related) -> QCoro::Task<> {
                auto showing = clips->show(std::move(clip), std::move(related));
                co_await std::move(showing);
            }));
    // The space hub's live views play in the embedded player, whose panel lives here.
    installSpaceLivePanel(m_container);
    // A Free Hub category (from the hub, its hero and Home's rails) opens its page.
    m_container.overrideValue(state::openHubCategoryProvider,
                              state::OpenHubCategory([container = QPointer<state::Container>(&m_container)](
                                                         state::HubCat category) -> QCoro::Task<> {
                                  auto showing = features::free_hub::showHubCategory(container, std::move(category));
                                  co_await std::move(showing);
                              }));
    // Items of another playlist play and resolve through that playlist's own catalogue.
    m_container.overrideValue(state::playlistCatalogueSeamProvider, m_playlistCatalogue.get());
    // The adult checks of the content actions know the active playlist's adult categories.
    m_container.overrideWith(state::adultCategoryIdsSeamProvider, [](state::Ref& ref) -> std::optional<QSet<QString>> {
        const auto& ids = ref.watch(state::adultCategoryIdsProvider);
        if (const auto* set = ids.value()) return *set;
        return std::nullopt;
    });
    // A short-clip card opens the reel over its belt's clips.
    m_container.overrideValue(
        state::openShortsProvider,
        state::OpenShorts([reel = m_shorts.get()](QList<ShortClip> clips, int start) -> QCoro::Task<> {
            auto showing = reel->show(std::move(clips), start);
            co_await std::move(showing);
        }));
    // The player, the live preview and recordings take their leases of the provider line here,
    // in the mode read at start-up.
    m_lineArbiter = std::make_unique<state::LineArbiter>(state::lineArbiterEnforcing());
    m_container.overrideValue(state::lineArbiterProvider, m_lineArbiter.get());
    // Recordings run on the process's recorder, which the start-up sequence starts and the exit
    // coordinator stops; this container lists its record-nows and serves them through its relay.
    m_recorder = std::make_unique<PcRecorderSeam>(m_container, recordings::PcRecorder::instance());
    // The player opens files from the disk only in the recordings folder: recordings play from it,
    // a growing one too, and no playlist entry reaches any other local file.
    if (const auto folder = recordings::PcRecorder::instance().folder()) player::setLocalMediaFolder(*folder);
    m_container.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(m_recorder.get()));
    // The finished recordings, their keep marks and the scaffold's recording bar read the same
    // recorder; the live tab adopts what it still runs after the screens were rebuilt.
    m_recordingService = std::make_shared<PcRecordingService>(recordings::PcRecorder::instance());
    installRecordingServices(m_container, m_recordingService);
    m_recordingsSeam = std::make_unique<AppRecordingsSeam>(m_container, *m_recorder);
    m_container.overrideValue(recordingsSeamProvider, static_cast<RecordingsSeam*>(m_recordingsSeam.get()));
    m_container.overrideValue(state::restoreActiveRecordingProvider,
                              state::RestoreActiveRecording([seam = m_recorder.get()](bool) -> QCoro::Task<> {
                                  return seam->restoreActiveRecording();
                              }));
    // Registration sends the program's version, the heartbeat its build number.
    m_container.overrideWith(state::tarvonetRepositoryProvider, [](state::Ref& ref) {
        tarvonet::ServiceEnvironment environment;
        environment.appVersion = [] { return appVersion(); };
        environment.appBuild = [] { return appBuildNumber(); };
        return state::makeTarvonetRepository(ref, std::move(environment));
    });
    // Friends and shares: the lists, the inbox (and its cache) and the sent shares come from the
    // service gateway; the scaffold's banners read the same cells the friends poll refreshes.
    m_friends = std::make_unique<state::ServiceFriends>(m_container);
    m_container.overrideValue(state::friendsServiceProvider, m_friends.get());
    m_shares = std::make_unique<AppShares>(m_container);
    m_container.overrideValue(sharesSeamProvider, static_cast<SharesSeam*>(m_shares.get()));
    // The share sheet, opening a share, the new-shares popup, the friends pages and the inbox's
    // request answers.
    m_friendPages = std::make_unique<AppFriends>(m_container, m_detail.get());
    // A silent provider is judged with the service's word on the subscription.
    m_container.overrideWith(state::playlistStatusServiceProvider, [](state::Ref& ref) -> PlaylistStatusService* {
        return ref.read(state::tarvonetRepositoryProvider).get();
    });
    // The recording watchdog obeys the stop orders another linked device placed through the service.
    m_container.overrideWith(state::recordingStopOrdersProvider, [](state::Ref& ref) {
        return state::stopOrdersThroughService(ref.read(state::tarvonetRepositoryProvider));
    });
    // The device's name as other rooms see it is kept by the service.
    m_container.overrideWith(state::renameThisDeviceProvider, [](state::Ref& ref) {
        return state::renameThroughService(ref.read(state::tarvonetRepositoryProvider));
    });
    // Cross-device sync: hiding leaves stamps and tombstones, removals of favourites and members
    // queue tombstones, history removals reach the household, and the other devices' history
    // fills its cell.
    m_container.overrideWith(state::hiddenSyncProvider, [](state::Ref& ref) -> state::HiddenSyncSink* {
        return ref.read(state::appHiddenSyncProvider).get();
    });
    m_container.overrideWith(state::pendingDeletionsProvider, [](state::Ref& ref) -> PendingDeletionQueue* {
        return ref.read(state::syncTombstonesProvider).get();
    });
    m_container.overrideWith(state::householdSyncRemoverProvider, [](state::Ref& ref) -> HouseholdSyncRemover* {
        return ref.read(state::serviceHouseholdRemoverProvider).get();
    });
    m_container.overrideWith(state::crossDeviceHistoryProvider,
                             [](state::Ref& ref) { return ref.watch(state::crossDeviceHistoryRowsProvider).state(); });
    // Some time after start-up the search-index maintainer starts the sync watcher and the first
    // automatic pass, beside the favourites repair.
    m_container.overrideWith(state::searchFollowUpsProvider, [](state::Ref& ref) {
        state::SearchFollowUps followUps = state::ownSearchFollowUps(ref);
        followUps.sync = [container = QPointer<state::Container>(&ref.container())] {
            if (container) state::startCrossDeviceSync(*container);
        };
        return followUps;
    });
    m_accountSync = std::make_unique<AccountPlaylistSync>(container);
    // The linked-devices page's "sync now" runs the container's sync pass.
    m_container.overrideWith(state::manualSyncProvider, [](state::Ref& ref) {
        const std::weak_ptr<state::CrossDeviceSync> weak = ref.read(state::crossDeviceSyncProvider);
        return state::ManualSync{[weak] {
                                     const auto sync = weak.lock();
                                     return sync && sync->busy();
                                 },
                                 [weak] { return manualSyncPass(weak); }};
    });
    // The settings open the account-and-device page and the linked-devices page.
    m_devices = std::make_unique<features::devices::DevicesPresenter>(container);
    m_container.overrideValue(state::openLinkDeviceProvider,
                              state::OpenLinkPage([page = m_devices.get()]() -> QCoro::Task<> {
                                  auto showing = page->showLinkDevice();
                                  co_await std::move(showing);
                              }));
    m_container.overrideValue(state::openLinkedDevicesProvider,
                              state::OpenLinkPage([page = m_devices.get()]() -> QCoro::Task<> {
                                  auto showing = page->showLinkedDevices();
                                  co_await std::move(showing);
                              }));
    // The settings' playlists page opens the playlist form and the About page the legal notice;
    // making another playlist active builds the program again for it.
    m_settingsPages = std::make_unique<SettingsPagesPresenter>();
    m_container.overrideValue(
        state::openPlaylistFormProvider,
        state::OpenPlaylistForm([page = m_settingsPages.get()](QString id, QString pin) -> QCoro::Task<> {
            auto showing = page->showPlaylistForm(std::move(id), std::move(pin));
            co_await std::move(showing);
        }));
    m_container.overrideValue(state::openLegalNoticeProvider,
                              state::OpenSettingsPage([page = m_settingsPages.get()]() -> QCoro::Task<> {
                                  auto showing = page->showLegalNotice();
                                  co_await std::move(showing);
                              }));
    m_container.overrideValue(state::restartProgramProvider, state::RestartProgram([] {
                                  if (AppRoot* root = AppRoot::current()) root->restart();
                              }));
    // The line ledger and presence answer the guard's and the live tab's line checks.
    m_lineSeam = std::make_unique<AppLineSeam>(m_container);
    m_container.overrideValue(state::lineSeamProvider, static_cast<state::LineSeam*>(m_lineSeam.get()));
    // The recommendations' genre texts come from the service, kept in the preferences.
    m_container.overrideWith(state::sharedGenresProvider, state::buildSharedGenres);
}

void AppWiring::start() {
    // Stale catalogue lists refreshed in the background become refresh ticks for the whole run.
    state::keepBuilt(m_container.cell(state::catalogueRevalidationBridgeProvider), this);
    // The account's playlists come onto the device, and its own go to the account.
    m_accountSync->start();
    // The search-index maintainer follows the playlists for the container's life.
    state::keepBuilt(m_container.cell(state::searchIndexMaintainerProvider), this);
    // An unlock of adult content ends when another profile, or a kid profile, becomes current.
    m_adultScope = std::make_unique<state::AdultUnlockScope>(m_container);
    // The recording watchdog runs for the container's life; the retention sweep and a pending
    // standby test's verdict run once.
    m_recordingWatchdog = std::make_unique<RecordingWatchdog>(
        m_container, *m_recorder, [container = QPointer<state::Container>(&m_container)](QString playlistId) {
            return recordingLineKeyOf(container, std::move(playlistId));
        });
    runDetached(runRetentionSweep(&m_container, m_recordingService), QStringLiteral("recordings-retention"));
    runDetached(evaluatePendingStandbyTest(&m_container, m_recordingService), QStringLiteral("standby-check"));
    // The scaffold waits for the home's first belts (at most 90 s) before it shows the tabs.
    m_homeReady->start();
    // Other rooms on this device's lines are polled for the container's life; the sources
    // document is fetched once.
    state::keepBuilt(m_container.cell(state::remotePresenceProvider), this);
    runDetached(m_container.read(state::remoteSourcesFetchProvider)->refresh(), QStringLiteral("remote-sources"));
    // Text fields and the keyboards read the built-in keyboard choice from its holder.
    auto* container = &m_container;
    ui::OwnKeyboardSetting::bind(this, {[container] { return container->read(state::ownKeyboardProvider).state(); },
                                        [container](bool on) { container->read(state::ownKeyboardProvider).set(on); }});
    connect(&m_container.cell(state::ownKeyboardProvider), &state::CellBase::changed, this,
            [] { ui::OwnKeyboardSetting::notifyChanged(); });
}

AppWiring::~AppWiring() = default;

namespace {

QCoro::Task<> showWeatherPage(QPointer<state::Container>, QString activity) {
    return features::weather::showWorldWeather(std::move(activity));
}

// The features with pages of their own: the id their cards and launchers give, the activity the
// page publishes when the caller names none (empty: the page's own), and how the page opens.
struct FeaturePage {
    QStringView id;
    QStringView activity;
    QCoro::Task<> (*show)(QPointer<state::Container>, QString);
};
// Radio, podcasts and audiobooks each open with an audio player of their own.
constexpr FeaturePage kFeaturePages[] = {
    {u"news", {}, &features::news::showNewsHub},
    {u"sports", {}, &features::sports::showSportsHub},
    {u"radio", u"Radio", &features::audio::showRadio},
    {u"podcasts", u"Podcasts", &features::audio::showPodcasts},
    {u"audiobooks", u"Audiobooks", &features::audio::showAudiobooks},
    {u"space", {}, &features::space::showSpaceHub},
    {u"cams", {}, &features::citycams::showCityCams},
    {u"weather", {}, &showWeatherPage},
};

} // namespace

QCoro::Task<> AppWiring::showFeature(QString id, QString activity) {
    // The pastimes and the features of the table are pages of their own; the other features show
    // their discover page.
    QPointer<state::Container> container(&m_container);
    if (isPastime(id)) {
        auto opening = openPastime(container, std::move(id));
        co_await std::move(opening);
        co_return;
    }
    for (const FeaturePage& page : kFeaturePages) {
        if (id != page.id) continue;
        auto showing = page.show(container, activity.isEmpty() ? page.activity.toString() : activity);
        co_await std::move(showing);
        co_return;
    }
    auto showing = m_discover->show(std::move(id));
    co_await std::move(showing);
}

} // namespace tarvo::app
