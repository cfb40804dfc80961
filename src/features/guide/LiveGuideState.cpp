/*
 * Holds what the live guide shows and where its focus is: sources, channels, programmes and days,
 * two search texts and a passing message. Keys, taps and finished coroutines change the members
 * and emit changed(); the first listeners on it rebuild the row lists, ask for nearby schedules
 * and send the finer signals. Channels arrive through switchSource, which runs one load at a time
 * and replaces the old list only when a new one is ready. After an await, coroutines check that
 * the object still exists before they touch it.
 */
#include "features/guide/LiveGuideState.h"

#include "core/i18n/DateWords.h"
#include "data/domain/GuideDay.h"
#include "widgets/guide/GuideRows.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/live/GuideFeeds.h"
#include "state/playback/ContentActions.h"
#include "state/prefs/PrefHolders.h"

#include <QLocale>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

namespace {

bool isOk(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

// A query of blanks returns the full list. Otherwise case is ignored and the text may stand
// anywhere in the label, so "news" finds "World News".
QList<LiveGuideSource> filterGuideSources(const QList<LiveGuideSource>& sources, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return sources;
    QList<LiveGuideSource> shown;
    for (const auto& s : sources) {
        if (s.label.toLower().contains(q)) shown.append(s);
    }
    return shown;
}

// ---- the app's sources ----------------------------------------------------------------------------

LiveGuideState::Sources LiveGuideState::containerSources(state::Container& container, QObject* context,
                                                         std::function<void()> arrived) {
    return state::containerGuideFeed(container, context, std::move(arrived));
}

// ---- the state --------------------------------------------------------------------------------------

LiveGuideState::LiveGuideState(Host host, Sources sources, Inputs inputs, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_feed(std::move(sources)), m_inputs(std::move(inputs)),
      m_programmeRows(new ui::GuideProgrammeRows(this)), m_sourceRows(new ui::GuideLabelRows(this)) {
    // What is on now: the focused channel's full schedule, what the rows near it glanced, and
    // nothing further away (no request for rows nobody looks at).
    ui::GuideChannelRows::Readers readers;
    // The focused row reads the full schedule; the others read the glanced one, or the full one if
    // the feed has no glances. An empty result means there is nothing to show yet.
    readers.schedule = [this](const playback::Playable& p, bool focused) -> std::optional<QList<EpgProgramme>> {
        const auto& read = focused || !m_feed.glanced ? m_feed.schedule : m_feed.glanced;
        return read ? read(state::scheduleKeyOf(p)) : std::nullopt;
    };
    readers.recording = [this](const playback::Playable& p) { return m_host.recordingNow && m_host.recordingNow(p); };
    m_channelRows = new ui::GuideChannelRows(std::move(readers), {kGlanceRows, kGlanceRows}, this);
    // First among the listeners: the lists are up to date when a view reads the cursor.
    connect(this, &LiveGuideState::changed, this, &LiveGuideState::syncRows);
    // Every change may move the focus or the rows: the rows near it follow.
    connect(this, &LiveGuideState::changed, this, &LiveGuideState::glanceNear);
    // Pairs a getter with the signal to send once its value has moved, so code that changes a
    // member needs to emit only changed().
    const auto watch = [this](auto read, void (LiveGuideState::*signal)()) {
        m_announcer.watch(std::move(read), this, signal);
    };
    watch([this] { return paneIndex(); }, &LiveGuideState::paneChanged);
    watch([this] { return channel(); }, &LiveGuideState::channelChanged);
    watch([this] { return sourceIndex(); }, &LiveGuideState::sourceIndexChanged);
    watch([this] { return day(); }, &LiveGuideState::dayChanged);
    watch([this] { return programme(); }, &LiveGuideState::programmeChanged);
    watch([this] { return chip(); }, &LiveGuideState::chipChanged);
    watch([this] { return loading(); }, &LiveGuideState::loadingChanged);
    watch([this] { return sourcesLoaded(); }, &LiveGuideState::sourcesLoadedChanged);
    watch([this] { return sourceQuery(); }, &LiveGuideState::sourceQueryChanged);
    watch([this] { return channelQuery(); }, &LiveGuideState::channelQueryChanged);
    watch([this] { return messageText(); }, &LiveGuideState::messageChanged);
    watch([this] { return sourceLabel(); }, &LiveGuideState::sourceLabelChanged);
    watch([this] { return scheduleTitle(); }, &LiveGuideState::scheduleTitleChanged);
    watch([this] { return scheduleState(); }, &LiveGuideState::scheduleStateChanged);
    // The day tabs are made from `nowMs`: announced only when the clock's text moves on.
    watch([this] { return clockText(); }, &LiveGuideState::clockChanged);
    // Runs once while no view can be connected yet, so the starting values are taken without a
    // listener.
    m_announcer.announce();
    // Connected after syncRows and glanceNear, because slots run in the order of connection: the
    // rows are rebuilt before a signal such as channelChanged goes out.
    connect(this, &LiveGuideState::changed, this, [this] { m_announcer.announce(); });
    // The fixed sources' labels were made in the language of their loading.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, [this] {
        if (m_disposed) return;
        if (m_sources) {
            for (LiveGuideSource& s : *m_sources) state::relabelGuideSource(s);
        }
        // m_open is a copy of its own, and syncCatIndex finds it in the list by label, so both
        // must change language together.
        if (m_open) state::relabelGuideSource(*m_open);
        Q_EMIT changed();
    });
}

// For data that changed behind the guide: the channel rows are told directly, and changed() then
// rebuilds the rest.
void LiveGuideState::refresh() {
    if (m_disposed) return;
    m_channelRows->refreshNow();
    Q_EMIT changed();
}

void LiveGuideState::syncRows() {
    if (m_disposed) return;
    // The channels go in before the focus, which is an index into them.
    m_channelRows->setChannels(m_shownZap ? m_shownZap->items() : QList<playback::Playable>{});
    m_channelRows->setFocused(focusedChannel());
    m_channelRows->followTime(bool(m_host.recordingNow));
    m_programmeRows->setRows(buildProgrammeRows());
    m_sourceRows->setRows(ui::guideLabelRows(sourceLabels()));
}

QString LiveGuideState::scheduleTitle() const {
    // The check for items must come first, since focusedChannel() gives 0 for an empty list too.
    return m_shownZap && !m_shownZap->items().isEmpty() ? m_shownZap->items().at(focusedChannel()).title() : QString();
}

LiveGuideState::~LiveGuideState() { dispose(); }

// Runs when the page has closed and again from the destructor. The second run finds the timers at
// 0 and the queue empty. Once m_disposed is set, refresh() and the first listeners on changed()
// return early.
void LiveGuideState::dispose() {
    m_disposed = true;
    // Nothing the guide still waits for is sent once it is gone.
    if (m_feed.glance) m_feed.glance({});
    m_queued.reset();
    cancel(m_moveTimer);
    cancel(m_messageTimer);
}

void LiveGuideState::cancel(Clock::TimerId& timer) {
    // The id is set to 0 before the cancel, so cancelling twice does nothing the second time.
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

// The list of sources and the first channels load side by side and may finish in either order, so
// both loadSources and switchOnce call syncCatIndex at their end.
void LiveGuideState::start() {
    // Both run on their own; a failure is logged.
    [](QPointer<LiveGuideState> self) -> QCoro::Task<> {
        try {
            auto loading = self->loadSources();
            co_await std::move(loading);
        } catch (...) {
            log::caught(u"live guide categories");
        }
    }(this);
    // Like the one above, this lambda takes the pointer as a parameter instead of capturing it:
    // parameters live in the coroutine's frame, while captures would be gone with the temporary
    // lambda after the first suspension.
    [](QPointer<LiveGuideState> self) -> QCoro::Task<> {
        try {
            auto opening = self->openInitialSource();
            co_await std::move(opening);
        } catch (...) {
            log::caught(u"live guide first source");
        }
    }(this);
}

QCoro::Task<> LiveGuideState::loadSources() {
    QPointer<LiveGuideState> self(this);
    auto reading = m_feed.categories();
    const QList<Category> categories = co_await std::move(reading);
    if (!self || !shown()) co_return;
    m_sources = state::guideSourcesOf(categories);
    syncCatIndex();
    Q_EMIT changed();
}

// Picks the source to open with. Without a wanted channel that is the recents source if there are
// recents, else all channels. With one it is the wanted category if it is found, else all
// channels, and the focus then goes to the channel.
QCoro::Task<> LiveGuideState::openInitialSource() {
    QPointer<LiveGuideState> self(this);
    LiveGuideSource source{.label = i18n::trKey(u"guide_all_channels"_s)};
    if (!m_inputs.onChannelId) {
        const auto recents = m_feed.recents ? m_feed.recents() : std::nullopt;
        // The index depends on the order in which guideSourcesOf lists its fixed sources. Passing
        // no categories avoids waiting for them.
        if (recents && !recents->isEmpty()) source = state::guideSourcesOf({}).at(2);
        auto switching = switchSource(std::move(source));
        co_await std::move(switching);
        co_return;
    }
    if (m_inputs.inCategoryId) {
        auto reading = m_feed.categories();
        const QList<Category> categories = co_await std::move(reading);
        if (!self || !shown()) co_return;
        for (const auto& s : state::guideSourcesOf(categories)) {
            if (s.categoryId == m_inputs.inCategoryId) {
                source = s;
                break;
            }
        }
    }
    auto switching = switchSource(std::move(source));
    // The task runs as soon as it is created, so m_asks already counts this request. A source
    // chosen during the wait raises it again, and the check below then leaves the focus alone.
    const int mine = m_asks;
    co_await std::move(switching);
    // A source the user chose meanwhile wins over this landing.
    if (!self || !shown() || m_asks != mine) co_return;
    // If the channel is not in the source, the focus stays where it is.
    for (qsizetype i = 0; i < m_sourceChannels.size(); ++i) {
        if (m_sourceChannels.at(i).streamId() == *m_inputs.onChannelId) {
            m_channel = int(i);
            Q_EMIT changed();
            break;
        }
    }
}

// Runs one load at a time. A request made during a load takes the single queue place and returns
// at once, and the running loop opens it afterwards. If A is loading and B and then C are asked
// for, A finishes, B is dropped and C follows. A caller whose request was queued therefore resumes
// before its channels are there.
QCoro::Task<> LiveGuideState::switchSource(LiveGuideSource source) {
    ++m_asks;
    if (m_loading) {
        m_queued = std::move(source);
        co_return;
    }
    QPointer<LiveGuideState> self(this);
    std::optional<LiveGuideSource> next = std::move(source);
    while (next) {
        m_loading = true;
        Q_EMIT changed();
        try {
            auto once = switchOnce(std::move(*next));
            co_await std::move(once);
        } catch (...) {
            if (self) {
                // This has to be undone before the exception goes on, or each later request would
                // be queued with no loop left to take it.
                m_loading = false;
                m_queued.reset();
                if (shown()) Q_EMIT changed();
            }
            throw;
        }
        if (!self) co_return;
        m_loading = false;
        if (!shown()) co_return;
        next = std::exchange(m_queued, std::nullopt);
        Q_EMIT changed();
    }
}

// Loads one source and takes it over only if at least one channel can be played. Until then the
// previous source stays in place, and a source that gives nothing leaves just a message.
QCoro::Task<> LiveGuideState::switchOnce(LiveGuideSource source) {
    QPointer<LiveGuideState> self(this);
    auto reading = state::channelsOfSource(m_feed, source);
    QList<LiveChannel> channels = co_await std::move(reading);
    if (!self || !shown()) co_return;
    if (channels.isEmpty()) {
        say(i18n::fillPlaceholder(i18n::trKey(u"guide_source_no_channels"_s), u"{name}", source.label));
        co_return;
    }
    // Cut before the requests are built, as each channel costs an awaited call.
    if (channels.size() > kMaxSourceChannels) channels.remove(kMaxSourceChannels, channels.size() - kMaxSourceChannels);
    QList<LiveChannel> kept;
    QList<playback::Playable> requests;
    for (const auto& channel : channels) {
        auto building = m_feed.playable(channel);
        auto request = co_await std::move(building);
        if (!self || !shown()) co_return;
        // A channel without a request is left out of both lists, so one index names the same
        // channel in each.
        if (request) {
            kept.append(channel);
            requests.append(std::move(*request));
        }
    }
    if (requests.isEmpty()) {
        say(i18n::fillPlaceholder(i18n::trKey(u"guide_source_not_opened"_s), u"{name}", source.label));
        co_return;
    }
    // Nothing awaits from here on, so channels, requests, open source and positions change
    // together.
    m_sourceChannels = std::move(kept);
    m_sourceZap = playback::LiveZapContext(std::move(requests), 0, source.label);
    m_open = std::move(source);
    m_channel = m_programme = m_chip = 0;
    syncCatIndex();
    // The search text outlives the switch and is applied to the new channels.
    applyChannelFilter();
    Q_EMIT changed();
}

// For the key, tap and timer handlers, which cannot await the switch.
void LiveGuideState::startSwitch(LiveGuideSource source) {
    runDetached(switchSource(std::move(source)), QStringLiteral("live guide source"));
}

// Puts the source focus on the open source. It stays unchanged while the list or the open source
// is missing, and when the search hides that source.
void LiveGuideState::syncCatIndex() {
    if (!m_sources || !m_open) return;
    const QList<LiveGuideSource> shownList = shownSources();
    for (qsizetype i = 0; i < shownList.size(); ++i) {
        if (shownList.at(i).label == m_open->label) {
            m_source = int(i);
            return;
        }
    }
}

// Builds m_shownChannels and m_shownZap as a pair in which one index means the same channel;
// play() and runChip() depend on that. The full source lists stay as they are, so an empty query
// brings all channels back.
void LiveGuideState::applyChannelFilter() {
    const QString q = m_channelQuery.trimmed().toLower();
    if (q.isEmpty() || !m_open || !m_sourceZap) {
        m_shownChannels = m_sourceChannels;
        m_shownZap = m_sourceZap;
        return;
    }
    m_shownChannels.clear();
    QList<playback::Playable> requests;
    for (qsizetype i = 0; i < m_sourceChannels.size(); ++i) {
        if (!m_sourceChannels.at(i).name().toLower().contains(q)) continue;
        m_shownChannels.append(m_sourceChannels.at(i));
        // The index is that of the full list: if channels 1 and 4 match, shown rows 0 and 1 take
        // requests 1 and 4.
        requests.append(m_sourceZap->items().at(i));
    }
    m_shownZap = playback::LiveZapContext(std::move(requests), 0, m_sourceZap->sourceLabel());
}

// m_source is an index into this filtered list, which is made anew on each call and is empty until
// the sources have loaded.
QList<LiveGuideSource> LiveGuideState::shownSources() const {
    return m_sources ? filterGuideSources(*m_sources, m_sourceQuery) : QList<LiveGuideSource>{};
}

QStringList LiveGuideState::sourceLabels() const {
    QStringList labels;
    for (const auto& s : shownSources()) labels << s.label;
    return labels;
}

// The channel whose programmes are shown. m_channel is -1 while the search field has the focus,
// and the first row then counts. An empty list also gives 0, so callers check for channels before
// they use it as an index.
int LiveGuideState::focusedChannel() const {
    return std::clamp(m_channel, 0, std::max(0, int(m_shownChannels.size()) - 1));
}

// Asks for the schedules around the focus, but not for the focused one, which programmes() reads
// in full. If kGlanceRows were 2, focus on row 5 of 20 would ask for 6, 4, 7 and 3, and focus on
// row 0 for 1 and 2.
void LiveGuideState::glanceNear() {
    if (m_disposed || !m_feed.glance) return;
    QList<state::ScheduleKey> near;
    if (m_shownZap) {
        const QList<playback::Playable>& items = m_shownZap->items();
        const int focused = focusedChannel();
        const int from = std::max(0, focused - kGlanceRows);
        const int to = std::min(int(items.size()) - 1, focused + kGlanceRows);
        // Nearest first: they are asked, and answered, in that order.
        for (int step = 1; focused - step >= from || focused + step <= to; ++step) {
            for (const int i : {focused + step, focused - step}) {
                if (i >= from && i <= to && items.at(i).contentId()) near.append(state::scheduleKeyOf(items.at(i)));
            }
        }
    }
    // An empty list is passed on too, so that requests for rows no longer near are not kept.
    m_feed.glance(std::move(near));
}

// Empty both when the day has no programmes and while the schedule is still on its way;
// scheduleState() tells the two apart.
QList<EpgProgramme> LiveGuideState::programmes() const {
    if (m_shownChannels.isEmpty() || !m_shownZap || !m_feed.schedule) return {};
    const auto& request = m_shownZap->items().at(focusedChannel());
    if (!request.contentId()) return {};
    const auto schedule = m_feed.schedule(state::scheduleKeyOf(request));
    if (!schedule) return {};
    return guideDayWindow(*schedule, m_day, Clock::instance().nowUtc());
}

void LiveGuideState::say(const QString& text) {
    if (!shown()) return;
    // Without this the previous message's timer would take the new text away early.
    cancel(m_messageTimer);
    m_message = text;
    Q_EMIT changed();
    m_messageTimer = Clock::instance().callLater(kMessageMs, this, [this] {
        m_messageTimer = 0;
        if (!shown()) return;
        m_message.reset();
        Q_EMIT changed();
    });
}

// Opens the focused source once the focus has rested for kMoveDelayMs. Each step starts the wait
// again, so going quickly through ten sources loads only the last.
void LiveGuideState::moved() {
    cancel(m_moveTimer);
    m_moveTimer = Clock::instance().callLater(kMoveDelayMs, this, [this] {
        m_moveTimer = 0;
        // Once the focus has left the sources, the pending choice lapses.
        if (!shown() || m_pane != LiveGuidePane::categories) return;
        const QList<LiveGuideSource> shownList = shownSources();
        if (m_source >= 0 && m_source < shownList.size()) startSwitch(shownList.at(m_source));
    });
}

// Opens a source without the delay, for OK and for a tap. A pending timer is dropped first, or it
// could ask for a source again afterwards.
void LiveGuideState::switchShown(int index) {
    cancel(m_moveTimer);
    const QList<LiveGuideSource> shownList = shownSources();
    if (index >= 0 && index < shownList.size()) startSwitch(shownList.at(index));
}

void LiveGuideState::close() {
    if (m_host.close) m_host.close();
}

void LiveGuideState::changeDay(int day, bool announce) {
    day = std::clamp(day, 0, kLastDay);
    // At either end the clamp gives back the current day, so going back from day 0 neither resets
    // the programme nor shows a message.
    if (day == m_day) return;
    m_day = day;
    // The programme position belongs to the old day's list.
    m_programme = m_chip = 0;
    Q_EMIT changed();
    if (!announce) return;
    say(day == 0 ? i18n::LocaleController::instance().tr(u"today"_s)
                 : i18n::weekdayDayMonthText(Clock::instance().nowUtc().toLocalTime().date().addDays(day),
                                             i18n::NameForm::long_, i18n::NameForm::long_));
}

// Returns true for each key, including those without effect, so the caller sees them all as
// handled. The day and close keys work in every pane; the others go to the pane with the focus.
bool LiveGuideState::handleKey(int key) {
    if (!shown()) return true;
    if (key == Qt::Key_PageUp || key == Qt::Key_ChannelUp) {
        changeDay(m_day + 1, true);
        return true;
    }
    if (key == Qt::Key_PageDown || key == Qt::Key_ChannelDown) {
        changeDay(m_day - 1, true);
        return true;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        close();
        return true;
    }
    const bool ok = isOk(key);
    const int sourceCount = int(shownSources().size());
    const int channelCount = int(m_shownChannels.size());
    const int programmeCount = int(programmes().size());
    const bool canRecord = m_host.canRecord && m_host.canRecord();
    switch (m_pane) {
    case LiveGuidePane::categories:
        if (key == Qt::Key_Left) {
            close();
        } else if (key == Qt::Key_Right) {
            m_pane = LiveGuidePane::channels;
        } else if (key == Qt::Key_Up) {
            // The search field lies above row 0 and has index -1. Up from there goes to the days
            // and notes this pane, so that Down can return to it.
            if (m_source == 0) {
                m_source = -1;
            } else if (m_source < 0) {
                m_returnPane = LiveGuidePane::categories;
                m_pane = LiveGuidePane::dates;
            } else {
                --m_source;
                moved();
            }
        } else if (key == Qt::Key_Down) {
            // From the search field, -1 becomes 0. With no sources the bound is 0 as well, and
            // moved() then finds nothing to open.
            m_source = std::min(m_source + 1, std::max(0, sourceCount - 1));
            if (m_source >= 0) moved();
        } else if (ok) {
            if (m_source < 0) {
                Q_EMIT queryWanted(true, m_sourceQuery);
            } else {
                switchShown(m_source);
                m_pane = LiveGuidePane::channels;
            }
        }
        break;
    case LiveGuidePane::channels:
        if (key == Qt::Key_Left) {
            m_pane = LiveGuidePane::categories;
        } else if (key == Qt::Key_Right) {
            m_pane = LiveGuidePane::programmes;
            m_programme = m_chip = 0;
        } else if (key == Qt::Key_Up) {
            if (m_channel == 0) {
                m_channel = -1;
            } else if (m_channel < 0) {
                m_returnPane = LiveGuidePane::channels;
                m_pane = LiveGuidePane::dates;
            } else {
                --m_channel;
            }
        } else if (key == Qt::Key_Down) {
            // With no channels the index is left alone, so a search without matches keeps the
            // focus on its field and can be changed.
            if (channelCount > 0) m_channel = std::min(m_channel + 1, channelCount - 1);
        } else if (ok) {
            if (m_channel < 0) {
                Q_EMIT queryWanted(false, m_channelQuery);
            } else {
                play(m_channel);
            }
        }
        break;
    case LiveGuidePane::programmes:
        if (key == Qt::Key_Left) {
            // Chip 1 is the record chip and chip 0 the play or reminder chip; Left steps back to 0
            // before it leaves the pane.
            if (m_chip == 1) {
                m_chip = 0;
            } else {
                m_pane = LiveGuidePane::channels;
            }
        } else if (key == Qt::Key_Right) {
            // The second chip can be reached only when the host can record.
            if (m_chip == 0 && canRecord) {
                m_chip = 1;
            } else {
                m_pane = LiveGuidePane::dates;
            }
        } else if (key == Qt::Key_Up) {
            if (m_programme == 0) {
                m_returnPane = LiveGuidePane::programmes;
                m_pane = LiveGuidePane::dates;
            } else {
                --m_programme;
            }
            m_chip = 0;
        } else if (key == Qt::Key_Down) {
            m_programme = std::min(m_programme + 1, std::max(0, programmeCount - 1));
            m_chip = 0;
        } else if (ok) {
            runChip();
        }
        break;
    case LiveGuidePane::dates:
        if (key == Qt::Key_Left) {
            changeDay(m_day - 1, false);
        } else if (key == Qt::Key_Right) {
            changeDay(m_day + 1, false);
        } else if (key == Qt::Key_Down) {
            m_pane = m_returnPane;
        }
        break;
    }
    // close() may have ended the guide above, and then no view is told.
    if (shown()) Q_EMIT changed();
    return true;
}

void LiveGuideState::tapDay(int index) {
    if (index == m_day) return;
    changeDay(index, false);
}

void LiveGuideState::tapSource(int index) {
    if (index < 0 || index >= shownSources().size()) return;
    switchShown(index);
    m_source = index;
    m_pane = LiveGuidePane::channels;
    Q_EMIT changed();
}

void LiveGuideState::tapChannel(int index) {
    if (index < 0 || index >= m_shownChannels.size()) return;
    // The first tap moves the focus to a channel and a tap on the focused one plays it.
    if (m_pane == LiveGuidePane::channels && index == m_channel) {
        play(index);
        return;
    }
    m_channel = index;
    m_pane = LiveGuidePane::channels;
    m_programme = m_chip = 0;
    Q_EMIT changed();
}

void LiveGuideState::tapProgramme(int index) {
    m_pane = LiveGuidePane::programmes;
    // The index is stored unchecked; runChip() tests it against the list before use.
    m_programme = index;
    m_chip = 0;
    Q_EMIT changed();
}

void LiveGuideState::tapChip(int index) {
    m_chip = index;
    // Sent before the action, so the views see the tapped chip as chosen first.
    Q_EMIT changed();
    runChip();
}

// The old position belongs to the list before the new search, so the focus goes back to the search
// field. Only the channels need a rebuild here, as the sources are filtered at each read.
void LiveGuideState::queryEntered(bool sources, const QString& text) {
    if (!shown()) return;
    if (sources) {
        m_sourceQuery = text;
        m_source = -1;
    } else {
        m_channelQuery = text;
        m_channel = -1;
        applyChannelFilter();
    }
    Q_EMIT changed();
}

// Has two ways out. Without onPlayChannel the host gets the shown channels and the index, and the
// guide is not closed here. With it, one request is built, the guide closes and the request is
// handed over.
void LiveGuideState::play(int index) {
    if (index < 0 || index >= m_shownChannels.size()) return;
    if (!m_host.onPlayChannel) {
        if (m_host.playList) {
            m_host.playList(m_shownChannels, index, m_sourceZap ? m_sourceZap->sourceLabel().value_or(QString()) : "");
        }
        return;
    }
    [](QPointer<LiveGuideState> self, LiveChannel channel) -> QCoro::Task<> {
        try {
            auto building = self->m_feed.playable(std::move(channel));
            auto request = co_await std::move(building);
            if (!self || !request || !self->shown()) co_return;
            // Copied before close(), which may take this object and its m_host with it.
            auto handOff = self->m_host.onPlayChannel;
            self->close();
            handOff(std::move(*request));
        } catch (...) {
            log::caught(u"live guide play");
        }
    }(this, m_shownChannels.at(index));
}

// Acts on the focused programme. Chip 1 records it; chip 0 plays the channel if the programme is
// on now and otherwise switches its reminder.
void LiveGuideState::runChip() {
    const QList<EpgProgramme> list = programmes();
    if (m_programme < 0 || m_programme >= list.size() || m_shownChannels.isEmpty() || !m_shownZap) return;
    const EpgProgramme p = list.at(m_programme);
    const int c = focusedChannel();
    const playback::Playable request = m_shownZap->items().at(c);
    const QDateTime now = Clock::instance().nowUtc();
    // The start belongs to the programme and the end does not: at exactly 20:00 the one ending
    // then is over and the one starting then is on.
    const bool onNow = p.start() <= now && p.end() > now;
    if (m_chip == 1) {
        // Tested again here, because tapChip() sets the chip without asking whether recording is
        // offered.
        if (!(m_host.canRecord && m_host.canRecord()) || !m_host.record) return;
        [](QPointer<LiveGuideState> self, auto recording) -> QCoro::Task<> {
            try {
                const QString text = co_await std::move(recording);
                if (self && !text.isEmpty()) self->say(text);
            } catch (...) {
                log::caught(u"live guide record");
            }
        }(this, m_host.record(request, m_shownChannels.at(c), p, onNow));
        return;
    }
    if (onNow) {
        play(c);
        return;
    }
    // The reminder is stored under the content id, so a channel without one has nothing to switch.
    if (!request.contentId() || !m_host.toggleReminder) return;
    [](QPointer<LiveGuideState> self, auto toggling) -> QCoro::Task<> {
        try {
            const bool set = co_await std::move(toggling);
            if (self) self->say(i18n::LocaleController::instance().tr(set ? u"reminder_set"_s : u"reminder_removed"_s));
        } catch (...) {
            log::caught(u"live guide reminder");
        }
    }(this, m_host.toggleReminder(request, p));
}

// Gives "loading" only while the focused channel has an id and its schedule has not come. With no
// channels or no id nothing is awaited, so the answer is "ready"; a loading sign would otherwise
// never end.
QString LiveGuideState::scheduleState() const {
    if (m_shownChannels.isEmpty() || !m_shownZap || !m_feed.schedule) return u"ready"_s;
    const auto& request = m_shownZap->items().at(focusedChannel());
    return !request.contentId() || m_feed.schedule(state::scheduleKeyOf(request)) ? u"ready"_s : u"loading"_s;
}

std::vector<ui::GuideProgrammeRow> LiveGuideState::buildProgrammeRows() const {
    std::vector<ui::GuideProgrammeRow> rows;
    if (m_shownChannels.isEmpty() || !m_shownZap) return rows;
    const playback::Playable& request = m_shownZap->items().at(focusedChannel());
    // These facts belong to the channel and are read once for all rows; only booked is set per
    // programme in the loop.
    ui::GuideProgrammeRowFacts facts{
        .channelId = request.contentId().value_or(QString()),
        .reminderSlots = m_feed.reminderSlots ? m_feed.reminderSlots() : QSet<QString>{},
        .recordingNow = m_host.recordingNow && m_host.recordingNow(request),
        .recordingOffered = m_host.canRecord && m_host.canRecord(),
        .reminderCancel = true,
    };
    // One time for all rows, so they are judged at the same moment.
    const QDateTime now = Clock::instance().nowUtc();
    for (const EpgProgramme& p : programmes()) {
        facts.booked = facts.recordingOffered && m_host.booked && m_host.booked(request, p);
        rows.push_back(ui::guideProgrammeRow(p, now, facts));
        // Taken after the row is added, so the first row has size 1 and place 0.
        rows.back().place = int(rows.size()) - 1;
    }
    return rows;
}

// Converted to local time before formatting; as the watched value behind clockChanged, it holds
// that signal back while the text stays the same.
QString LiveGuideState::clockText() const {
    return state::formatClockTime(Clock::instance().nowUtc().toLocalTime().time());
}

} // namespace tarvo::features::guide
