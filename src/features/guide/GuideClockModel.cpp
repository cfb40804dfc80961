#include "GuideClockModel.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "state/prefs/PrefHolders.h"

#include <QDateTime>
#include <QLocale>

namespace tarvo::features::guide {

GuideClockModel::GuideClockModel(QObject* parent) : QObject(parent) { refresh(); }

GuideClockModel::~GuideClockModel() { Clock::instance().cancel(m_timer); }

void GuideClockModel::refresh() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime();
    m_time = state::formatClockTime(now.time());
    m_date =
        QLocale(i18n::LocaleController::instance().languageCode()).toString(now.date(), QStringLiteral("ddd, d MMM"));
    Q_EMIT changed();
    m_timer = Clock::instance().callLater(kRefreshMs, this, [this] { refresh(); });
}

} // namespace tarvo::features::guide
