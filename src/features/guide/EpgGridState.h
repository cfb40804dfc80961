#pragma once

// The EPG grid's behaviour: the eight-hour window and its minute tick, the channel list (at most
// 2,000, the first 300 primed once), the cursor and its key steps, the scroll targets the view
// animates to, the detail sheet's offer and the watch, remind and record actions. The view
// (EpgGridScreen.qml) lays the rows out and paints each with EpgRowItem.

#include "EpgGridRules.h"

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"
#include "data/sources/Completion.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::features::guide {

// How the grid opens the player when its host gave no play callback; the app installs the
// player's single entry here (the default only logs).
using GridOpenPlayer = std::function<void(QObject* context, playback::Playable playable)>;
extern const state::Provider<GridOpenPlayer> gridOpenPlayerProvider;

// One channel of the grid as the logo column shows it.
struct GridChannelRow {
    QString streamId;
    QString name;
    QString logo; // "" without a known logo
    bool plate{false};
    bool operator==(const GridChannelRow&) const = default;
    [[nodiscard]] const QString& key() const { return streamId; }
    // Roles: "streamId", "name", "logo" (strings), "plate" (bool: the logo sits on a light plate).
    static std::vector<state::RowRole<GridChannelRow>> roles();
};

// What one programme row draws.
struct RowBlock {
    int left{0};
    int width{0};
    QString title;
    AiringState airing{AiringState::Future};
    bool focused{false};
};
struct RowPaint {
    std::vector<RowBlock> blocks;
    bool noData{true};                // no programmes (also while they load)
    std::optional<int> cursorMarkerX; // the cursor row over a gap
    std::optional<int> nowX;
};

class EpgGridState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryIdChanged)
    Q_PROPERTY(QString initialChannelId READ initialChannelId WRITE setInitialChannelId NOTIFY initialChannelIdChanged)
    // 0 loading, 1 failed, 2 no channels, 3 showing channels.
    Q_PROPERTY(int status READ status NOTIFY listChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(QAbstractListModel* channels READ channels CONSTANT)
    Q_PROPERTY(int cursorRow READ cursorRow NOTIFY cursorChanged)
    // The cursor row has no programmes (yet): the view shows the "guide_unavailable" banner.
    Q_PROPERTY(bool guideUnavailable READ guideUnavailable NOTIFY cursorChanged)
    Q_PROPERTY(QStringList rulerLabels READ rulerLabels NOTIFY windowChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int gridWidth READ gridWidth CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(int logoColumnWidth READ logoColumnWidth CONSTANT)
    Q_PROPERTY(int rulerHeight READ rulerHeight CONSTANT)
    Q_PROPERTY(int slotWidth READ slotWidth CONSTANT)

public:
    enum Status { Loading = 0, Failed = 1, Empty = 2, Showing = 3 };
    Q_ENUM(Status)
    using PlayCallback = std::function<void(playback::Playable)>;
    using Primer = std::function<QCoro::Task<int>(state::Container&, QList<LiveChannel>)>;

    // QML: over the app's container.
    explicit EpgGridState(QObject* parent = nullptr);
    explicit EpgGridState(state::Container* container, QObject* parent = nullptr);
    ~EpgGridState() override;

    [[nodiscard]] QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString& id);
    [[nodiscard]] QString initialChannelId() const { return m_initialChannelId; }
    void setInitialChannelId(const QString& id);
    // A ready list instead of the category's channels (none: follow the category again).
    void setChannelList(std::optional<state::AsyncValue<QList<LiveChannel>>> list);
    // Every play request goes here; without one the grid opens the player itself.
    void setOnPlay(PlayCallback onPlay) { m_onPlay = std::move(onPlay); }
    // Tests and benchmarks replace the guide priming.
    void setPrimer(Primer primer) { m_primer = std::move(primer); }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] int count() const { return int(m_shown.size()); }
    [[nodiscard]] QAbstractListModel* channels() { return &m_rows; }
    [[nodiscard]] int cursorRow() const { return m_cursorRow; }
    [[nodiscard]] bool guideUnavailable() const { return m_cursorProgrammes.isEmpty(); }
    [[nodiscard]] QStringList rulerLabels() const;
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] static int gridWidth() { return kGridWidth; }
    [[nodiscard]] static int rowHeight() { return kRowHeight; }
    [[nodiscard]] static int logoColumnWidth() { return kLogoColumnWidth; }
    [[nodiscard]] static int rulerHeight() { return kRulerHeight; }
    [[nodiscard]] static int slotWidth() { return kSlotWidth; }

    [[nodiscard]] const QDateTime& windowStart() const { return m_start; }
    [[nodiscard]] const QDateTime& windowEnd() const { return m_end; }
    [[nodiscard]] const QDateTime& cursorTime() const { return m_cursorTime; }
    [[nodiscard]] const QList<LiveChannel>& shown() const { return m_shown; }
    // The row's programmes (empty while they load); reading starts the load.
    [[nodiscard]] QList<EpgProgramme> programmesOf(int row);
    [[nodiscard]] RowPaint rowPaint(int row);

    // Arrow keys, OK and the rest: true when the grid used the key.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void select();
    // A click at x (grid pixels) in a row: the programme there opens its sheet; the cursor stays.
    Q_INVOKABLE void clickAt(int row, qreal x);
    // The detail sheet's buttons: "watch", "record", "remind"; each closes the sheet first.
    Q_INVOKABLE void sheetAction(const QString& action);
    // The sheet is gone (by an action or otherwise): the grid takes the focus back.
    Q_INVOKABLE void sheetClosed();
    // The answer of the record confirmation.
    Q_INVOKABLE void answerConfirm(bool yes);
    // Where the view's scroll areas stand, for the scroll margins.
    Q_INVOKABLE void setTimeView(qreal offset, qreal viewport);
    Q_INVOKABLE void setRowsView(qreal offset, qreal viewport);
    // The minute tick (also run by the 60 s timer).
    Q_INVOKABLE void tick();

    // The operations behind the keys and the sheet; public for tests.
    void moveTime(int direction);
    bool moveRow(int direction);
    QCoro::Task<> watch(LiveChannel channel, std::optional<EpgProgramme> programme);
    QCoro::Task<> remind(LiveChannel channel, EpgProgramme programme);
    QCoro::Task<> record(LiveChannel channel, EpgProgramme programme);
    void openDetails(const LiveChannel& channel, const EpgProgramme& programme);

