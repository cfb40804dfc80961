#pragma once

// The Live TV tab's screen state: its mode, the selection the middle pane lists, the channel
// chosen for preview, and the automatic landings after the tab opens. The views only lay it out.

#include "data/models/LiveChannel.h"
#include "data/models/LiveChannelKey.h"
#include "data/sources/Completion.h"
#include "features/live/LiveChannelTap.h"
#include "features/live/LiveRecordFlow.h"
#include "state/lists/RowListModel.h"
#include "state/lists/SharedRowListModel.h"
#include "widgets/video/LivePreviewPlayer.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

class RootNavigator;

// One entry of the stand-in lists (categories, channels): id, label, current.
struct LiveListRow {
    QString id;
    QString label;
    bool current{false};
    bool operator==(const LiveListRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "rowId", "label" (strings), "current" (bool).
    static std::vector<state::RowRole<LiveListRow>> roles();
};

// One playlist of the header's picker: id, name, type ("xtream" or "m3u"), the active one.
struct LivePlaylistRow {
    QString id;
    QString name;
    QString type;
    bool current{false};
    bool operator==(const LivePlaylistRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "playlistId", "name", "type" (strings), "current" (bool).
    static std::vector<state::RowRole<LivePlaylistRow>> roles();
};

// The device facts the tab changes its behaviour for; a desktop PC is neither.
struct LiveDevice {
    bool tv{false};
    bool lowMemory{false};
};

class LiveScreenState;

// What the tab leaves in the shell's Back slot; a named type so the tab knows its own handler.
struct LiveBackHandler {
    QPointer<LiveScreenState> screen;
    bool operator()() const;
};

class LiveScreenState : public QObject, private LiveTabHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY changed)
    Q_PROPERTY(QString railLabel READ railLabel NOTIFY changed)
    Q_PROPERTY(QString highlightedId READ highlightedIdText NOTIFY changed)
    Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
    Q_PROPERTY(bool previewing READ previewing NOTIFY changed)
    // The inline player of the previewed channel while the tab is active, else null.
    Q_PROPERTY(tarvo::ui::LivePreviewPlayer* preview READ preview NOTIFY changed)
    // What the tab shows instead of its modes: "" (the modes), "expired" or "no_repository".
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    Q_PROPERTY(int unseenShared READ unseenShared NOTIFY changed)
    Q_PROPERTY(bool tvDevice READ tvDevice CONSTANT)
    // The narrow shared-with-me body shows the sent side (off a TV device).
    Q_PROPERTY(bool sharedSentView READ sharedSentView NOTIFY changed)
    // Header: the active playlist's name ("" when none) and how many playlists there are.
    Q_PROPERTY(QString activePlaylistId READ activePlaylistId NOTIFY changed)
    Q_PROPERTY(QString activePlaylistName READ activePlaylistName NOTIFY changed)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY changed)
    Q_PROPERTY(QString playlistCountText READ playlistCountText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* categories READ categoryModel CONSTANT)
    Q_PROPERTY(QAbstractListModel* channels READ channelModel CONSTANT)
    Q_PROPERTY(QAbstractListModel* playlists READ playlistModel CONSTANT)
    // Set by the view: the space the body has is at least 600 px wide.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY changed)
