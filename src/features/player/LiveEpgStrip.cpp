/*
 * Keeps one selected index into the playing channel's programmes and derives the strip's texts,
 * progress and possible actions from it and the clock. Changes of list, focus or selection go
 * through rebuild(), which settles the index and emits changed() so that QML reads the properties
 * again. handleKey() moves the selection or runs an action; when both recording and reminding are
 * possible it asks for the dialog, whose answer comes back through dialogChosen().
 */
#include "features/player/LiveEpgStrip.h"

#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "state/prefs/PrefHolders.h"

#include <QLocale>
#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

using i18n::trKey;

QString clockOf(const QDateTime& t) { return state::formatClockTime(t.toLocalTime().time()); }

} // namespace

// A start counts as on and an end does not: at 21:00, with 20:00–21:00 and 21:00–22:00, the second
// is chosen. The second loop takes the first later start in list order, so the list has to run by
// start time for that to be the nearest.
int liveStripNowIndex(const QList<EpgProgramme>& programmes, const QDateTime& now) {
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        if (programmes.at(i).start() <= now && now < programmes.at(i).end()) return int(i);
    }
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        if (programmes.at(i).start() > now) return int(i);
    }
    return 0;
}

QString liveStripRelativeStart(const QDateTime& start, const QDateTime& now) {
    const QDateTime local = start.toLocalTime();
    // Calendar dates are compared, not 24-hour spans: at 23:30 a start at 00:15 is one day on and
    // reads as tomorrow. A start on an earlier date gives a negative count and shows the clock
    // time alone.
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    const QString clock = state::formatClockTime(local.time());
    if (days < 1) return clock;
    if (days == 1) return trKey(u"tomorrow"_s) + u' ' + clock;
    return i18n::weekdayName(local.date().dayOfWeek(), i18n::NameForm::short_) + u' ' + clock;
}

LiveEpgStrip::LiveEpgStrip(QObject* parent) : QObject(parent) {
    // The hints, "Next" and "Tomorrow" follow the language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, &LiveEpgStrip::changed);
}

void LiveEpgStrip::setActions(Actions actions) {
    m_actions = std::move(actions);
    Q_EMIT changed();
}

void LiveEpgStrip::setRecordingPossible(bool possible) {
    if (possible == m_recordingPossible) return;
    m_recordingPossible = possible;
    Q_EMIT changed();
}

void LiveEpgStrip::setProgrammes(QList<EpgProgramme> programmes) {
    // Tests for the same underlying data, not equal contents, so it is cheap, but a separately
    // built list with the same programmes still counts as new.
    if (programmes.isSharedWith(m_programmes)) return;
    m_programmes = std::move(programmes);
    if (!m_focused) m_selected = liveStripNowIndex(m_programmes, Clock::instance().nowUtc());
    rebuild();
}

void LiveEpgStrip::setFocused(bool focused) {
    if (focused == m_focused) return;
    m_focused = focused;
    rebuild();
}

// Focus or an open dialog holds the index here, so the clock moving on does not shift the
// selection under the viewer. With an empty list the bounds are 0 and 0, and current() then
// returns null because 0 is not below the count.
void LiveEpgStrip::rebuild() {
    if (!m_focused && !m_dialogOpen) m_selected = liveStripNowIndex(m_programmes, Clock::instance().nowUtc());
    m_selected = std::clamp(m_selected, 0, std::max(0, count() - 1));
    Q_EMIT changed();
}

// Points into m_programmes, so the result must not be kept across a change of that list.
const EpgProgramme* LiveEpgStrip::current() const {
    if (m_selected < 0 || m_selected >= count()) return nullptr;
    return &m_programmes.at(m_selected);
}

bool LiveEpgStrip::onNow() const {
    const EpgProgramme* p = current();
    const QDateTime now = Clock::instance().nowUtc();
    // The end is checked too: with everything ended the now index falls back to the first
    // programme, which is not on now.
    return p && m_selected == liveStripNowIndex(m_programmes, now) && p->start() <= now && now < p->end();
}

bool LiveEpgStrip::future() const {
    const EpgProgramme* p = current();
    return p && p->start() > Clock::instance().nowUtc();
}

