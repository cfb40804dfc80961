/*
 * Judges a rating by its trimmed text: "7.5" and "PG" pass, "0.0" and blanks do not.
 */
#include "widgets/badges/Rating.h"

namespace tarvo::ui {

bool hasRealRating(const std::optional<QString>& rating) {
    if (!rating) return false;
    const QString t = rating->trimmed();
    if (t.isEmpty()) return false;
    bool isNumber = false;
    const double v = t.toDouble(&isNumber);
    return isNumber ? v > 0 : true;
}

} // namespace tarvo::ui
