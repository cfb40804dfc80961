/*
 * Declares a restartable timer, fixed colours and one state object per panel, each holding a copy
 * of its latest answer and exposing it to QML as read-only properties. Getters work from that copy
 * and return empty values when there is nothing to show. Private refresh, load or tick code
 * changes the copy and then emits a signal, which makes the bindings read again. Chosen positions
 * are stored as plain counters and wrapped on reading, so they stay valid when a new answer has
 * fewer items. Callers use the invokable methods to move through items, zoom, pause or retry.
 */
#pragma once

// The panels of the space hub: each is made when its entry is chosen and goes when another is,
// so a panel's timers run only while it is shown. They turn the space cells into plain
// properties; the views lay them out and hand keys to the operations below.

#include "core/utils/Clock.h"
#include "features/space/SpaceFeeds.h"
#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tarvo::features::space {

// A repeating timer on the Clock, cancelled with its owner.
class ClockTicker {
public:
    // Starts nothing by itself; ticks come only after start(). The owner is also handed to the
    // Clock with every call.
    ClockTicker(QObject* owner, std::function<void()> onTick) : m_owner(owner), m_onTick(std::move(onTick)) {}
    ~ClockTicker() { stop(); }
    // The pending call holds this object's address and m_id belongs to that one call, so a copy
    // would cancel a timer it never started.
    ClockTicker(const ClockTicker&) = delete;
    ClockTicker& operator=(const ClockTicker&) = delete;
    void start(qint64 periodMs);
    void stop();
    // Stays true between ticks and inside the callback, because the next call is booked before the
    // callback runs.
    [[nodiscard]] bool running() const { return m_id.has_value(); }
    // The last period given to start(); stop() leaves it as it was, so ask running() whether it is
    // in use.
    [[nodiscard]] qint64 period() const { return m_periodMs; }

private:
    void arm();
    QObject* m_owner;
    std::function<void()> m_onTick;
    // Holds a value exactly while a call is pending.
    std::optional<Clock::TimerId> m_id;
    qint64 m_periodMs{0};
};

// The fixed look of the side features' tiles, the same in every palette.
class SpaceLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor tileFill READ tileFill CONSTANT)
    Q_PROPERTY(QColor tileBorder READ tileBorder CONSTANT)
    Q_PROPERTY(QColor sky READ sky CONSTANT)
    Q_PROPERTY(QColor videoTop READ videoTop CONSTANT)
    Q_PROPERTY(QColor videoBottom READ videoBottom CONSTANT)
    Q_PROPERTY(QColor storm READ storm CONSTANT)
    Q_PROPERTY(QColor tsunami READ tsunami CONSTANT)
public:
    using QObject::QObject;
    // These colours are constants in code, which is why the properties need no change signal.
    [[nodiscard]] static QColor tileFill() { return QColor(0x0D, 0x17, 0x24); }
    [[nodiscard]] static QColor tileBorder() { return QColor(0x22, 0x45, 0x6E); }
    [[nodiscard]] static QColor sky() { return QColor(0x38, 0xBD, 0xF8); }
    [[nodiscard]] static QColor videoTop() { return QColor(0x1B, 0x2A, 0x6B); }
    [[nodiscard]] static QColor videoBottom() { return QColor(0x07, 0x0C, 0x24); }
    [[nodiscard]] static QColor storm() { return QColor(0xA8, 0x55, 0xF7); }
    [[nodiscard]] static QColor tsunami() { return QColor(0xF5, 0x33, 0x4F); }
};

// ---- satellites ----

class SatellitesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the space hub")
    // "loading", "empty" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString figures READ figures NOTIFY changed)
    Q_PROPERTY(QString blurb READ blurb NOTIFY changed)
    Q_PROPERTY(QString credit READ credit NOTIFY changed)
    Q_PROPERTY(QString position READ position NOTIFY changed)
    Q_PROPERTY(int zoomIndex READ zoomIndex NOTIFY changed)
