/*
 * Turns a channel's archived programmes into day sections with ready-made texts, and opens the
 * player on a chosen one. refresh() reads the schedule cell, groups the programmes and sets the
 * phase, and it runs at construction, on a change of the cell and on a change of language. The
 * view gets its lists from dayList() and hands back positions in them to playAt(), which leads to
 * play().
 */
#include "CatchupScreenState.h"

#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/TextUtils.h"
#include "features/guide/EpgGridState.h"
#include "state/app/UiContext.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/ContentActions.h"
#include "state/prefs/PrefHolders.h"

#include <QPointer>

#include <array>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

QString catchupDayLabel(const QDateTime& start, const QDateTime& now) {
    const QDate day = start.toLocalTime().date();
    // Midnights are compared, not the times themselves: 23:50 last night and 00:10 today are 20
    // minutes apart, yet their midnights differ by 86,400 seconds, which makes 1 day.
    const QDateTime from(day, QTime(0, 0));
    const QDateTime to(now.toLocalTime().date(), QTime(0, 0));
    const qint64 days = from.secsTo(to) / 86'400;
    auto& strings = i18n::LocaleController::instance();
    if (days == 0) return strings.tr(u"today"_s);
    if (days == 1) return strings.tr(u"yesterday"_s);
    return i18n::weekdayDayMonthText(day, i18n::NameForm::long_, i18n::NameForm::short_);
}

std::vector<CatchupDay> catchupDays(const QList<EpgProgramme>& programmes, const QDateTime& now) {
    std::vector<CatchupDay> days;
    for (const EpgProgramme& p : programmes) {
        QString label = catchupDayLabel(p.start(), now);
        // Compares with the last section only, so programmes must arrive ordered by day. A day
        // that comes back after another one would get a second section with the same label.
        if (days.empty() || days.back().label != label) days.push_back({std::move(label), {}});
        days.back().programmes.append(p);
    }
    return days;
}

CatchupScreenState::CatchupScreenState(QObject* parent)
    : CatchupScreenState(ui::appContainer(), LiveChannel({}, {}), parent) {}

// The container is dereferenced at once and kept as a reference, so it must not be null and must
// outlive this object.
CatchupScreenState::CatchupScreenState(state::Container* container, LiveChannel channel, QObject* parent)
    : QObject(parent), m_container(*container), m_channel(std::move(channel)) {
    // Queued, so the refresh runs from the event loop and not in the middle of the cell's own
    // change.
    connect(&m_container.cell(state::catchupScheduleProvider, state::scheduleKeyOf(m_channel)),
            &state::CellBase::changed, this, &CatchupScreenState::refresh, Qt::QueuedConnection);
    // Its rows' texts are made here: a change of language makes them again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &CatchupScreenState::refresh);
    refresh();
}

void CatchupScreenState::refresh() {
    const auto& value = m_container.read(state::catchupScheduleProvider, state::scheduleKeyOf(m_channel));
    const QList<EpgProgramme>* list = value.value();
    // Held data stands in only while a load is running. When a load has failed and there is no
    // value, the phase becomes "failed" even if older data is held.
    if (!list && value.isLoading() && value.data) list = &*value.data;
    m_days.clear();
    if (list) {
        m_days = catchupDays(*list, QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()));
        m_phase = m_days.empty() ? u"empty"_s : u"ready"_s;
    } else {
        m_phase = value.hasError() ? u"failed"_s : u"loading"_s;
    }
    // The phase shares this signal, so it is sent even when the days are the same.
    Q_EMIT daysChanged();
}

QVariantList CatchupScreenState::dayList() const {
    const auto clock = [](const QDateTime& t) { return state::formatClockTime(t.toLocalTime().time()); };
    QVariantList out;
    for (const CatchupDay& day : m_days) {
        QVariantList rows;
        for (const EpgProgramme& p : day.programmes)
            rows.append(
                QVariantMap{{u"title"_s, p.title()}, {u"slot"_s, DurationFormatter::slot(p.start(), p.end(), clock)}});
        out.append(QVariantMap{{u"label"_s, day.label}, {u"rows"_s, rows}});
    }
    return out;
}

void CatchupScreenState::playAt(int day, int row) {
    // The positions come from the list the view last read, which a refresh may have shortened
    // since.
    if (day < 0 || day >= int(m_days.size())) return;
    const auto& programmes = m_days[day].programmes;
    if (row < 0 || row >= programmes.size()) return;
    play(programmes.at(row));
}

QCoro::Task<> CatchupScreenState::play(EpgProgramme programme) {
    QPointer<CatchupScreenState> self(this);
    auto& container = m_container;
    auto building = state::buildCatchupPlayable(container, m_channel, std::move(programme));
    const std::optional<playback::Playable> playable = co_await std::move(building);
    // The page can be destroyed during the wait, so this check must come before any use of its
    // members or signals.
    if (!self) co_return;
    if (!playable) {
        Q_EMIT self->snack(i18n::LocaleController::instance().tr(u"unable_to_play"_s));
        co_return;
    }
    container.read(gridOpenPlayerProvider)(self, *playable);
}

} // namespace tarvo::features::guide
