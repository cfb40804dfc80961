#pragma once

// The settings root's clear-history flow: the user picks live channels, films and series, or
// both; the current profile's rows of those kinds go, and every removed item, with what the other
// devices have watched of the same kinds, is reported to the account so that the other rooms drop
// it too. Favourites, the watch list and groups stay. A second press while a run is under way is
// ignored.

#include "SettingsQuestion.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::features::settings {

class ClearHistoryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    // How long the other devices' history may take to come before the flow goes on without it.
    static constexpr qint64 kRemoteWaitMs = 2'000;

    explicit ClearHistoryState(QObject* parent = nullptr);
    explicit ClearHistoryState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool running() const { return m_running; }
    void setAsk(AskFn ask) { m_ask = std::move(ask); }

    // The entry's action; nothing while a run is under way.
    Q_INVOKABLE void start();
    QCoro::Task<> run();

Q_SIGNALS:
    void runningChanged();
    void message(const QString& text);
    // A run ended, whatever came of it (tests wait on it).
    void flowDone();

private:
    QCoro::Task<> runChosen(QString choice);
    void setRunning(bool on);

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};
    bool m_running{false};
};

} // namespace tarvo::features::settings
