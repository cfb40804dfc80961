#pragma once

// The full-screen guide of the live channels: which source is open (all channels, favourites,
// recently watched or one live category), the two search queries, the focused column and the
// indexes inside it, the day, the action chip, the keys and taps, and the messages of the hint
// bar. At most one source switch runs at a time; one asked for meanwhile is kept and runs next
// (the latest ask wins). What the record chip does and how a reminder is toggled come in through
// the host (the app's are in LiveGuideActions).

#include "data/models/Category.h"
#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"
#include "state/live/GuideFeeds.h"
#include "widgets/guide/GuideRows.h"

#include "core/utils/ChangeAnnouncer.h"
#include "core/utils/Clock.h"

#include <QAbstractListModel>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::guide {

enum class LiveGuidePane : std::uint8_t { categories, channels, programmes, dates };

// One entry of the source column.
using LiveGuideSource = state::GuideSource;

// The sources whose lower-case label contains the trimmed lower-case query; all for a blank one.
[[nodiscard]] QList<LiveGuideSource> filterGuideSources(const QList<LiveGuideSource>& sources, const QString& query);

class LiveGuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live guide screen's host")
    // Each property has a signal of its own, sent only when its value moved (`changed` goes with
    // every change, for C++ readers): a key press re-evaluates only the bindings of what it moved.
    // 0 categories, 1 channels, 2 programmes, 3 dates.
    Q_PROPERTY(int pane READ paneIndex NOTIFY paneChanged)
    // −1 is the search row of its column.
    Q_PROPERTY(int channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY sourceIndexChanged)
    Q_PROPERTY(int day READ day NOTIFY dayChanged)
    Q_PROPERTY(int programme READ programme NOTIFY programmeChanged)
    Q_PROPERTY(int chip READ chip NOTIFY chipChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool sourcesLoaded READ sourcesLoaded NOTIFY sourcesLoadedChanged)
    // The labels of the shown sources (role "label").
    Q_PROPERTY(QAbstractListModel* sourceRows READ sourceRows CONSTANT)
    Q_PROPERTY(QString sourceQuery READ sourceQuery NOTIFY sourceQueryChanged)
    Q_PROPERTY(QString channelQuery READ channelQuery NOTIFY channelQueryChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    // The shown channels (ui::GuideChannelRows' roles) and the focused channel's day
    // (ui::GuideProgrammeRow's roles): models that change with their lists, not with the cursor
    // above; with the focused channel's title and "loading" while its schedule has no value, else
    // "ready".
    Q_PROPERTY(QAbstractListModel* channelRows READ channelRows CONSTANT)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY sourceLabelChanged)
    Q_PROPERTY(QAbstractListModel* programmeRows READ programmeRows CONSTANT)
    Q_PROPERTY(QString scheduleTitle READ scheduleTitle NOTIFY scheduleTitleChanged)
    Q_PROPERTY(QString scheduleState READ scheduleState NOTIFY scheduleStateChanged)
    // The clock and the instant the day tabs are made from, announced only when the clock's text
    // moves on: on every key press they would make the day tabs again.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(double nowMs READ nowMs NOTIFY clockChanged)