bool LiveEpgStrip::recordable() const {
    const EpgProgramme* p = current();
    return p && m_recordingPossible && p->end() > Clock::instance().nowUtc();
}

QString LiveEpgStrip::title() const {
    const EpgProgramme* p = current();
    return p ? p->title() : QString();
}

QString LiveEpgStrip::timeText() const {
    const EpgProgramme* p = current();
    return p ? clockOf(p->start()) + u" – "_s + clockOf(p->end()) : QString();
}

double LiveEpgStrip::progress() const {
    const EpgProgramme* p = current();
    if (!p || !onNow()) return -1;
    const qint64 length = p->start().secsTo(p->end());
    // Guards the division when start and end lie less than a second apart. A programme from 20:00
    // to 21:00 gives 900 / 3600 = 0.25 at 20:15.
    if (length < 1) return -1;
    return std::clamp(double(p->start().secsTo(Clock::instance().nowUtc())) / double(length), 0.0, 1.0);
}

QString LiveEpgStrip::relativeStart() const {
    const EpgProgramme* p = current();
    return p ? liveStripRelativeStart(p->start(), Clock::instance().nowUtc()) : QString();
}

bool LiveEpgStrip::infoHint() const { return future() && m_focused && (recordable() || remindable()); }

QString LiveEpgStrip::infoText() const {
    if (!current()) return {};
    if (future()) {
        QString line = relativeStart();
        if (!m_focused) return line;
        QString hint;
        if (recordable() && remindable()) {
            hint = trKey(m_actions.share ? u"ok_record_remind_share"_s : u"ok_record_remind"_s);
        } else if (recordable()) {
            hint = trKey(u"press_ok_record"_s);
        } else if (remindable()) {
            hint = trKey(u"press_ok_remind"_s);
        }
        if (!hint.isEmpty()) line += u"  ·  "_s + hint;
        return line;
    }
    // What comes after the programme on now, whichever is selected.
    const int next = liveStripNowIndex(m_programmes, Clock::instance().nowUtc()) + 1;
    if (next >= count()) return {};
    return trKey(u"next_up"_s) + u": "_s + m_programmes.at(next).title();
}

bool LiveEpgStrip::recDot() const { return future() && recordable() && !remindable(); }

void LiveEpgStrip::activity() {
    if (m_actions.activity) m_actions.activity();
}

bool LiveEpgStrip::handleKey(int key) {
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_AudioForward:
        activity();
        // Returning false at the end tells the caller the key was not used; an empty strip does so
        // too, as 0 >= -1.
        if (m_selected >= count() - 1) return false;
        ++m_selected;
        rebuild();
        return true;
    case Qt::Key_Left:
    case Qt::Key_AudioRewind:
        activity();
        if (m_selected <= 0) return false;
        --m_selected;
        rebuild();
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;
    default: return false;
    }
    activity();
    const EpgProgramme* p = current();
    if (!p) return true;
    const bool canRecord = recordable();
    // Recording stays possible until the programme ends, a reminder until it starts, so one that
    // is on now skips the dialog and goes straight to recording.
    const bool canRemind = remindable() && p->start() > Clock::instance().nowUtc();
    if (canRecord && canRemind) {
        m_dialogOpen = true;
        activity();
        Q_EMIT changed();
        Q_EMIT dialogRequested();
    } else if (canRecord) {
        if (m_actions.record) m_actions.record(*p);
    } else if (canRemind) {
        m_actions.remind(*p);
    }
    return true;
}

void LiveEpgStrip::dialogChosen(const QString& id) {
    const EpgProgramme* p = current();
    // Copied because an action may lead to setProgrammes(), which would leave the pointer into the
    // old list dangling.
    const std::optional<EpgProgramme> programme = p ? std::optional(*p) : std::nullopt;
    // Cleared without a rebuild: the selection stays where it was until the next one.
    m_dialogOpen = false;
    if (!programme) return;
    if (id == u"record"_s && m_actions.record) {
        m_actions.record(*programme);
    } else if (id == u"remind"_s && m_actions.remind) {
        m_actions.remind(*programme);
    } else if (id == u"share"_s && m_actions.share) {
        m_actions.share();
    }
}

} // namespace tarvo::features::player