public:
    // In milliseconds. Each tick recalculates every satellite's point and the chosen one's track,
    // so a shorter period costs more work.
    static constexpr qint64 kTickMs = 1'000;
    explicit SatellitesState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString name() const;
    // Height and speed of the chosen satellite, as in "420 km · 27600 km/h".
    [[nodiscard]] QString figures() const;
    [[nodiscard]] QString blurb() const;
    [[nodiscard]] QString credit() const { return m_set.credit; }
    [[nodiscard]] QString position() const;
    [[nodiscard]] int zoomIndex() const { return m_zoomIndex; }
    // The factor that belongs to zoomIndex(), 1.0 at index 0.
    [[nodiscard]] double zoom() const;
    // Wraps the stored counter: 7 with five satellites gives 7 % 5 = 2. It also returns 0 for an
    // empty set, so check for that before using it as an index.
    [[nodiscard]] int chosen() const { return m_set.sats.isEmpty() ? 0 : m_chosen % int(m_set.sats.size()); }
    // A reference to the live set; the next refresh may replace its content, so copy what has to
    // last.
    [[nodiscard]] const SatSet& set() const { return m_set; }
    [[nodiscard]] qint64 timeMs() const { return m_timeMs; }
    // The map centre as fractions from 0 to 1, measured from the left and top edges.
    [[nodiscard]] double centreX() const { return m_centreX; }
    [[nodiscard]] double centreY() const { return m_centreY; }
    // The chosen satellite's point now, and its next 94 minutes.
    [[nodiscard]] const std::optional<orbit::SubPoint>& chosenPoint() const { return m_chosenPoint; }
    // Empty without satellites, and rebuilt on each tick.
    [[nodiscard]] const QList<orbit::SubPoint>& track() const { return m_track; }
    // Every satellite's point now (none where the model fails).
    [[nodiscard]] const QList<std::optional<orbit::SubPoint>>& points() const { return m_points; }

    Q_INVOKABLE void next();
    Q_INVOKABLE void zoomBy(int delta);

    [[nodiscard]] static QColor kindColour(const QString& kind);

Q_SIGNALS:
    // Emitted on each tick as well as for new data, zooming and choosing, so handlers should be
    // cheap.
    void changed();

private:
    // refresh() takes a new answer from the cell and ends in recompute(), which a tick or next()
    // calls on its own because the set is unchanged.
    void refresh();
    void recompute();

    // Becomes null if the container is destroyed first; refresh() checks it before reading.
    QPointer<state::Container> m_container;
    QString m_status{QStringLiteral("loading")};
    SatSet m_set;
    // May exceed the set's size after an update; read it through chosen().
    int m_chosen{0};
    int m_zoomIndex{0};
    double m_centreX{0.5};
    double m_centreY{0.5};
    // The time all positions are worked out for, moved on only by the tick.
    qint64 m_timeMs{0};
    std::optional<orbit::SubPoint> m_chosenPoint;
    QList<orbit::SubPoint> m_track;
    QList<std::optional<orbit::SubPoint>> m_points;
    // Declared last, so it is destroyed first and cancels its pending call while the members its
    // callback uses still exist.
    ClockTicker m_tick;
};

// ---- picture of the day ----

// A grid card. Roles: "index", "title", "date", "thumb", "video".
struct ApodRow {
    // The place in the full list of entries, not in the grid; grid rows begin at 1.
    int index{0};
    QString title;
    QString date;
    QString thumb;
    bool video{false};
    bool operator==(const ApodRow&) const = default;
    // Includes the index, so two entries with the same date and title still have different keys,
    // and an entry that moves gets a new one.
    [[nodiscard]] QString key() const { return QString::number(index) + u'|' + date + u'|' + title; }
    static std::vector<state::RowRole<ApodRow>> roles();
};

// Splits one list between a hero card, entry 0, and a grid model holding the rest.
class NasaState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the space hub")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY changed)
    // The newest entry, shown as the hero card.
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY changed)
    Q_PROPERTY(QString heroDate READ heroDate NOTIFY changed)
    Q_PROPERTY(QString heroExplanation READ heroExplanation NOTIFY changed)
    Q_PROPERTY(QString heroThumb READ heroThumb NOTIFY changed)
    Q_PROPERTY(bool heroVideo READ heroVideo NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* grid READ grid CONSTANT)
    Q_PROPERTY(int gridCount READ gridCount NOTIFY changed)
