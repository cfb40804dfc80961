#pragma once

// The page of a shared channel found in the user's own playlist: the channel, what was on when
// it was shared, who shared it, and the two actions: watch it now or make it a favourite. It
// never starts playback by itself.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"
#include "state/shares/SharedItems.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::friends {

// The programme line's texts at `now`: the clock span and its status, whether it has ended, the
// progress (negative when there is no bar).
struct ProgrammeLine {
    QString title;
    QString times;
    bool ended{false};
    double progress{-1};
};
[[nodiscard]] ProgrammeLine programmeLineOf(const state::SharedProgramme& programme, const QDateTime& now);

class SharedChannelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    Q_PROPERTY(QString channelName READ channelName CONSTANT)
    Q_PROPERTY(QString logo READ logo CONSTANT)
    Q_PROPERTY(QString senderName READ senderName CONSTANT)
    Q_PROPERTY(bool hasProgramme READ hasProgramme CONSTANT)
    Q_PROPERTY(QString programmeTitle READ programmeTitle NOTIFY changed)
    Q_PROPERTY(QString programmeTimes READ programmeTimes NOTIFY changed)
    Q_PROPERTY(bool programmeEnded READ programmeEnded NOTIFY changed)
    Q_PROPERTY(double programmeProgress READ programmeProgress NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)

public:
    SharedChannelState(state::Container* container, LiveChannel channel, std::optional<QString> senderName,
                       std::optional<state::SharedProgramme> programme, QObject* parent = nullptr);
    ~SharedChannelState() override;

    [[nodiscard]] QString channelName() const { return m_channel.name(); }
    [[nodiscard]] QString logo() const { return m_channel.icon().value_or(QString()); }
    [[nodiscard]] QString senderName() const { return m_sender.value_or(QString()); }
    [[nodiscard]] bool hasProgramme() const { return m_programme.has_value(); }
    [[nodiscard]] QString programmeTitle() const { return m_line.title; }
    [[nodiscard]] QString programmeTimes() const { return m_line.times; }
    [[nodiscard]] bool programmeEnded() const { return m_line.ended; }
    [[nodiscard]] double programmeProgress() const { return m_line.progress; }
    [[nodiscard]] bool favourite() const;
    [[nodiscard]] const LiveChannel& channel() const { return m_channel; }

    Q_INVOKABLE void watch();
    Q_INVOKABLE void toggleFavourite();
    QCoro::Task<> watchTask();
    QCoro::Task<> toggleFavouriteTask();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] std::optional<QString> playlistId() const;
    void tick();

    QPointer<state::Container> m_container;
    LiveChannel m_channel;
    std::optional<QString> m_sender;
    std::optional<state::SharedProgramme> m_programme;
    ProgrammeLine m_line;
    quint64 m_tick{0};
};

} // namespace tarvo::features::friends
