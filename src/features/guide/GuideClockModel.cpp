/*
 * Keeps the formatted local time and date current by arming a one-shot timer again on each
 * refresh, and refreshes at once when the language changes.
 */
#include "GuideClockModel.h"

#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "state/prefs/PrefHolders.h"

#include <QDateTime>

namespace tarvo::features::guide {

GuideClockModel::GuideClockModel(QObject* parent) : QObject(parent) {
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &GuideClockModel::refresh);
    refresh();
}

GuideClockModel::~GuideClockModel() { Clock::instance().cancel(m_timer); }

void GuideClockModel::refresh() {
    // A language change gets here while a timer is still pending; without the cancel each one
    // would start another chain of refreshes.
    Clock::instance().cancel(m_timer);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime();
    m_time = state::formatClockTime(now.time());
    m_date = i18n::weekdayDayMonthText(now.date(), i18n::NameForm::short_, i18n::NameForm::short_);
    Q_EMIT changed();
    m_timer = Clock::instance().callLater(kRefreshMs, this, [this] { refresh(); });
}

} // namespace tarvo::features::guide