public:
    static constexpr qint64 kMoveDelayMs = 550;
    static constexpr qint64 kMessageMs = 4'000;
    static constexpr int kMaxSourceChannels = 300;
    static constexpr int kLastDay = 6;
    // The channel column shows what is on now for the focused channel (asked as the user's own
    // request) and for this many rows either side of it, about a screenful each way (asked in
    // the background, behind whatever the user asks for).
    static constexpr int kGlanceRows = 12;

    // Where the sources' channels and the schedules come from.
    using Sources = state::GuideFeed;

    // What the screen around the state does. Empty functions stand for "not there".
    struct Host {
        std::function<bool()> shown;
        std::function<void()> close;
        // Opens the full-screen player over the guide on the list at that index.
        std::function<void(QList<LiveChannel>, int, QString)> playList;
        // The screen's play callback: the guide closes and hands the request over instead.
        std::function<void(playback::Playable)> onPlayChannel;
        std::function<bool()> canRecord;
        // Toggles the reminder of a programme; true when it is now set.
        std::function<QCoro::Task<bool>(playback::Playable, EpgProgramme)> toggleReminder;
        // The record chip: stop, record now, schedule or cancel; gives the message to show.
        std::function<QCoro::Task<QString>(playback::Playable, LiveChannel, EpgProgramme, bool)> record;
        // What the record chip reads: a booking of the programme, a running recording of the channel.
        std::function<bool(const playback::Playable&, const EpgProgramme&)> booked;
        std::function<bool(const playback::Playable&)> recordingNow;
    };

    // What the screen was opened with.
    struct Inputs {
        std::optional<QString> onChannelId;
        std::optional<QString> inCategoryId;
    };

    // The app's cells; `arrived` runs when a schedule read here changes, while `context` lives.
    [[nodiscard]] static Sources containerSources(state::Container& container, QObject* context,
                                                  std::function<void()> arrived);

    LiveGuideState(Host host, Sources sources, Inputs inputs, QObject* parent = nullptr);
    ~LiveGuideState() override;

    // Where the channels come from, when they could not be given at construction.
    void setSources(Sources sources) { m_feed = std::move(sources); }
    // Loads the sources and opens the first one, without waiting for either.
    void start();

    [[nodiscard]] LiveGuidePane pane() const { return m_pane; }
    [[nodiscard]] int paneIndex() const { return int(m_pane); }
    [[nodiscard]] int channel() const { return m_channel; }
    [[nodiscard]] int sourceIndex() const { return m_source; }
    [[nodiscard]] int day() const { return m_day; }
    [[nodiscard]] int programme() const { return m_programme; }
    [[nodiscard]] int chip() const { return m_chip; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool sourcesLoaded() const { return m_sources.has_value(); }
    [[nodiscard]] QList<LiveGuideSource> shownSources() const;
    [[nodiscard]] QStringList sourceLabels() const;
    [[nodiscard]] const std::optional<LiveGuideSource>& openSource() const { return m_open; }
    [[nodiscard]] QString sourceLabel() const { return m_open ? m_open->label : QString(); }
    [[nodiscard]] QString sourceQuery() const { return m_sourceQuery; }
    [[nodiscard]] QString channelQuery() const { return m_channelQuery; }
    [[nodiscard]] const QList<LiveChannel>& shownChannels() const { return m_shownChannels; }
    [[nodiscard]] const std::optional<playback::LiveZapContext>& shownZap() const { return m_shownZap; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    [[nodiscard]] QString messageText() const { return m_message.value_or(QString()); }
    [[nodiscard]] ui::GuideChannelRows* channelRows() const { return m_channelRows; }
    [[nodiscard]] ui::GuideProgrammeRows* programmeRows() const { return m_programmeRows; }
    [[nodiscard]] ui::GuideLabelRows* sourceRows() const { return m_sourceRows; }
    [[nodiscard]] QString scheduleTitle() const;
    [[nodiscard]] QString scheduleState() const;
    [[nodiscard]] QString clockText() const;
    [[nodiscard]] double nowMs() const { return double(Clock::instance().nowMs()); }

    // Opens a source; while another switch runs, this one is kept and runs after it (a later ask
    // replaces it).
    QCoro::Task<> switchSource(LiveGuideSource source);
    // The focused channel's programmes of the day.
    [[nodiscard]] QList<EpgProgramme> programmes() const;
    // A message in the hint bar for 4 s; a newer one replaces it and restarts the 4 s.
    void say(const QString& text);
    // A schedule or the reminder slots read here changed: the rows follow.
    void refresh();

    // A key-down or key-repeat; true when consumed (every key is).
    Q_INVOKABLE bool handleKey(int key);
    // The overlay's taps.
    Q_INVOKABLE void tapDay(int index);
    Q_INVOKABLE void tapSource(int index);
    Q_INVOKABLE void tapChannel(int index);
    Q_INVOKABLE void tapProgramme(int index);
    Q_INVOKABLE void tapChip(int index);
    // The text entry of a search row is done.
    Q_INVOKABLE void queryEntered(bool sources, const QString& text);
    // The screen goes away: the timers stop and nothing more is done.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void changed();
    void clockChanged();
    void paneChanged();
    void channelChanged();
    void sourceIndexChanged();
    void dayChanged();
    void programmeChanged();
    void chipChanged();
    void loadingChanged();
    void sourcesLoadedChanged();
    void sourceQueryChanged();
    void channelQueryChanged();
    void messageChanged();
    void sourceLabelChanged();
    void scheduleTitleChanged();
    void scheduleStateChanged();
    // OK on a search row: the screen opens the text entry with the current query.
    void queryWanted(bool sources, const QString& current);

private:
    [[nodiscard]] bool shown() const { return !m_disposed && (!m_host.shown || m_host.shown()); }
    QCoro::Task<> loadSources();
    QCoro::Task<> openInitialSource();
    // One switch, without the loading flag.
    QCoro::Task<> switchOnce(LiveGuideSource source);
    void syncCatIndex();
    void applyChannelFilter();
    void moved();
    void switchShown(int index);
    void startSwitch(LiveGuideSource source);
    void changeDay(int day, bool announce);
    void play(int index);
    void runChip();
    void close();
    void cancel(Clock::TimerId& timer);
    [[nodiscard]] int focusedChannel() const;
    // Asks, in the background, the schedules of the rows around the focused channel; those left
    // behind since the last ask that still wait are dropped.
    void glanceNear();
    // The overlay's lists follow the shown channels, the cursor and the schedules (after every change).
    void syncRows();
    [[nodiscard]] std::vector<ui::GuideProgrammeRow> buildProgrammeRows() const;

    Host m_host;
    Sources m_feed;
    Inputs m_inputs;
    LiveGuidePane m_pane{LiveGuidePane::channels};
    LiveGuidePane m_returnPane{LiveGuidePane::programmes};
    int m_channel{0};
    int m_day{0};
    int m_programme{0};
    int m_chip{0};
    int m_source{0};
    std::optional<QList<LiveGuideSource>> m_sources;
    bool m_loading{false};
    std::optional<LiveGuideSource> m_queued;
    int m_asks{0}; // switches asked for, to tell whether a later one overtook an earlier
    QString m_sourceQuery;
    QString m_channelQuery;
    std::optional<LiveGuideSource> m_open;
    QList<LiveChannel> m_sourceChannels;
    std::optional<playback::LiveZapContext> m_sourceZap;
    QList<LiveChannel> m_shownChannels;
    std::optional<playback::LiveZapContext> m_shownZap;
    std::optional<QString> m_message;
    Clock::TimerId m_messageTimer{0};
    Clock::TimerId m_moveTimer{0};
    bool m_disposed{false};
    ui::GuideChannelRows* m_channelRows;
    ui::GuideProgrammeRows* m_programmeRows;
    ui::GuideLabelRows* m_sourceRows;
    // The clock's text last announced (clockChanged).
    ChangeAnnouncer m_announcer;
};

} // namespace tarvo::features::guide