Q_SIGNALS:
    void categoryIdChanged();
    void initialChannelIdChanged();
    void listChanged();
    void cursorChanged();
    void windowChanged();
    // One row's drawing changed; every row when `row` is -1.
    void rowChanged(int row);
    void messageChanged();
    // The view moves there (animated over 160 ms, or at once for the first placement).
    void scrollTimeRequested(qreal x);
    void scrollRowsRequested(qreal y, bool animated);
    // The detail sheet: channelName, title, times, onAir, description, watch, record, remind.
    void detailsRequested(const QVariantMap& sheet);
    void closeDetailsRequested();
    void confirmRecordRequested(const QString& channelName, const QString& programmeTitle);
    void focusRequested();

private:
    void followList();
    void applyList();
    void firstPlacement();
    void refreshCursorProgrammes();
    void refreshLogos();
    void primeLogosAround(int row);
    void scrollToCursor();
    void scrollToRow(int row);
    void showMessage(const QString& text, qint64 ms);
    void watchSchedule(const LiveChannel& channel);
    void scheduleTick();
    QCoro::Task<> primeOnce(QList<LiveChannel> channels);
    [[nodiscard]] QDateTime now() const;

    state::Container& m_container;
    QString m_categoryId;
    QString m_initialChannelId;
    std::optional<state::AsyncValue<QList<LiveChannel>>> m_given;
    QMetaObject::Connection m_listConnection;
    PlayCallback m_onPlay;
    Primer m_primer;

    int m_status{Loading};
    QList<LiveChannel> m_shown;
    state::RowListModel<GridChannelRow> m_rows;
    QHash<QString, QList<int>> m_rowsOfStream; // by channel identity (playlist and stream)
    QSet<QString> m_watchedSchedules;
    int m_cursorRow{0};
    QList<EpgProgramme> m_cursorProgrammes;
    QDateTime m_start;
    QDateTime m_end;
    QDateTime m_cursorTime;
    bool m_placed{false};
    bool m_primed{false};
    std::pair<int, int> m_logoRange{-1, -1};

    qreal m_timeOffset{0};
    qreal m_timeViewport{0};
    qreal m_rowsOffset{0};
    qreal m_rowsViewport{0};
    std::optional<int> m_pendingStartRow;

    std::optional<std::pair<LiveChannel, EpgProgramme>> m_sheet;
    std::optional<Completion<bool>> m_confirm;
    QSet<QString> m_booking; // programmes whose booking is on its way
    QString m_message;
    quint64 m_messageTimer{0};
    quint64 m_tickTimer{0};
};

} // namespace tarvo::features::guide
