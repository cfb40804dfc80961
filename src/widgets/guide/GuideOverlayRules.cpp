/*
 * Adapts the guide's C++ rules to types QML can read. Column choice and scroll offsets are handed
 * on to the functions of the overlay model, while the day texts and hint pairs are put together
 * here from the day helpers and translation keys. The object holds no state of its own, so each
 * answer follows from the arguments and the interface language.
 */
#include "widgets/guide/GuideOverlayRules.h"

#include "data/domain/GuideDay.h"
#include "widgets/guide/GuideOverlayModel.h"

#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"

namespace tarvo::ui {

QVariantMap GuideOverlayRules::columns(double width, int pane) const {
    // The pane arrives as a plain int and is clamped before the cast, so -1 is read as categories
    // and 9 as dates.
    const GuideColumns c = guideColumns(width, static_cast<GuidePane>(std::clamp(pane, 0, 3)));
    return {{QStringLiteral("categories"), c.categories},
            {QStringLiteral("channels"), c.channels},
            {QStringLiteral("schedule"), c.schedule},
            {QStringLiteral("categoryWidth"), c.categoryWidth},
            {QStringLiteral("channelWidth"), c.channelWidth}};
}

QVariantList GuideOverlayRules::dayTabs(double nowMs, int /*revision*/) const {
    // QML numbers are doubles, which hold present-day millisecond counts exactly, so the cast
    // loses no whole millisecond.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nowMs));
    QVariantList tabs;
    for (int day = 0; day < kGuideDays; ++day) {
        const QDateTime at = guideTabInstant(now, day);
        // Only day 0 has a word of its own; the other tabs show the short weekday of their
        // instant. The second line is the date in both cases.
        tabs.push_back(QVariantMap{
            {QStringLiteral("first"), day == 0 ? i18n::trKey(QStringLiteral("today"))
                                               : i18n::weekdayName(at.date().dayOfWeek(), i18n::NameForm::short_)},
            {QStringLiteral("second"), i18n::dayMonthText(at.date(), i18n::NameForm::short_)}});
    }
    return tabs;
}

QString GuideOverlayRules::dayLine(double nowMs, int day, int /*revision*/) const {
    // Negative days are answered like day 0, so guideDayStart is only asked about days from 1 up.
    if (day <= 0) return i18n::trKey(QStringLiteral("guide_next_24_hours"));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nowMs));
    return i18n::weekdayDayMonthText(guideDayStart(now, day).date(), i18n::NameForm::long_, i18n::NameForm::long_);
}

QVariantList GuideOverlayRules::hintKeys(int pane) const {
    using Pairs = std::initializer_list<std::pair<const char*, const char*>>;
    // The pairs hold text keys and not finished texts, so the view has to translate both halves.
    // They come out in the order written.
    const auto list = [](Pairs pairs) {
        QVariantList out;
        for (const auto& [key, action] : pairs)
            out.push_back(QStringList{QString::fromLatin1(key), QString::fromLatin1(action)});
        return out;
    };
    switch (static_cast<GuidePane>(std::clamp(pane, 0, 3))) {
    case GuidePane::categories:
        return list({{"guide_key_up_down", "category"},
                     {"guide_key_ok", "open"},
                     {"guide_key_right", "channels"},
                     {"guide_key_left", "close"},
                     {"guide_key_up_at_top", "search"}});
    case GuidePane::channels:
        return list({{"guide_key_up_down", "guide_hint_channel"},
                     {"guide_key_ok", "watch"},
                     {"guide_key_right", "guide_hint_programmes"},
                     {"guide_key_left", "categories"},
                     {"guide_key_ch", "guide_hint_day"}});
    case GuidePane::programmes:
        return list({{"guide_key_up_down", "guide_hint_programme"},
                     {"guide_key_left_right", "guide_hint_choose"},
                     {"guide_key_ok", "select"},
                     {"guide_key_up_at_top", "guide_hint_dates"}});
    // Leaves the switch for the list below, which belongs to the dates pane alone, as the other
    // three panes have returned by then.
    case GuidePane::dates: break;
    }
    return list({{"guide_key_left_right", "guide_hint_day"}, {"guide_key_down", "guide_hint_programmes"}});
}

double GuideOverlayRules::scrollOffset(int focused, int lead, double rowHeight, double extent) const {
    return guideScrollOffset(focused, lead, rowHeight, extent);
}

} // namespace tarvo::ui