public:
    // In the order of their chip focus nodes.
    enum Mode { AllChannels, RecentlyWatched, Favourites, Recordings, Reminders, Guide, SharedWithMe, SharedByMe };
    Q_ENUM(Mode)

    explicit LiveScreenState(QObject* parent = nullptr);
    LiveScreenState(state::Container* container, LiveDevice device, QObject* parent = nullptr);
    ~LiveScreenState() override;

    [[nodiscard]] static QString modeName(Mode mode);

    [[nodiscard]] int mode() const { return m_mode; }
    [[nodiscard]] std::optional<Mode> previousMode() const { return m_previousMode; }
    [[nodiscard]] const std::optional<QString>& selectedId() const { return m_selectedId; }
    [[nodiscard]] QString selectedIdText() const { return m_selectedId.value_or(QString()); }
    [[nodiscard]] const QString& selectedLabel() const { return m_selectedLabel; }
    [[nodiscard]] QString railLabel() const;
    [[nodiscard]] const std::optional<QString>& highlightedId() const { return m_highlightedId; }
    [[nodiscard]] QString highlightedIdText() const { return m_highlightedId.value_or(QString()); }
    [[nodiscard]] const std::optional<LiveChannel>& previewChannel() const { return m_previewChannel; }
    [[nodiscard]] QString previewName() const { return m_previewChannel ? m_previewChannel->name() : QString(); }
    [[nodiscard]] const std::optional<QString>& previewUrl() const { return m_previewUrl; }
    // The channel whose row has focus in the channel column (the preview pane describes it).
    [[nodiscard]] const std::optional<LiveChannel>& browsedChannel() const { return m_browsedChannel; }
    void setBrowsedChannel(std::optional<LiveChannel> channel);
    [[nodiscard]] bool previewing() const { return m_previewUrl.has_value(); }
    [[nodiscard]] LivePreviewPlayer* preview() const { return m_preview.get(); }
    [[nodiscard]] bool userNavigated() const { return m_userNavigated; }
    [[nodiscard]] bool recentLanded() const { return m_recentLanded; }
    [[nodiscard]] bool returningFromRoute() const { return m_returningFromRoute; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool canRecord() const;
    [[nodiscard]] int unseenShared() const;
    [[nodiscard]] bool tvDevice() const { return m_device.tv; }
    [[nodiscard]] bool sharedSentView() const { return m_sharedSentView; }
    [[nodiscard]] QString activePlaylistId() const;
    [[nodiscard]] QString activePlaylistName() const;
    [[nodiscard]] int playlistCount() const;
    [[nodiscard]] QString playlistCountText() const;
    [[nodiscard]] QAbstractListModel* categoryModel() { return &m_categories; }
    [[nodiscard]] QAbstractListModel* channelModel() { return &m_channels; }
    [[nodiscard]] QAbstractListModel* playlistModel() { return &m_playlists; }
    [[nodiscard]] bool wide() const { return m_wide; }
    void setWide(bool wide);

    // A header button, the rail's guide entry or a shared-direction toggle asks for a mode.
    Q_INVOKABLE void selectMode(int mode);
    // A category, pinned category, group or fixed list is chosen ("" for all channels).
    Q_INVOKABLE void selectCategory(const QString& id, const QString& label);
    // A channel of the middle pane is chosen for preview by the user.
    Q_INVOKABLE void previewChannelAt(int row);
    // A row of the channel column is chosen: `list` is the column's list as shown.
    void tapChannel(const QList<LiveChannel>& list, int row);
    // The preview pane's full-screen and record actions, for the previewed channel.
    Q_INVOKABLE void openPreviewFullScreen();
    Q_INVOKABLE void recordPreviewed();
    // The same for the channel the pane shows: full screen with the listed channels around it
    // (just this one when it is not listed).
    void openFullScreenFor(const LiveChannel& channel);
    void recordChannel(const LiveChannel& channel);
    // The list the preview pane belongs to: the selection, except in the narrow body of a shared
    // mode, which lists its own shared list under the direction toggle.
    [[nodiscard]] std::optional<QString> paneSelection() const;
    // The channels of that list as the channel beside the pane lists them.
    [[nodiscard]] const QList<LiveChannel>& shownChannels() const { return m_shownChannels; }
    // That list is a shared one and loaded empty: the pane shows the list's empty state, not a
    // channel previewed from another list, and the preview player goes with the picture
    // (the preview address stays, so the next list that shows the channel plays it again).
    [[nodiscard]] bool emptySharedList() const;
    // The view's answer to `confirmRequested`: true only when the user chose the action.
    Q_INVOKABLE void answerConfirm(bool yes);
    // The preview player the tap flow drives (none until one is attached).
    void setPreviewControl(LivePreviewControl* preview) { m_tap.setPreview(preview); }
    [[nodiscard]] LiveChannelTap& channelTap() { return m_tap; }
    [[nodiscard]] LiveRecordFlow& recordFlow() { return m_record; }
    // Back from the scaffold: true when the tab used it to step back from a mode.
    Q_INVOKABLE bool handleShellBack();
    // Header keys on a TV device: Up on a header control hands focus to the navigation bar,
    // Down from a mode button goes to the preview's action. True when handled.
    Q_INVOKABLE bool chipKey(int position, bool up, bool repeat, bool previewActionAttached);
    // The playlist picker closed with a playlist id, "__add_playlist__", "__add_epg__" or "".
    // The view pushes the pages; this does the rest. Returns the page to push ("" for none).
    Q_INVOKABLE QString pickerResult(const QString& result);
    // The picker's entry asked for a page this program does not have yet (the view holds none):
    // the tab says what that page will do instead of closing silently.
    Q_INVOKABLE void pageNotThere(const QString& page);
    // A page pushed from the picker closed; after adding a playlist the tab shows all channels.
    Q_INVOKABLE void pickerPageClosed(const QString& result);
    // The side chosen on the narrow shared lists' toggle: the shared-with-me mode on that side;
    // the previous mode and the user's navigation stay as they were.
    Q_INVOKABLE void chooseSharedSide(bool sent);
    // What a control whose page is not built yet says when chosen (`labelKey` is its label).
    Q_INVOKABLE [[nodiscard]] QString laterNotice(const QString& labelKey) const;
    // The page of the channel groups (their names, new, rename, delete).
    Q_INVOKABLE void editGroups();
    // Where the picker card goes for a switcher at `anchor` in a window of `screen`.
    Q_INVOKABLE [[nodiscard]] QRectF pickerGeometry(QRectF anchor, QSizeF screen, qreal topInset) const;

    // Pages pushed over the tab on this navigator count as a route (the app's root by default).
    void setNavigator(RootNavigator* navigator);

Q_SIGNALS:
    void changed();
    // The browsed channel changed (nothing else is rebuilt for it).
    void browsedChanged();
    // The view moves focus: to a mode's chip (position), the rail's selection, the first channel.
    void focusChipRequested(int position);
    // The view shows a floating message.
    void snackRequested(const QString& text);
    // The view asks the question and answers with `answerConfirm`.
    void confirmRequested(const QString& title, const QString& body, const QString& actionLabel);

private:
    // What the tap and record flows ask of the tab.
    [[nodiscard]] bool tabAlive() const override { return alive(); }
    [[nodiscard]] QString zapSourceLabel() const override { return railLabel(); }
    [[nodiscard]] std::optional<QString> railSelection() const override { return m_selectedId; }
    void showSnack(const QString& text) override { Q_EMIT snackRequested(text); }
    QCoro::Task<bool> confirmAction(QString title, QString body, QString actionLabel) override;
    void noteLeavingForPlayer() override { m_returningFromRoute = true; }
    void selectionChanged() override;
    void onRecordingsChanged();
    // Another part of the app asks the tab to preview a channel (by stream id).
    void onChannelRequest();
    QCoro::Task<> landOnRequestedChannel(QString streamId);

    [[nodiscard]] bool alive() const;
    void afterFrame(std::function<void()> fn);
    void watchCells();
    void rebuild();
    void refreshLists();
    // The selection's channel list changed: the stand-in rows and the preview pane follow it.
    void onSelectionListChanged();
    void checkRecentLanding();
    void checkLowMemoryLanding();
    void onGroupsChanged();
    void onActiveChanged();
    void onStopPreviewPulse();
    // Makes, restarts or removes the preview player to match the previewed channel and the tab.
    void syncPreview();
    void onRestorePreviewPulse();
    void onDepthChanged();
    void setMode(Mode mode);
    QCoro::Task<> startUp();
    QCoro::Task<> landOnRecent(LiveChannel first);
    QCoro::Task<> openGuideChip();
    QCoro::Task<> showNewShares();
    QCoro::Task<> selectForPreview(LiveChannel channel, bool automatic);
    QCoro::Task<> activatePlaylist(QString id);

    QPointer<state::Container> m_container;
    LiveDevice m_device;
    Mode m_mode{AllChannels};
    std::optional<Mode> m_previousMode;
    std::optional<QString> m_selectedId;
    QString m_selectedLabel{QStringLiteral("All")};
    std::optional<QString> m_highlightedId;
    std::optional<LiveChannel> m_previewChannel;
    std::optional<QString> m_previewUrl;
    std::optional<LiveChannel> m_browsedChannel;
    std::unique_ptr<LivePreviewPlayer> m_preview;
    bool m_returningFromRoute{false};
    bool m_recentLanded{false};
    bool m_recordingsRestored{false};
    bool m_userNavigated{false};
    bool m_newSharesOpen{false};
    // The selection the reminders list replaced in the wide layout.
    std::optional<std::pair<std::optional<QString>, QString>> m_beforeReminders;
    // All channels was entered by choosing a category in another mode (Back returns there).
    bool m_categoryLeftMode{false};
    bool m_wide{true};
    bool m_sharedSentView{false};
    bool m_lastActive{false};
    int m_lastStopPulse{0};
    int m_lastRestorePulse{0};
    QPointer<RootNavigator> m_navigator;
    int m_baseDepth{0};
    QList<LiveChannel> m_shownChannels;
    bool m_shownLoaded{false};
    state::RowListModel<LiveListRow> m_categories;
    // The shown channels themselves. Roles: "rowId" (the identity), "label" (the name) (strings),
    // "current" (bool, the highlighted channel).
    [[nodiscard]] std::vector<state::SharedRowListModel<LiveChannel>::Role> channelRoles();
    state::SharedRowListModel<LiveChannel> m_channels{channelRoles(), liveChannelKey};
    state::RowListModel<LivePlaylistRow> m_playlists;
    LiveChannelTap m_tap;
    LiveRecordFlow m_record;
    std::optional<Completion<bool>> m_confirm;
    QList<state::ActiveRecording> m_lastRecordings;
};

} // namespace tarvo::ui
