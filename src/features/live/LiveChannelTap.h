#pragma once

// The road from a channel row to a picture: a first tap previews the channel, a tap on the
// previewed row opens it full screen with its neighbours as the zap list, and a channel that is
// recorded on this PC is watched through its recording relay instead of a second connection.
// Every step after an await gives up when the tab is gone or a newer selection started.

#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"
#include "state/playback/ContentActions.h"
#include "state/recordings/Recorder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// The preview player of the live tab, as the tap and record flows drive it. It plays the address
// it was given until it is cleared; clearing lets its engine go before another opens.
class LivePreviewControl {
public:
    virtual ~LivePreviewControl() = default;
    virtual void showChannel(const LiveChannel& channel, const QString& url) = 0;
    virtual void clearPreview() = 0;
};

// What the flows need of the tab itself.
class LiveTabHost {
public:
    virtual ~LiveTabHost() = default;
    [[nodiscard]] virtual bool tabAlive() const = 0;
    // The rail label of the current selection: the zap list's source.
    [[nodiscard]] virtual QString zapSourceLabel() const = 0;
    // The rail selection's id (none for all channels).
    [[nodiscard]] virtual std::optional<QString> railSelection() const { return std::nullopt; }
    virtual void showSnack(const QString& text) = 0;
    // True only when the user chose the action; any other close is false.
    virtual QCoro::Task<bool> confirmAction(QString title, QString body, QString actionLabel) = 0;
    // A player route is about to be pushed over the tab.
    virtual void noteLeavingForPlayer() {}
    // The selection changed (highlight, channel or address).
    virtual void selectionChanged() {}
};

// Turns a channel into a play request; `buildLivePlayable` in the app, a fake in tests.
using LivePlayableBuilder = std::function<QCoro::Task<std::optional<playback::Playable>>(
    LiveChannel channel, std::shared_ptr<state::LiveLoginCache> logins)>;
[[nodiscard]] LivePlayableBuilder defaultLivePlayableBuilder(state::Container& container);
// The request for `channel`, or none when it cannot be built or building failed (logged as `where`).
QCoro::Task<std::optional<playback::Playable>> buildOrNone(LivePlayableBuilder build, LiveChannel channel,
                                                           std::shared_ptr<state::LiveLoginCache> logins,
                                                           QString where);

// The part of a list handed to the player as its zap list: the whole list up to 400 channels,
// else at most 150 channels each side of the chosen one. `end` is exclusive.
struct LiveZapWindow {
    qsizetype first{0};
    qsizetype end{0};
    static constexpr qsizetype kWholeListMax = 400;
    static constexpr qsizetype kEachSide = 150;
    [[nodiscard]] static LiveZapWindow around(qsizetype size, qsizetype index);
};

// Builds the window's play requests (skipping channels that cannot be built) and opens the
// player on the chosen one with the rest as its zap list. Completes when the player closed, or
// at once when nothing opened ("unable_to_play" is shown when the chosen channel has no request).
QCoro::Task<> playLiveList(QObject* context, state::Container& container, QList<LiveChannel> list, qsizetype index,
                           QString sourceLabel, LivePlayableBuilder build, std::function<void(QString)> snack);

class LiveChannelTap : public QObject {
    Q_OBJECT
public:
    LiveChannelTap(state::Container* container, LiveTabHost& host, QObject* parent = nullptr);

    void setPreview(LivePreviewControl* preview) { m_preview = preview; }
    void setBuilder(LivePlayableBuilder build) { m_build = std::move(build); }
    [[nodiscard]] const LivePlayableBuilder& builder() const { return m_build; }

    // A row of the shown list was tapped: an unresolved share opens as a share, a row of the
    // catch-up list opens the channel's catch-up page, a channel recorded here opens its relay;
    // otherwise, past the line ledger, the row is previewed or, when it already is, goes full screen.
    QCoro::Task<> onTapChannel(LiveChannel channel, QList<LiveChannel> list, qsizetype index);
    // `automatic` for selections the tab makes by itself (landings, retries).
    QCoro::Task<> selectForPreview(LiveChannel channel, bool automatic = false);
    QCoro::Task<> goFullscreen(QList<LiveChannel> list, qsizetype index);
    // Opens a channel that is being recorded full screen through its relay.
    QCoro::Task<> goFullscreenRelay(LiveChannel channel, state::ActiveRecording recording);
    // Highlights a row without playing it (a landing that may preview it later).
    void highlight(const LiveChannel& channel);
    // Stops the preview at once; a selection in flight gives up.
    void stopPreview();

    // The channel the player ended on when it is another than `channel` (searched in `list`).
    [[nodiscard]] std::optional<LiveChannel> zappedAwayTo(const LiveChannel& channel,
                                                          const QList<LiveChannel>& list) const;

    [[nodiscard]] const std::optional<QString>& highlightedId() const { return m_highlightedId; }
    [[nodiscard]] const std::optional<LiveChannel>& previewChannel() const { return m_previewChannel; }
    [[nodiscard]] const std::optional<QString>& previewUrl() const { return m_previewUrl; }
    [[nodiscard]] const std::optional<QString>& refusedId() const { return m_refusedId; }
    void clearRefused() { m_refusedId.reset(); }

private:
    [[nodiscard]] bool alive() const { return m_host.tabAlive(); }
    void setPreviewUrl(std::optional<QString> url);

    state::Container* m_container;
    LiveTabHost& m_host;
    LivePreviewControl* m_preview{nullptr};
    LivePlayableBuilder m_build;
    std::optional<QString> m_highlightedId;
    std::optional<LiveChannel> m_previewChannel;
    std::optional<QString> m_previewUrl;
    std::optional<QString> m_refusedId;
    int m_previewSeq{0};
};

} // namespace tarvo::ui
