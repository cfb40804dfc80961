#include "GuideClockModel.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "state/prefs/PrefHolders.h"

#include <QDateTime>
#include <QLocale>

namespace tarvo::features::guide {

GuideClockModel::GuideClockModel(QObject* parent) : QObject(parent) {
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &GuideClockModel::refresh);
    refresh();
}

GuideClockModel::~GuideClockModel() { Clock::instance().cancel(m_timer); }

void GuideClockModel::refresh() {
    Clock::instance().cancel(m_timer);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime();
    m_time = state::formatClockTime(now.time());
    m_date =
        QLocale(i18n::LocaleController::instance().languageCode()).toString(now.date(), QStringLiteral("ddd, d MMM"));
    Q_EMIT changed();
    m_timer = Clock::instance().callLater(kRefreshMs, this, [this] { refresh(); });
}

} // namespace tarvo::features::guide
