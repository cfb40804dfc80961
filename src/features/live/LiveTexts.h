#pragma once

// The selection ids the live tab's panes share, and the text lookup they use.

#include "core/i18n/LocaleController.h"

#include <QString>

namespace tarvo::ui::livesel {

inline const QString kRecent = QStringLiteral("__recent__");
inline const QString kFavourites = QStringLiteral("__favourites__");
inline const QString kCatchup = QStringLiteral("__catchup__");
inline const QString kReminders = QStringLiteral("__reminders__");
inline const QString kSharedWithMe = QStringLiteral("__shared_with_me__");
inline const QString kSharedByMe = QStringLiteral("__shared_by_me__");

inline QString tr(const QString& key) { return i18n::LocaleController::instance().tr(key); }
// A text with "{n}" in it, filled with the number.
inline QString trN(const QString& key, qsizetype n) {
    return tr(key).replace(QStringLiteral("{n}"), QString::number(n));
}

// What a control says when the page it opens comes with a later part of the program: its own
// label in the "available later" sentence, so it never closes without an answer.
inline QString laterNotice(const QString& labelKey) {
    return tr(QStringLiteral("available_in_later_version")).replace(QStringLiteral("%s"), tr(labelKey));
}

} // namespace tarvo::ui::livesel
