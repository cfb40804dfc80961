/*
 * Turns the news cells into row models and string lists for the hub page, and turns the page's
 * clicks back into playback. Changes of the region chips or the feed lead to refresh(), while
 * headlines and channels each have their own refresh. Rows carry indexes into m_railList and
 * m_channelList, and the play methods use these to find the clip again, so rows and lists must be
 * replaced together. Playback and the guide run as detached coroutines that may outlast the hub.
 */
#include "features/news/NewsHubState.h"

#include "core/YoutubeLinks.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "state/guide/GuideGridSeam.h"
#include "state/hub/HubFeed.h"
#include "state/playback/OpenPlayer.h"
#include "state/shell/ShellCells.h"
#include "widgets/navigation/PagePush.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::news {

namespace {

constexpr int kTickerItems = 15;

state::ArchiveClip clipOfChannel(const state::NewsChannel& channel) {
    return {.id = channel.id, .title = channel.name, .category = {}, .subtitle = channel.region};
}

state::ArchiveClip clipOfNews(const state::NewsClip& clip) {
    return {.id = clip.id, .title = clip.title, .category = {}, .subtitle = clip.source};
}

// Ends quietly when the guide closes without a choice. The container is tested again after the
// wait because it may be gone by then.
QCoro::Task<> openNewsGuide(QPointer<state::Container> container) {
    if (!container) co_return;
    auto showing = container->read(state::guideGridSeamProvider)
                       ->show({.categoryId = std::nullopt, .startChannelId = {}, .autofocus = true});
    std::optional<playback::Playable> chosen = co_await std::move(showing);
    if (!chosen || !container) co_return;
    // The application object is passed here, as this coroutine has no hub to rely on.
    auto opening = state::openPlayer(QCoreApplication::instance(), *container, std::move(*chosen));
    co_await std::move(opening);
}

} // namespace

// Delegates bind to these names as strings, so a renamed role breaks the page without a compile
// error.
std::vector<state::RowRole<NewsChipRow>> NewsChipRow::roles() {
    return {{"index", &NewsChipRow::index}, {"regionKey", &NewsChipRow::regionKey}, {"label", &NewsChipRow::label},
            {"logo", &NewsChipRow::logo},   {"selected", &NewsChipRow::selected},   {"world", &NewsChipRow::world}};
}

std::vector<state::RowRole<NewsChannelRow>> NewsChannelRow::roles() {
    return {{"source", &NewsChannelRow::source},
            {"channelId", &NewsChannelRow::channelId},
            {"name", &NewsChannelRow::name},
            {"region", &NewsChannelRow::region},
            {"logo", &NewsChannelRow::logo}};
}

std::vector<state::RowRole<NewsClipRow>> NewsClipRow::roles() {
    return {{"source", &NewsClipRow::source},
            {"clipId", &NewsClipRow::clipId},
            {"title", &NewsClipRow::title},
            {"thumb", &NewsClipRow::thumb},
            {"age", &NewsClipRow::age}};
}

std::vector<state::RowRole<NewsRailRow>> NewsRailRow::roles() {
    return {{"rail", &NewsRailRow::rail}, {"name", &NewsRailRow::name}, {"clips", &NewsRailRow::clips}};
}

