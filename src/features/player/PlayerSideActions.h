#pragma once

// The player's side actions: the channel list sheet (jump to another channel of the zap list),
// Multi-View (the player stops its engine, hands the screen to the Multi-View page with the
// channels it was opened with and opens its channel again when the page closes), casting (the
// cast sheet opens, and the screen either shows the casting card while a receiver plays or goes
// back to local playback where it was; a film stops when the sheet opens, a live channel only
// once a receiver is chosen) and sharing the playing channel.
//
// While the engine is stopped for casting or a receiver plays (`castHold`) and while Multi-View
// is open (`multiViewOpen`), the screen's opens, reconnects, stall checks and error handling stand
// still.

#include "data/playback/Playable.h"
#include "data/sources/Completion.h"
#include "features/player/CastSheetState.h"

#include "core/utils/Clock.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::state {
struct ShareableContent;
}

namespace tarvo::features::player {

class PlayerScreenState;

// The channel list sheet's state: the zap list's rows, the current row, and where the list starts
// scrolled. It lives exactly as long as the sheet.
class ChannelPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the player's side actions")
    // Each row: {title, subtitle ("" when none), current}.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex CONSTANT)
    Q_PROPERTY(int initialOffset READ initialOffset CONSTANT)

public:
    static constexpr int kRowHeight = 60;
    static constexpr int kOffsetLead = 100;
    // The list opens scrolled so that the current row sits a little below the top.
    [[nodiscard]] static int initialOffsetFor(qsizetype index);

    ChannelPickerState(const QList<playback::Playable>& channels, qsizetype current, QObject* parent = nullptr);

    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] int initialOffset() const { return initialOffsetFor(m_current); }

    // A row was selected; the sheet closes with it.
    Q_INVOKABLE void choose(int index);
    // The sheet closed without a choice (Back, a tap outside).
    Q_INVOKABLE void dismiss();

    // The chosen row, or none; resolved once.
    [[nodiscard]] Completion<std::optional<int>>& result() { return m_result; }

private:
    QVariantList m_rows;
    int m_current{0};
    Completion<std::optional<int>> m_result;
};

class PlayerSideActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player screen")
    // The channel list sheet while it is open, else null.
    Q_PROPERTY(tarvo::features::player::ChannelPickerState* picker READ picker NOTIFY pickerChanged)
    // The cast sheet is open, for the item in `castRequest`
    // ({isLive, url, contentId, startMs, title, subtitle}).
    Q_PROPERTY(bool castSheetOpen READ castSheetOpen NOTIFY castChanged)
    Q_PROPERTY(QVariantMap castRequest READ castRequest NOTIFY castChanged)
    // A receiver plays the item: the screen shows only the casting card.
    Q_PROPERTY(bool casting READ casting NOTIFY castChanged)
    // The casting card's texts.
    Q_PROPERTY(QString castingHeadline READ castingHeadline NOTIFY castChanged)
    Q_PROPERTY(QString castingTitle READ castingTitle NOTIFY castChanged)
    Q_PROPERTY(QString castingSubtitle READ castingSubtitle NOTIFY castChanged)

public:
    static constexpr qint64 kCastPresenceMs = 30'000;

    explicit PlayerSideActions(PlayerScreenState& screen);
    ~PlayerSideActions() override;

    [[nodiscard]] ChannelPickerState* picker() const { return m_picker.get(); }
    [[nodiscard]] bool castSheetOpen() const { return m_castSheet.has_value(); }
    [[nodiscard]] QVariantMap castRequest() const { return m_castRequest; }
    [[nodiscard]] bool casting() const { return m_casting; }
    [[nodiscard]] bool castHold() const { return m_castHold; }
    [[nodiscard]] bool multiViewOpen() const { return m_multiViewOpen; }
    // Opens, reconnects, stall checks and error handling of the screen stand still.
    [[nodiscard]] bool holdsPlayback() const { return m_castHold || m_multiViewOpen; }
    [[nodiscard]] QString castingHeadline() const;
    [[nodiscard]] QString castingTitle() const;
    [[nodiscard]] QString castingSubtitle() const;

    QCoro::Task<> openChannelPicker();
    QCoro::Task<> onMultiView();
    QCoro::Task<> onCast();
    void setCasting(bool on);
    // The screen moved to another item (a zap, the next episode) while a receiver plays: the
    // receiver switches to it.
    void castCurrent();
    QCoro::Task<> stopCastingAndExit();
    Q_INVOKABLE void stopCasting();
    // The programme strip's share action.
    Q_INVOKABLE void shareCurrentChannel();
    // The cast sheet closed, with a CastSheetState::Result.
    Q_INVOKABLE void castSheetClosed(int result);
    // The player's cast sheet came up: a live picture kept behind it stops before a receiver
    // loads the channel.
    Q_INVOKABLE void attachCastSheet(tarvo::features::player::CastSheetState* sheet);

    // What a shared channel carries.
    [[nodiscard]] static state::ShareableContent shareableChannel(const playback::Playable& playable);

Q_SIGNALS:
    void pickerChanged();
    void castChanged();

private:
    [[nodiscard]] bool shown() const;
    void restampWhileCasting();
    [[nodiscard]] QString connectedDeviceName() const;
    QCoro::Task<> disconnectCast();
    // Stops the engine for casting (`castHold`), once.
    QCoro::Task<> releaseLine();
    static QCoro::Task<> releaseLineOf(QPointer<PlayerSideActions> actions);

    PlayerScreenState& m_screen;
    // The zap list the screen was opened with (a guide source switch puts another in its place).
    std::optional<QList<playback::Playable>> m_openedChannels;
    std::unique_ptr<ChannelPickerState> m_picker;
    std::optional<Completion<int>> m_castSheet;
    QVariantMap m_castRequest;
    bool m_casting{false};
    bool m_castHold{false};
    bool m_multiViewOpen{false};
    Clock::TimerId m_castPresenceTimer{0};
};

} // namespace tarvo::features::player