public:
    explicit NasaState(state::Container* container, QObject* parent = nullptr);
    [[nodiscard]] QString status() const { return m_status; }
    // The same map that entry(0) gives, or an empty one while there are no entries.
    [[nodiscard]] QVariantMap hero() const { return m_items.isEmpty() ? QVariantMap{} : entry(0); }
    [[nodiscard]] QString heroTitle() const { return m_items.isEmpty() ? QString() : m_items.first().title; }
    [[nodiscard]] QString heroDate() const { return m_items.isEmpty() ? QString() : m_items.first().date; }
    [[nodiscard]] QString heroExplanation() const {
        return m_items.isEmpty() ? QString() : m_items.first().explanation;
    }
    [[nodiscard]] QString heroThumb() const { return m_items.isEmpty() ? QString() : m_items.first().thumbUrl(); }
    [[nodiscard]] bool heroVideo() const { return !m_items.isEmpty() && m_items.first().isVideo(); }
    // Points to a member that lives as long as the panel. The pointer stays the same while its
    // rows change, hence the constant property; callers must not delete it.
    [[nodiscard]] QAbstractListModel* grid() { return &m_grid; }
    // Leaves out the hero: five entries give 4.
    [[nodiscard]] int gridCount() const { return int(m_grid.rows().size()); }
    // One entry as the detail page shows it: "title", "date", "explanation", "credit", "thumb",
    // "image", "video", "url".
    Q_INVOKABLE QVariantMap entry(int index) const;
    Q_INVOKABLE void retry();
    // Pushes the detail page of an entry; going back returns to the panel.
    Q_INVOKABLE void openDetail(int index);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    QPointer<state::Container> m_container;
    QString m_status{QStringLiteral("loading")};
    // Entry 0 is the newest; rows and entry() use indexes into this list.
    QList<ApodItem> m_items;
    state::RowListModel<ApodRow> m_grid;
};

// ---- Earth live ----

class EarthLiveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the space hub")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(int view READ view NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY frameChanged)
    Q_PROPERTY(QString credit READ credit NOTIFY changed)
    Q_PROPERTY(QString position READ position NOTIFY frameChanged)
    Q_PROPERTY(QString frameUrl READ frameUrl NOTIFY frameChanged)
    Q_PROPERTY(QString nextUrl READ nextUrl NOTIFY frameChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
public:
    // The numbers matter: stepping between views counts modulo 3, and values 0 and 1 are passed to
    // the loop provider as its argument.
    enum View { pacific = 0, americas = 1, deepSpace = 2 };
    // Milliseconds per frame. A full deep space loop of 16 pictures takes 16 × 4 = 64 seconds.
    static constexpr qint64 kDeepSpaceMs = 4'000;
    static constexpr qint64 kGoesMs = 650;
    static constexpr int kEpicFrames = 16;
    explicit EarthLiveState(state::Container* container, QObject* parent = nullptr);
    // Its pictures go with it.
    ~EarthLiveState() override;

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] int view() const { return m_view; }
    [[nodiscard]] QString titleKey() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString timeLabel() const;
    [[nodiscard]] QString credit() const { return m_credit; }
    [[nodiscard]] QString position() const;
    [[nodiscard]] QString frameUrl() const;
    [[nodiscard]] QString nextUrl() const;
    [[nodiscard]] bool paused() const { return m_paused; }
    // Counts the frames listed in the answer, whether or not their pictures have arrived;
    // framesHeld() counts those.
    [[nodiscard]] int frameCount() const { return int(m_urls.size()); }
    // Wraps the stored index: 9 in a list cut to six frames shows 9 % 6 = 3. An empty list gives
    // 0, which is then not a valid index.
    [[nodiscard]] int shownFrame() const { return m_urls.isEmpty() ? 0 : m_index % int(m_urls.size()); }
    // True while paused as well, and false for a loop of one picture or none.
    [[nodiscard]] bool ticking() const { return m_tick.running(); }
    [[nodiscard]] qint64 tickPeriod() const { return m_tick.period(); }
    // The pictures of the loop that arrived (their bytes are kept by this panel only).
    [[nodiscard]] int framesHeld() const;

    Q_INVOKABLE void previousView();
    Q_INVOKABLE void nextView();
    Q_INVOKABLE void nextFrame();
    Q_INVOKABLE void togglePause();

Q_SIGNALS:
    // Covers what belongs to the view as a whole, such as title, credit and pause.
    void changed();
    // Covers what changes from frame to frame. It is kept apart from changed() so that a tick
    // every 650 ms does not make the other bindings read again.
    void frameChanged();

