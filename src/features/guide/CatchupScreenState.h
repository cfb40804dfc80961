#pragma once

// The catch-up page of one live channel: its archived programmes in runs of days (today,
// yesterday, then older days such as "Friday 5 Dec"), and playing one of them from the
// provider's archive. The page shows "unable_to_play" when no play request can be built.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <vector>

namespace tarvo::features::guide {

// "today", "yesterday" (translated), else the fixed English weekday, day and short month. The
// day count is the span from the local midnight of the start's date to that of today's date in
// whole days, truncated, so across a change to summer time it comes out one lower.
[[nodiscard]] QString catchupDayLabel(const QDateTime& start, const QDateTime& now);

struct CatchupDay {
    QString label;
    QList<EpgProgramme> programmes;
};

// Runs of equal day labels in the given order, each programme under the day it starts on.
[[nodiscard]] std::vector<CatchupDay> catchupDays(const QList<EpgProgramme>& programmes, const QDateTime& now);

class CatchupScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading" (nothing loaded yet), "failed", "empty" or "ready"; a reload keeps the last list.
    Q_PROPERTY(QString phase READ phase NOTIFY daysChanged)
    // [{label, rows: [{title, slot}]}], newest first.
    Q_PROPERTY(QVariantList days READ dayList NOTIFY daysChanged)
    Q_PROPERTY(QString channelName READ channelName CONSTANT)

public:
    explicit CatchupScreenState(QObject* parent = nullptr);
    CatchupScreenState(state::Container* container, LiveChannel channel, QObject* parent = nullptr);

    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString channelName() const { return m_channel.name(); }
    [[nodiscard]] const std::vector<CatchupDay>& days() const { return m_days; }
    [[nodiscard]] QVariantList dayList() const;

    // Plays row `row` of day `day`; nothing outside the lists.
    Q_INVOKABLE void playAt(int day, int row);
    // Builds the catch-up play request of the programme and opens the player with it; a page
    // closed meanwhile does nothing further.
    QCoro::Task<> play(EpgProgramme programme);

Q_SIGNALS:
    void daysChanged();
    // A short message for the snack bar (already translated).
    void snack(const QString& text);

private:
    void refresh();

    state::Container& m_container;
    LiveChannel m_channel;
    QString m_phase{QStringLiteral("loading")};
    std::vector<CatchupDay> m_days;
};

} // namespace tarvo::features::guide
