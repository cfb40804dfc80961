/*
 * Keeps a table of seams, each row with the text of what fills it and, where the value allows it,
 * a probe that tells whether a given container holds more than the default. makeCensus builds the
 * rows through small helpers that set the wired flag and choose the probe; seamCensus builds the
 * table on first use and hands out the same one afterwards. Building it reads no container: that
 * happens when a caller runs a row's filled on a started app. Rows without a probe have an empty
 * filled, which must be tested first, because calling an empty std::function throws.
 */
#include "app/startup/SeamCensus.h"

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "features/guide/EpgGridState.h"
#include "features/guide/NotificationsInboxState.h"
#include "features/home/DiscoverBeltState.h"
#include "features/player/PlayerTracksState.h"
#include "features/space/SpaceLiveSeam.h"
#include "state/account/DeviceRename.h"
#include "state/account/LinkPages.h"
#include "state/adult/AdultGate.h"
#include "state/app/RepositoryCells.h"
#include "state/cells/Cell.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/HubSeams.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/guide/GuideGridSeam.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/home/HeroFilms.h"
#include "state/home/ShortClipCells.h"
#include "state/hub/HubFeed.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSeams.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/ChannelSubtitleSeam.h"
#include "state/playback/ContentActions.h"
#include "state/playback/LineArbiter.h"
#include "state/playback/MultiViewSeam.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"
#include "state/recordings/FinishedRecordings.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingCells.h"
#include "state/recordings/RecordingPages.h"
#include "state/recordings/RecordingServiceCells.h"
#include "state/search/SearchIndexCells.h"
#include "state/search/SharedGenresSeam.h"
#include "state/settings/SettingsPages.h"
#include "state/shares/ShareCells.h"
#include "state/shares/ShareSheet.h"
#include "state/shares/SharedItems.h"
#include "state/shell/ShellCells.h"
#include "state/vod/CatalogueSeams.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/MyCatalogueSeam.h"
#include "state/vod/ViewAllSeams.h"

#include <type_traits>

using namespace Qt::StringLiterals;

