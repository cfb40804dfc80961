#pragma once

// The actions of the live tab's channel and category sheets, and hiding a channel on its own
// playlist's list when the tab shows channels of several playlists.

#include "data/models/LiveChannel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
struct FavouriteToggle;
struct FavouriteRef;
} // namespace tarvo::state

namespace tarvo::ui {

// Hides a channel in another playlist's list: that playlist's stored set (or, before it has one,
// the unscoped set) plus the channel, stamped for the sync. Nothing when either id is empty or
// the channel is already hidden there.
QCoro::Task<> hideOnOwnLine(state::Container& container, QString playlistId, QString streamId);
// Hides a channel on its own playlist: the active playlist's list, or hideOnOwnLine.
QCoro::Task<> hideChannelOnItsLine(state::Container& container, LiveChannel channel);

// A channel's favourite cell key and what toggling it stores (the adult flag also from its name).
[[nodiscard]] state::FavouriteRef channelFavouriteRef(const LiveChannel& channel);
[[nodiscard]] state::FavouriteToggle channelFavouriteToggle(const LiveChannel& channel);

// The pages the sheets open that other parts of the app build: "schedule", "add_to_group",
// "share", "channel_epg" and "live_categories"; `extra` carries what the page needs besides the
// channel ("nowTitle", "nowStart" for a share). The default opens the channel's guide; the
// schedule, group and share pages come with later subsystems, so until a route is set those
// rows answer with a notice instead.
using LiveSheetRoute =
    std::function<QCoro::Task<>(QString route, std::optional<LiveChannel> channel, QVariantMap extra)>;

class LiveChannelSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // One title per running record-now, every channel's, in the recorder's order.
    Q_PROPERTY(QStringList stopRows READ stopRows NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)
    Q_PROPERTY(bool favouriteEnabled READ favouriteEnabled NOTIFY changed)
    Q_PROPERTY(bool canSchedule READ canSchedule NOTIFY changed)
    Q_PROPERTY(bool canGroup READ canGroup NOTIFY changed)
public:
    explicit LiveChannelSheet(QObject* parent = nullptr);
    explicit LiveChannelSheet(state::Container* container, QObject* parent = nullptr);

    void setChannel(LiveChannel channel);
    void setRoute(LiveSheetRoute route) {
        m_route = std::move(route);
        m_routeSet = true;
    }
    [[nodiscard]] QString title() const { return m_channel ? m_channel->name() : QString(); }
    [[nodiscard]] QStringList stopRows() const;
    [[nodiscard]] bool favourite() const;
    [[nodiscard]] bool favouriteEnabled() const;
    [[nodiscard]] bool canSchedule() const;
    [[nodiscard]] bool canGroup() const { return favouriteEnabled(); }

    // The column's channel at a row, for the view.
    Q_INVOKABLE void openFor(QObject* column, int row);
    Q_INVOKABLE void stop(int index);
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void open(const QString& route);
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void changed();
    void closeRequested();
    // A short message for the view that opened the sheet to show.
    void notice(const QString& text);

private:
    [[nodiscard]] bool alive() const { return !m_container.isNull(); }
    void watch();
    QCoro::Task<> runStop(int index);
    QCoro::Task<> runToggle();
    QCoro::Task<> runRoute(QString route);

    QPointer<state::Container> m_container;
    std::optional<LiveChannel> m_channel;
    LiveSheetRoute m_route;
    bool m_routeSet{false};
    QList<QMetaObject::Connection> m_watches;
};

class LiveCategorySheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LiveCategorySheet(QObject* parent = nullptr);
    explicit LiveCategorySheet(state::Container* container, QObject* parent = nullptr);
    // Hides the category on the active playlist; the text the view shows for 2 s.
    Q_INVOKABLE QString hideCategory(const QString& categoryId, const QString& name);

private:
    QPointer<state::Container> m_container;
};

} // namespace tarvo::ui