private:
    void setView(int view);
    void refresh();
    void fetchFrames();
    [[nodiscard]] QString frameAddress(int index) const;
    QPointer<state::Container> m_container;
    // The first part of this panel's keys in the shared picture store; fixed in the constructor
    // and used to drop them all at once.
    QString m_owner;
    QNetworkAccessManager* m_network{nullptr};
    // Goes up with each new list of addresses, never down, so a late answer for an earlier loop
    // cannot match.
    int m_generation{0};
    // Frame indexes whose pictures are in the store for the current generation; cleared together
    // with it.
    QSet<int> m_held;
    // The list the current downloads were started for. A frame that failed is asked for again only
    // once the list differs from this.
    QStringList m_fetchedUrls;
    int m_view{pacific};
    int m_index{0};
    bool m_paused{false};
    QString m_status{QStringLiteral("loading")};
    QStringList m_urls;
    // Runs parallel to m_urls.
    QStringList m_times;
    QString m_credit;
    int m_minutes{0};
    int m_loopCount{0}; // the n the running timer was started with
    ClockTicker m_tick;
    // Connections to the current view's cell, kept so that setView() can cut them.
    QList<QMetaObject::Connection> m_watching;
};

// ---- world watch ----

class WorldWatchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the space hub")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString kindKey READ kindKey NOTIFY changed)
    Q_PROPERTY(QColor kindColour READ kindColourNow NOTIFY changed)
    Q_PROPERTY(bool tsunami READ tsunami NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool hasKp READ hasKp NOTIFY changed)
    Q_PROPERTY(QString kp READ kp NOTIFY changed)
    Q_PROPERTY(bool storm READ storm NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QString position READ position NOTIFY changed)
public:
    // How long one event stays highlighted, in milliseconds.
    static constexpr qint64 kHighlightMs = 8'000;
    // Takes no container: it starts its timer and one request at once, and the status stays
    // "loading" until apply() runs.
    explicit WorldWatchState(QObject* parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString label() const { return current() ? current()->label : QString(); }
    // A translation key, not a text to show: the kind "quake" gives "ww_kind_quake".
    [[nodiscard]] QString kindKey() const {
        return current() ? QStringLiteral("ww_kind_") + current()->kind : QString();
    }
    // An invalid colour when there is no event, unlike kindColour(), which falls back to grey.
    [[nodiscard]] QColor kindColourNow() const { return current() ? kindColour(current()->kind) : QColor(); }
    [[nodiscard]] bool tsunami() const { return current() && current()->tsunami; }
    [[nodiscard]] QString title() const { return current() ? current()->title : QString(); }
    [[nodiscard]] QString detail() const { return current() ? current()->detail : QString(); }
    // Independent of the events: the space figures can be present while the status is "empty".
    [[nodiscard]] bool hasKp() const { return m_set.space.has_value(); }
    [[nodiscard]] QString kp() const;
    [[nodiscard]] bool storm() const;
    [[nodiscard]] QString footer() const;
    [[nodiscard]] QString position() const;
    // Gives 0 for an empty set too, so current() tests for that case before indexing.
    [[nodiscard]] int highlighted() const { return m_set.events.isEmpty() ? 0 : m_counter % int(m_set.events.size()); }
    [[nodiscard]] int zoomIndex() const { return m_zoomIndex; }
    [[nodiscard]] double zoom() const;
    [[nodiscard]] const WatchSet& set() const { return m_set; }
    // The part of the map to paint, worked out anew on each call from the highlighted event and
    // the zoom.
    [[nodiscard]] MapWindow window() const;

    Q_INVOKABLE void step();
    Q_INVOKABLE void zoomBy(int delta);
    // Takes an answer (none: the request failed).
    void apply(const std::optional<WatchSet>& set);

    [[nodiscard]] static QColor kindColour(const QString& kind);

Q_SIGNALS:
    void changed();

private:
    // Points into m_set, so it is valid only until apply() replaces the set. Getters fetch it
    // afresh and do not keep it.
    [[nodiscard]] const WatchEvent* current() const {
        return m_set.events.isEmpty() ? nullptr : &m_set.events.at(highlighted());
    }
    // Runs detached from the panel and may finish after it is gone.
    QCoro::Task<> load();
    QString m_status{QStringLiteral("loading")};
    WatchSet m_set;
    int m_counter{0};
    // Kept when a new set arrives, while m_counter goes back to 0.
    int m_zoomIndex{0};
    ClockTicker m_tick;
};

} // namespace tarvo::features::space
