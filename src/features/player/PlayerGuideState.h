#pragma once

// The guide inside the player: the overlay's cursors, its sources (all channels, favourites,
// recently watched, then each live category), the 550 ms delay before a highlighted source opens,
// the messages of its hint bar (4 s each), the programmes of the highlighted channel's day, and
// the full guide page opened from the player. The keys are GuideKeys'; what the record, remind
// and cancel actions do belongs to the recording part and comes in through the host.

#include "data/models/Category.h"
#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"
#include "features/player/GuideKeys.h"
#include "features/player/LiveEpgStrip.h"
#include "features/player/PlayerKeyRouter.h"
#include "state/guide/GuideGridSeam.h"
#include "state/live/GuideFeeds.h"
#include "widgets/guide/GuideOverlayModel.h"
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

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::player {

// One source of the guide's first column.
using GuideSource = state::GuideSource;

// The category the full guide page opens on: none when the id is absent or hidden.
[[nodiscard]] std::optional<QString> guideGridCategory(const std::optional<QString>& categoryId,
                                                       const QStringList& hiddenCategoryIds);

class PlayerGuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player screen")
    // Each property has a signal of its own, sent only when its value moved (`changed` goes with
    // every change, for C++ readers): a key press re-evaluates only the bindings of what it moved.
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    // 0 categories, 1 channels, 2 programmes, 3 dates.
    Q_PROPERTY(int pane READ paneIndex NOTIFY paneChanged)
    Q_PROPERTY(int channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(int day READ day NOTIFY dayChanged)
    Q_PROPERTY(int programme READ programme NOTIFY programmeChanged)
    Q_PROPERTY(int action READ action NOTIFY actionChanged)
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY sourceIndexChanged)
    // The sources' labels (role "label"); `sourcesLoaded` is false until they have loaded.
    Q_PROPERTY(QAbstractListModel* sourceRows READ sourceRows CONSTANT)
    Q_PROPERTY(bool sourcesLoaded READ sourcesLoaded NOTIFY sourcesLoadedChanged)
    Q_PROPERTY(bool sourceLoading READ sourceLoading NOTIFY sourceLoadingChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool hasZap READ hasZap NOTIFY hasZapChanged)
    Q_PROPERTY(QString zapLabel READ zapLabel NOTIFY zapLabelChanged)
    Q_PROPERTY(QString playingId READ playingId NOTIFY playingIdChanged)
    // What the overlay draws. The models change with their lists, not with the cursor above: the
    // zap list's channels (ui::GuideChannelRows' roles) and the highlighted channel's day
    // (ui::GuideProgrammeRow's roles), with "loading" or "ready" and the channel's title.
    Q_PROPERTY(QAbstractListModel* channelRows READ channelRows CONSTANT)
    Q_PROPERTY(QAbstractListModel* programmeRows READ programmeRows CONSTANT)
    Q_PROPERTY(QString scheduleTitle READ scheduleTitle NOTIFY scheduleTitleChanged)
    Q_PROPERTY(QString scheduleState READ scheduleState NOTIFY scheduleStateChanged)
    // The clock and the instant the day tabs are made from, announced only when the clock's text
    // moves on: on every key press they would make the day tabs again.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(double nowMs READ nowMs NOTIFY clockChanged)
    Q_PROPERTY(bool screenOpen READ screenOpen NOTIFY screenOpenChanged)
    // The playing channel's programme strip in the live row.
    Q_PROPERTY(tarvo::features::player::LiveEpgStrip* strip READ strip CONSTANT)

public:
    static constexpr qint64 kSourceDelayMs = 550;
    static constexpr qint64 kMessageMs = 4'000;
    static constexpr int kMaxSourceChannels = 300;

    // What the guide reads from the player and does through it. Empty functions stand for
    // "not there": nothing shown, nothing done.
    struct Host {
        std::function<bool()> shown;
        std::function<std::optional<playback::LiveZapContext>()> zap;
        std::function<playback::Playable()> playable;
        // A source switch: the new zap list, with the zap target back at 0.
        std::function<void(playback::LiveZapContext)> replaceZap;
        // The overlay opens (the controls hide and stay hidden) or closes.
        std::function<void(bool)> setOpen;
        std::function<void(int)> zapTo; // with the controls hidden
        // The full guide page.
        std::function<void(bool)> setScreenOpen;
        std::function<void()> keepControls;
        std::function<void()> showControls;
        std::function<bool()> lowRam;
        std::function<void()> stopEngine;
        std::function<void()> reopen;
        std::function<void(playback::Playable)> switchTo;
        // Recording and reminders.
        std::function<bool()> canRecord;
        std::function<bool(const playback::Playable&)> recordingChannel;
        std::function<bool(const playback::Playable&, const EpgProgramme&)> scheduledFor;
        std::function<void(const playback::Playable&, const EpgProgramme&)> cancelScheduled;
        std::function<void(const playback::Playable&, const EpgProgramme&)> switchAndRecord;
        std::function<void(const playback::Playable&, const EpgProgramme&)> scheduleRecording;
        std::function<void(const playback::Playable&, const EpgProgramme&)> remind;
        std::function<void()> toggleRecording;
        std::function<void()> share; // the playing channel
    };

    // Where the sources' channels, the schedules and the guide page come from.
    struct Sources : state::GuideFeed {
        std::function<QStringList()> hiddenCategories;
        std::function<QCoro::Task<std::optional<playback::Playable>>(state::GuideGridRequest)> showGrid;
    };

    // The app's cells and the guide page seam; `arrived` runs when a schedule or the reminder slots
    // read here change, while `context` lives.
    [[nodiscard]] static Sources containerSources(state::Container& container, QObject* context,
                                                  std::function<void()> arrived);

    PlayerGuideState(Host host, Sources sources, QObject* parent = nullptr);
    ~PlayerGuideState() override;

    [[nodiscard]] bool open() const { return m_open; }
    [[nodiscard]] GuidePane pane() const { return m_cursor.pane; }
    [[nodiscard]] int paneIndex() const { return int(m_cursor.pane); }
    [[nodiscard]] int channel() const { return m_cursor.channel; }
    [[nodiscard]] int day() const { return m_cursor.day; }
    [[nodiscard]] int programme() const { return m_cursor.programme; }
    [[nodiscard]] int action() const { return m_cursor.action; }
    [[nodiscard]] int sourceIndex() const { return m_cursor.source; }
    [[nodiscard]] const GuideCursor& cursor() const { return m_cursor; }
    [[nodiscard]] const std::optional<QList<GuideSource>>& sources() const { return m_sources; }
    [[nodiscard]] bool sourcesLoaded() const { return m_sources.has_value(); }
    [[nodiscard]] ui::GuideLabelRows* sourceRows() const { return m_sourceRows; }
    [[nodiscard]] bool sourceLoading() const { return m_sourceLoading; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    [[nodiscard]] QString messageText() const { return m_message.value_or(QString()); }
    [[nodiscard]] bool hasZap() const;
    [[nodiscard]] QString zapLabel() const;
    [[nodiscard]] QString playingId() const;
    [[nodiscard]] ui::GuideChannelRows* channelRows() const { return m_channelRows; }
    [[nodiscard]] ui::GuideProgrammeRows* programmeRows() const { return m_programmeRows; }
    [[nodiscard]] QString scheduleTitle() const;
    [[nodiscard]] QString scheduleState() const;
    [[nodiscard]] QString clockText() const;
    [[nodiscard]] double nowMs() const;
    [[nodiscard]] bool screenOpen() const { return m_screenOpen; }

    // Opens the overlay on the zap list's current channel; the sources load on the first opening.
    void openLiveGuide();
    void closeGuide();
    QCoro::Task<> loadGuideSources();
    void syncGuideCatIndex();
    QCoro::Task<> switchGuideSource(GuideSource source);
    // The highlighted source moved: it opens once the highlight has rested for 550 ms.
    void guideCategoryMoved();
    // A message in the hint bar for 4 s; a newer one replaces it and restarts the 4 s.
    void guideSay(const QString& text);
    // The highlighted channel's programmes of the guide day.
    [[nodiscard]] QList<EpgProgramme> guideProgrammes() const;
    // Opens the full guide page and completes when it has closed.
    QCoro::Task<> openGuide();
    // A key while the overlay is open (every key is the guide's then).
    void handleKey(const PlayerKey& key);
    // The screen goes away: the timers stop.
    void dispose();

    [[nodiscard]] LiveEpgStrip* strip() const { return m_strip; }
    // The strip shows the playing channel's programmes from those that ended within the last hour.
    void refreshStrip();
    // A schedule arrived: the overlay's rows and the strip follow.
    void refresh();

Q_SIGNALS:
    void changed();
    void clockChanged();
    void openChanged();
    void paneChanged();
    void channelChanged();
    void dayChanged();
    void programmeChanged();
    void actionChanged();
    void sourceIndexChanged();
    void sourcesLoadedChanged();
    void sourceLoadingChanged();
    void messageChanged();
    void hasZapChanged();
    void zapLabelChanged();
    void playingIdChanged();
    void scheduleTitleChanged();
    void scheduleStateChanged();
    void screenOpenChanged();

private:
    [[nodiscard]] bool shown() const { return !m_disposed && m_host.shown && m_host.shown(); }
    [[nodiscard]] std::optional<playback::LiveZapContext> zap() const;
    [[nodiscard]] std::optional<playback::Playable> highlightedChannel() const;
    [[nodiscard]] GuideFacts facts() const;
    // Switches without waiting; a failure is logged.
    void startSwitch(GuideSource source);
    void cancel(Clock::TimerId& timer);
    // The overlay's lists follow the zap list, the cursor and the schedules (after every change).
    void syncRows();
    // Each shown property's signal, sent after a change only when its value moved.
    void watchShown();
    [[nodiscard]] std::vector<ui::GuideProgrammeRow> buildProgrammeRows() const;
    // Asks the schedules of the rows that came near the highlighted channel (each once while it
    // stays near), so their programme on now can show.
    void askNearSchedules();

    Host m_host;
    Sources m_feed;
    bool m_open{false};
    GuideCursor m_cursor{.pane = GuidePane::channels, .returnPane = GuidePane::programmes};
    std::optional<QList<GuideSource>> m_sources;
    bool m_sourcesLoading{false}; // the categories are being read
    bool m_sourceLoading{false};
    Clock::TimerId m_sourceTimer{0};
    std::optional<QString> m_message;
    Clock::TimerId m_messageTimer{0};
    bool m_screenOpen{false};
    bool m_disposed{false};
    LiveEpgStrip* m_strip;
    ui::GuideChannelRows* m_channelRows;
    ui::GuideProgrammeRows* m_programmeRows;
    ui::GuideLabelRows* m_sourceRows;
    // The near rows whose schedules were asked, of the list with this data.
    const void* m_askedList{nullptr};
    ui::GuideSpan m_asked;
    QList<EpgProgramme> m_stripSchedule; // as last read, to skip reads that bring nothing new
    QString m_stripChannel;
    ChangeAnnouncer m_announcer;
    // The highlighted channel's day as last cut from its schedule, at that instant.
    struct DayCut {
        QList<EpgProgramme> schedule;
        int day{-1};
        qint64 nowMs{-1};
        QList<EpgProgramme> window;
    };
    mutable DayCut m_dayCut;
};

} // namespace tarvo::features::player
