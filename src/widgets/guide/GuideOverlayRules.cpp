#include "widgets/guide/GuideOverlayRules.h"

#include "data/domain/GuideDay.h"
#include "widgets/guide/GuideOverlayModel.h"

#include "core/i18n/LocaleController.h"

#include <QLocale>

namespace tarvo::ui {

QVariantMap GuideOverlayRules::columns(double width, int pane) const {
    const GuideColumns c = guideColumns(width, static_cast<GuidePane>(std::clamp(pane, 0, 3)));
    return {{QStringLiteral("categories"), c.categories},
            {QStringLiteral("channels"), c.channels},
            {QStringLiteral("schedule"), c.schedule},
            {QStringLiteral("categoryWidth"), c.categoryWidth},
            {QStringLiteral("channelWidth"), c.channelWidth}};
}

QVariantList GuideOverlayRules::dayTabs(double nowMs, int /*revision*/) const {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nowMs));
    const QLocale locale;
    QVariantList tabs;
    for (int day = 0; day < kGuideDays; ++day) {
        const QDateTime at = guideTabInstant(now, day);
        tabs.push_back(QVariantMap{
            {QStringLiteral("first"), day == 0 ? i18n::trKey(QStringLiteral("today")) : locale.toString(at, u"ddd")},
            {QStringLiteral("second"), locale.toString(at, u"d MMM")}});
    }
    return tabs;
}

QString GuideOverlayRules::dayLine(double nowMs, int day, int /*revision*/) const {
    if (day <= 0) return i18n::trKey(QStringLiteral("guide_next_24_hours"));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nowMs));
    return QLocale().toString(guideDayStart(now, day), u"dddd d MMMM");
}

double GuideOverlayRules::scrollOffset(int focused, int lead, double rowHeight, double extent) const {
    return guideScrollOffset(focused, lead, rowHeight, extent);
}

} // namespace tarvo::ui
