#pragma once

#include "core/utils/QueuedOnce.h"
// What a live card of the hub or of a group page shows of its channel's guide: the programme on
// now, its times and the time left, its progress, and which logo the tile draws. The card asks
// the hub's guide for its channel once it is shown, when its channel changes, when its page is
// uncovered and on every 30-second tick while its page is in front; it redraws only when its own
// guide entry is replaced, on a tick and when logos resolve.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace tarvo::state {
class Container;
}
namespace tarvo::ui {
class RootNavigator;
}

namespace tarvo::features::favourites {

// The time left: "45m" under an hour (at least "1m"), "1h" on the hour, else "2h 29m".
[[nodiscard]] QString hubTimeLeft(std::optional<qint64> seconds);

// The card's lines for its entry at `nowMs`: no entry yet → an empty programme line; no programme
// on now (or a filler title) → "No guide data" without a time line or progress; else the title,
// "20:00 – 21:00  ·  35m left" and the fraction elapsed.
struct HubLiveLines {
    QString programme;
    QString time;
    double progress{-1}; // -1: no bar
    bool operator==(const HubLiveLines&) const = default;
};
[[nodiscard]] HubLiveLines hubLiveLines(const QList<EpgProgramme>* entry, qint64 nowMs);

// Which logo the tile draws: with logos off only the initials; with a resolved logo that one
// (on a light plate when the service says so); else the channel's own.
struct HubLogoChoice {
    QString own;
    QString resolved;
    bool lightPlate{false};
    bool operator==(const HubLogoChoice&) const = default;
};
[[nodiscard]] HubLogoChoice hubLogoChoice(bool showLogos, const QString& name, const QString& ownLogo);

class HubLiveCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The channel, from the card's row.
    Q_PROPERTY(QString playlistId MEMBER m_playlistId WRITE setPlaylistId NOTIFY channelChanged)
    Q_PROPERTY(QString streamId MEMBER m_streamId WRITE setStreamId NOTIFY channelChanged)
    Q_PROPERTY(QString name MEMBER m_name WRITE setName NOTIFY channelChanged)
    Q_PROPERTY(QString icon MEMBER m_icon WRITE setIcon NOTIFY channelChanged)
    Q_PROPERTY(QString guideId MEMBER m_guideId WRITE setGuideId NOTIFY channelChanged)
    // The card item: its page's place among the routes decides whether it ticks.
    Q_PROPERTY(QQuickItem* card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString programmeLine READ programmeLine NOTIFY linesChanged)
    Q_PROPERTY(QString timeLine READ timeLine NOTIFY linesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY linesChanged)
    Q_PROPERTY(QString ownLogo READ ownLogo NOTIFY logoChanged)
    Q_PROPERTY(QString resolvedLogo READ resolvedLogo NOTIFY logoChanged)
    Q_PROPERTY(bool lightPlate READ lightPlate NOTIFY logoChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
public:
    explicit HubLiveCardState(QObject* parent = nullptr);
    HubLiveCardState(state::Container* container, QObject* parent);
    ~HubLiveCardState() override;

    void setPlaylistId(const QString& v);
    void setStreamId(const QString& v);
    void setName(const QString& v);
    void setIcon(const QString& v);
    void setGuideId(const QString& v);
    [[nodiscard]] QQuickItem* card() const { return m_card; }
    void setCard(QQuickItem* card);
    // Ticking without a card (tests, and a card outside any navigator).
    void setActive(bool active);

    [[nodiscard]] QString programmeLine() const { return m_lines.programme; }
    [[nodiscard]] QString timeLine() const { return m_lines.time; }
    [[nodiscard]] double progress() const { return m_lines.progress; }
    [[nodiscard]] QString ownLogo() const { return m_logo.own; }
    [[nodiscard]] QString resolvedLogo() const { return m_logo.resolved; }
    [[nodiscard]] bool lightPlate() const { return m_logo.lightPlate; }
    [[nodiscard]] bool ticking() const { return m_active; }
    [[nodiscard]] QString key() const;
    [[nodiscard]] LiveChannel channel() const;

Q_SIGNALS:
    void channelChanged();
    void cardChanged();
    void linesChanged();
    void logoChanged();
    void tickingChanged();

private:
    void channelEdited();
    void askSoon();
    void ask();
    void onTable();
    void onTick();
    void redraw();
    void redrawLogo();
    void watchNavigator();
    void updateActive();

    QPointer<state::Container> m_container;
    QPointer<QQuickItem> m_card;
    QPointer<ui::RootNavigator> m_navigator;
    QString m_playlistId, m_streamId, m_name, m_icon, m_guideId;
    QString m_askedKey;
    HubLiveLines m_lines;
    HubLogoChoice m_logo;
    std::uint64_t m_serial{0};
    bool m_hasEntry{false};
    bool m_active{true};
    bool m_listening{false};
    QueuedOnce m_askLater{this, [this] { ask(); }};
};

} // namespace tarvo::features::favourites