namespace tarvo::app {

namespace {

// A service object seam: filled when it is not the object a container without the app's
// wiring hands out.
template <typename T>
std::function<bool(state::Container&)> objectProbe(const state::Provider<T*>& provider) {
    // The probe keeps a reference to the provider, not a copy, and is stored in a table that lives
    // until the program ends. Only a provider that lives as long may be passed; a temporary would
    // leave the probe with a dangling reference.
    return [&provider](state::Container& app) {
        // Made anew for each call and gone when the probe returns, so it carries nothing over from
        // one check to the next.
        state::Container bare;
        // Only the addresses are compared, and both containers are alive at that moment. This
        // relies on the default being the same object, or null, in every container: a default
        // created separately per container would have two addresses and count as filled although
        // nobody replaced it.
        return app.read(provider) != bare.read(provider);
    };
}

// An action seam: filled when it holds an action of another kind than the default's.
template <typename R, typename... A>
std::function<bool(state::Container&)> actionProbe(const state::Provider<std::function<R(A...)>>& provider) {
    // R and A are deduced from the provider's type, so one probe serves actions of any signature.
    // As in objectProbe, the provider is held by reference and must outlive the table.
    return [&provider](state::Container& app) {
        // Declared before the two references below, so that the default it hands out is still
        // there when they are compared.
        state::Container bare;
        const auto& mine = app.read(provider);
        const auto& fallback = bare.read(provider);
        // std::function offers no comparison between two actions, so the types of the callables
        // they hold are compared. Every lambda expression has a type of its own: an app lambda
        // against a default lambda gives two types and true, while the untouched default gives the
        // same type twice and false. An empty action in the app is never filled, and over an empty
        // default any action is. What a lambda captures does not count, and two plain function
        // pointers of one signature look alike, so such a pair would read as not filled.
        return bool(mine) && (!fallback || mine.target_type() != fallback.target_type());
    };
}

// Makes the row for a seam that the app root must fill and whose filling can be checked. T has to
// be an object pointer or a std::function; another type does not compile here, because actionProbe
// cannot deduce its signature, and belongs in wiredUnseen.
template <typename T>
SeamCell wired(const state::Provider<T>& provider, QString filler) {
    // The name is taken from the provider itself, so the row follows when the cell is renamed. The
    // probe starts empty and is set just below.
    SeamCell cell{provider.name, std::move(filler), true, {}};
    // This has to be if constexpr: the branch not taken is then never instantiated. With a plain
    // if, a pointer provider would also have to fit actionProbe, and the build would fail.
    if constexpr (std::is_pointer_v<T>) cell.filled = objectProbe(provider);
    else cell.filled = actionProbe(provider);
    return cell;
}

// Wired, but a value or future cell: its default cannot be told from the app's by looking.
SeamCell wiredUnseen(QString name, QString filler) { return {std::move(name), std::move(filler), true, {}}; }

// Makes a row that the app root is not expected to fill: wired is false and there is no probe. The
// filler text then says what is still awaited, as in the row for reportTrendingPlay. Once the
// service exists, the row needs wired or wiredUnseen instead, since this helper never sets the
// flag.
SeamCell later(QString name, QString filler) { return {std::move(name), std::move(filler), false, {}}; }

// The helper used for a row decides its status, not the heading it stands under: the second group
// holds many wired rows too. One service may have several rows. playerServicesProvider has a
// probed row for the object as a whole and unprobed ones for groups of its functions, because a
// different address shows that the object was replaced but not which functions do their work. Such
// rows have handwritten names, which do not follow a rename. searchFollowUpsProvider holds neither
// a pointer nor an action, so its row is written out with its own probe, which looks only at the
// sync member.
std::vector<SeamCell> makeCensus() {
    return {
        // ---- filled by the app root ----
        wired(state::shellSeamsProvider, u"AppWiring: the player guard and the adult lock"_s),
        wired(state::playerServicesProvider,
              u"AppWiring: HistoryPlayerServices (history, presence, stubs, delivery probe)"_s),
        wired(state::playerPresenterProvider, u"AppWiring: PlayerScreenPresenter"_s),
        wired(state::playlistStatusServiceProvider, u"AppWiring: the service repository"_s),
        wired(accountSeamProvider, u"AppWiring: ActivePlaylistAccount"_s),
        wired(guideRemindersSeamProvider, u"AppWiring: ReminderChannels"_s),
        wired(state::castSeamProvider, u"AppWiring: the cast service cell"_s),
        wired(state::guideGridSeamProvider, u"AppWiring: GuideGridPresenter"_s),
        wired(state::openLiveGuideProvider, u"AppWiring: LiveGuidePresenter"_s),
        wired(state::openChannelGuideProvider, u"AppWiring: ChannelPagesPresenter (guide)"_s),
        wired(state::openCatchupProvider, u"AppWiring: ChannelPagesPresenter (catch-up)"_s),
        wired(state::openViewAllMoviesProvider, u"AppWiring: ViewAllPresenter"_s),
        wired(state::openViewAllSeriesProvider, u"AppWiring: ViewAllPresenter"_s),
        wired(state::openMovieDetailProvider, u"AppWiring: DetailPresenter"_s),
        wired(state::openSeriesDetailProvider, u"AppWiring: DetailPresenter"_s),
        wired(state::openOtherVersionsProvider,
              u"AppWiring: AppOtherVersions (the title page's sheet and the player card's)"_s),
        wired(state::trailerOpenerProvider, u"AppWiring: TrailerPresenter"_s),
        wired(state::openMyCatalogueProvider, u"AppWiring: MyCataloguePresenter"_s),
        wired(state::openAddToGroupProvider, u"AppWiring: GroupDialogs (the add-to-group sheet)"_s),
        wiredUnseen(state::mediaGroupDialogsProvider.name,
                    u"AppWiring: GroupDialogs (name prompt, delete question, add-to-group sheet, groups page)"_s),
        wiredUnseen(state::pinPromptsProvider.name,
                    u"AppWiring: PinPrompts (the PIN sheet: check a PIN, choose one)"_s),
        wiredUnseen(state::favouritesPagesProvider.name,
                    u"AppWiring: FavouritesPresenter (manage page, list editor, reorder page)"_s),
        wired(state::openChannelMenuProvider, u"AppWiring: LiveSheetPresenter (the live channel sheet on a page)"_s),
        wired(features::guide::gridOpenPlayerProvider, u"AppWiring: the open-player guard"_s),
        wired(features::player::subtitlesSwitchProvider, u"AppWiring: the settings row's subtitles switch"_s),
        wired(state::storeChannelSubtitleProvider, u"AppWiring: SubtitlePrefs"_s),
        wired(state::multiViewSeamProvider, u"AppWiring: MultiViewPresenter"_s),
        wired(state::artworkDeadCheckProvider, u"AppWiring: the artwork cache"_s),
        wired(state::openShortsProvider, u"AppWiring: ShortsPresenter"_s),
        wired(state::openArchivePlayerProvider, u"AppWiring: ArchivePlayerPresenter"_s),
        wired(features::space::spaceLivePanelProvider, u"AppWiring: SpaceLiveState (the space hub's live panel)"_s),
        wired(features::home::openDiscoverFeatureProvider,
              u"AppWiring: the trivia, Daily Dose and classics pages, the news and sports hubs, the radio, podcast "
              u"and audiobook pages, the space hub, world weather and city cameras, else DiscoverFeaturePresenter (a "
              u"notice page until the feature exists)"_s),
        wired(state::openHubCategoryProvider,
              u"AppWiring: showHubCategory (the category page; news and sports their hubs' pages)"_s),
        wired(state::openHubFeatureProvider,
              u"AppWiring: the trivia, Daily Dose and classics pages, the news and sports hubs, the radio, podcast "
              u"and audiobook pages, the space hub, world weather and city cameras, else DiscoverFeaturePresenter (a "
              u"notice page until the feature exists)"_s),
        wired(state::playlistCatalogueSeamProvider, u"AppWiring: contentRepoForPlaylistProvider"_s),
        wiredUnseen(state::adultCategoryIdsSeamProvider.name, u"AppWiring: adultCategoryIdsProvider"_s),
        wiredUnseen(state::cinemaRailProvider.name, u"AppWiring: buildCinemaRail"_s),
        wiredUnseen(state::dueReminderIdsProvider.name, u"AppWiring: buildDueReminderIds"_s),
        wired(state::lineArbiterProvider,
              u"AppWiring: the line arbiter (observe-only unless line_arbiter_enforcing)"_s),

        // ---- waiting on a later subsystem ----
        wired(state::lineSeamProvider,
              u"AppWiring: AppLineSeam (the line ledger, presence and the take-over dialog)"_s),
        wiredUnseen(u"playerServicesProvider: lineBusy, switchRequest, stopOtherRecordings, waitForRecordersToStop"_s,
                    u"AppWiring: HistoryPlayerServices (the service gateway's line calls)"_s),
        wiredUnseen(u"playerServicesProvider: recordHealthFailure, recordHealthSuccess"_s,
                    u"AppWiring: HistoryPlayerServices (StreamHealthNotifier)"_s),
        later(u"playerServicesProvider: reportTrendingPlay"_s, u"subsystem 16: the trending report"_s),
        wiredUnseen(u"playerServicesProvider: pushHistory"_s,
                    u"AppWiring: HistoryPlayerServices (CrossDeviceHistory)"_s),
        wired(state::hiddenSyncProvider, u"AppWiring: AppHiddenSync (stamps and tombstones)"_s),
        wired(state::pendingDeletionsProvider, u"AppWiring: the sync's tombstone queue"_s),
        wired(state::householdSyncRemoverProvider, u"AppWiring: ServiceHouseholdRemover"_s),
        wiredUnseen(state::crossDeviceHistoryProvider.name, u"AppWiring: CrossDeviceHistoryRows"_s),
        wiredUnseen(u"lineConnectionLimitProvider (family)"_s, u"its own builder: the line ledger's limit"_s),
        wiredUnseen(state::sharedGenresProvider.name, u"AppWiring: SharedGenres (the service's genre texts)"_s),
        {state::searchFollowUpsProvider.name, u"AppWiring: the sync watcher and the favourites repair"_s, true,
         [](state::Container& app) { return bool(app.read(state::searchFollowUpsProvider).sync); }},
        wired(state::recorderProvider, u"AppWiring: PcRecorderSeam over the PC recorder"_s),
        wired(state::renameThisDeviceProvider, u"AppWiring: the service gateway's device rename"_s),
        wired(recordingsSeamProvider,
              u"AppWiring: AppRecordingsSeam (schedule, record-nows, adoption, start and stop, the live preview's "
              u"hand-over and landing)"_s),
        wired(state::restoreActiveRecordingProvider, u"AppWiring: PcRecorderSeam's adoption of running rows"_s),
        wired(state::recordingStopOrdersProvider, u"AppWiring: the service's recording stop orders"_s),
        wired(state::openLinkDeviceProvider, u"AppWiring: DevicesPresenter (the account and device page)"_s),
        wired(state::openLinkedDevicesProvider, u"AppWiring: DevicesPresenter (the linked devices page)"_s),
        wiredUnseen(state::manualSyncProvider.name, u"AppWiring: the cross-device sync pass"_s),
        wired(state::openPlaylistFormProvider, u"AppWiring: SettingsPagesPresenter (the playlist form)"_s),
        wired(state::openLegalNoticeProvider, u"AppWiring: SettingsPagesPresenter (the legal notice)"_s),
        wired(state::restartProgramProvider, u"AppWiring: AppRoot::restart"_s),
        wired(state::openScheduleSheetProvider,
              u"AppWiring: RecordingsPresenter (the schedule sheet of the live channel sheet)"_s),
        wired(state::openRecordingsPageProvider, u"AppWiring: RecordingsPresenter (the recordings page)"_s),
        wiredUnseen(u"LiveScreen.recordingsBody"_s, u"MainScaffold: RecordingsScreen (embedded)"_s),
        wiredUnseen(u"favouritesPagesProvider: openRecordings"_s,
                    u"AppWiring: RecordingsPresenter (the recordings page)"_s),
        wiredUnseen(state::recordingsProvider.name, u"AppWiring: PcRecordingService (the recordings folder)"_s),
        wiredUnseen(state::keptRecordingsProvider.name, u"AppWiring: PcRecordingService (rec_kept_paths)"_s),
        wiredUnseen(state::recordingActionsProvider.name, u"AppWiring: PcRecordingService (keep, delete)"_s),
        wiredUnseen(state::hubPagesProvider.name,
                    u"AppWiring: FavouritesPresenter (the group page and the hub's guide)"_s),
        wired(sharesSeamProvider, u"AppWiring: AppShares (the friends cells the friends poll refreshes)"_s),
        wired(state::shareActionsProvider, u"AppWiring: AppFriends (FriendsPresenter: open, find, delete a share)"_s),
        wired(state::newSharesPopupProvider, u"AppWiring: AppFriends (FriendsPresenter: the new-shares popup)"_s),
        wired(state::openSharedItemProvider, u"AppWiring: AppFriends (FriendsPresenter: opening a share)"_s),
        wired(state::shareToFriendSheetProvider, u"AppWiring: AppFriends (FriendsPresenter: the share sheet)"_s),
        wired(state::openFriendsPageProvider, u"AppWiring: AppFriends (FriendsPresenter: the friends page)"_s),
        wired(state::friendsServiceProvider, u"AppWiring: ServiceFriends (the service gateway)"_s),
        wired(features::guide::friendActionsProvider, u"AppWiring: AppFriendActions (the friends presenter)"_s),
        wiredUnseen(u"LiveChannelSheet: share_to_friend"_s, u"LiveChannelSheet: the share sheet"_s),
        wiredUnseen(u"LiveScreen.liveCategoriesPage"_s, u"MainScaffold: CategoryVisibilitySection"_s),
        wiredUnseen(u"LiveScreen.epgSourcesPage"_s, u"MainScaffold: GuideSourcesScreen"_s),
        later(u"DiscoverFeaturePresenter: the feature pages"_s, u"the features still to come (a notice page)"_s),
    };
}

} // namespace

const std::vector<SeamCell>& seamCensus() {
    // Built at the first call, not at program start: the rows copy names out of providers defined
    // in other source files, and the order in which globals of different files are set up is not
    // fixed. The language also makes this first build happen once even if two threads call
    // together. The reference handed out stays valid until the program's statics are destroyed.
    static const std::vector<SeamCell> census = makeCensus();
    return census;
}

} // namespace tarvo::app