NewsHubState::NewsHubState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container) {
        // refresh() reads chips and rails together, so both sources go through the same
        // m_refreshLater.
        connect(&m_container->cell(state::newsRegionChipsProvider), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
        connect(&m_container->cell(state::newsFeedProvider), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
        connect(&m_container->cell(state::newsProvider), &state::CellBase::changed, this,
                [this] { refreshHeadlines(); });
        connect(&m_container->cell(state::liveNewsStreamsProvider), &state::CellBase::changed, this,
                [this] { refreshChannels(); });
    }
    // The connections report later changes only; these calls pick up what the cells already hold.
    refresh();
    refreshHeadlines();
    refreshChannels();
}

// The selection is a position, not a key. With chip 5 selected, a list that shrinks to 3 moves it
// to 2, and an empty list gives 0.
void NewsHubState::refresh() {
    if (!m_container) return;
    const QList<state::NewsRegion> chips = m_container->read(state::newsRegionChipsProvider);
    // Compared before m_chipList is overwritten; the signal waits until the end, when chips,
    // selection and rails all match.
    const bool chipsMoved = chips != m_chipList;
    m_chipList = chips;
    // A shrinking list keeps the chip in use on the last one.
    if (m_selected >= m_chipList.size()) m_selected = std::max(0, int(m_chipList.size()) - 1);
    std::vector<NewsChipRow> rows;
    for (qsizetype i = 0; i < m_chipList.size(); ++i) {
        const state::NewsRegion& region = m_chipList[i];
        rows.push_back({int(i), region.key, region.label, region.logo, i == m_selected, region.key == u"World"_s});
    }
    m_chips.setRows(std::move(rows));

    // Without chips there is no m_chipList[m_selected] to read, so the rails are emptied instead.
    m_railList = m_chipList.isEmpty() ? QList<state::NewsRail>{}
                                      : m_container->read(state::newsRailsProvider, m_chipList[m_selected].key);
    std::vector<NewsRailRow> rails;
    for (qsizetype r = 0; r < m_railList.size(); ++r) {
        const state::NewsRail& rail = m_railList[r];
        // Skipped rails still count in `r`. If the second of three is empty, the rows carry 0 and
        // 2, and railClips(2) finds the third.
        if (rail.clips.isEmpty()) continue;
        // The map owns one model per outlet name and keeps it across refreshes and regions. Rows
        // hold a bare pointer to it, so erasing an entry while the page shows it would leave that
        // pointer dangling.
        auto& model = m_railModels[rail.name];
        if (!model) model = std::make_unique<state::RowListModel<NewsClipRow>>();
        std::vector<NewsClipRow> clips;
        for (qsizetype i = 0; i < rail.clips.size() && i < kRailClips; ++i)
            clips.push_back(
                {int(i), rail.clips[i].id, rail.clips[i].title, rail.clips[i].thumb(), rail.clips[i].age()});
        // Filled before m_rails gets its rows, so a new rail arrives with its clips.
        model->setRows(std::move(clips));
        rails.push_back({int(r), rail.name, model.get()});
    }
    m_rails.setRows(std::move(rails));
    if (chipsMoved) Q_EMIT chipsChanged();
}

// Headlines and stamps are added in pairs, so the same index belongs to the same item. A cell
// without a value gives two empty lists.
void NewsHubState::refreshHeadlines() {
    if (!m_container) return;
    const auto& cell = m_container->read(state::newsProvider);
    QStringList headlines;
    QStringList stamps;
    if (const auto* items = cell.value())
        for (qsizetype i = 0; i < items->size() && i < kTickerItems; ++i) {
            headlines << items->at(i).title;
            stamps << state::tickerStamp(items->at(i));
        }
    // Unchanged lists send no signal, so the ticker is not disturbed by a cell change that leaves
    // its texts alone.
    if (headlines == m_headlines && stamps == m_stamps) return;
    m_headlines = headlines;
    m_stamps = stamps;
    Q_EMIT headlinesChanged();
}

void NewsHubState::refreshChannels() {
    if (!m_container) return;
    // The list is kept because each row's `source` is an index into it.
    m_channelList = m_container->read(state::liveNewsStreamsProvider);
    std::vector<NewsChannelRow> rows;
    for (qsizetype i = 0; i < m_channelList.size(); ++i) {
        const state::NewsChannel& c = m_channelList[i];
        rows.push_back({int(i), c.id, c.name, c.region, c.logo});
    }
    m_channels.setRows(std::move(rows));
    Q_EMIT channelsChanged();
}

// False covers both a repeated choice and an index out of range; neither touches the rails.
bool NewsHubState::select(int index) {
    if (index == m_selected || index < 0 || index >= m_chipList.size()) return false;
    m_selected = index;
    refresh();
    // refresh() signals only when the chip list itself differs, so a moved selection needs its own
    // signal.
    Q_EMIT chipsChanged();
    return true;
}

// `rail` is the place in m_railList, as carried by the row. The cap is the same as in refresh(),
// so a clip's `source` fits this list too.
QList<state::ArchiveClip> NewsHubState::railClips(int rail) const {
    QList<state::ArchiveClip> clips;
    if (rail < 0 || rail >= m_railList.size()) return clips;
    const auto& list = m_railList[rail].clips;
    for (qsizetype i = 0; i < list.size() && i < kRailClips; ++i) clips.append(clipOfNews(list[i]));
    return clips;
}

QList<state::ArchiveClip> NewsHubState::channelClips() const {
    QList<state::ArchiveClip> clips;
    for (const state::NewsChannel& c : m_channelList) clips.append(clipOfChannel(c));
    return clips;
}

// Expects a live container and a valid index, which playChannel() checks. The coroutine runs
// straight on to its first wait, so both still hold when they are used.
QCoro::Task<> NewsHubState::watchChannel(int source) {
    QPointer<NewsHubState> self(this);
    QPointer<state::Container> container = m_container;
    const state::ArchiveClip clip = clipOfChannel(m_channelList[source]);
    QList<state::ArchiveClip> related = channelClips();
    if (related.isEmpty()) related = {clip};
    auto opening = container->read(state::openArchivePlayerProvider)(clip, related);
    co_await std::move(opening);
    // The hub can be destroyed while the player is open or during the pause, hence a test after
    // each wait.
    if (!self || !kInAppYoutube()) co_return;
    auto pause = sleepFor(kRewindDelayMs, self);
    co_await pause;
    if (self) Q_EMIT self->rewindLiveRow();
}

void NewsHubState::playChannel(int source) {
    if (!m_container || source < 0 || source >= m_channelList.size()) return;
    runDetached(watchChannel(source), u"news channel"_s);
}

// A bad rail gives an empty list, which the range check on `source` then refuses. The whole rail
// goes along with the chosen clip.
void NewsHubState::playClip(int rail, int source) {
    const QList<state::ArchiveClip> clips = railClips(rail);
    if (!m_container || source < 0 || source >= clips.size()) return;
    runDetached(m_container->read(state::openArchivePlayerProvider)(clips[source], clips), u"news clip"_s);
}

void NewsHubState::liveTv() {
    // This only leaves a request in the cell; the hub does not switch tabs itself.
    if (m_container) m_container->set(state::requestShellTabProvider, std::optional<int>(1));
}

// A missing container needs no check here, as the coroutine ends at once without one.
void NewsHubState::openGuide() { runDetached(openNewsGuide(m_container), u"news guide"_s); }

QCoro::Task<> showNewsHub(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    // Made without a parent and not deleted here; showRootPage() receives it both as the page's
    // `hub` property and as its last argument.
    auto* hub = new NewsHubState(container);
    auto showing = ui::showRootPage({u"TarvoTV.News"_s,
                                     u"NewsHubScreen"_s,
                                     u"qrc:/news/NewsHubRoute.qml"_s,
                                     {{u"hub"_s, QVariant::fromValue(hub)}, {u"activity"_s, activity}}},
                                    u"NEWS"_s, hub);
    co_await std::move(showing);
}

} // namespace tarvo::features::news
