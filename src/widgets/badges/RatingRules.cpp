/*
 * Passes QML values on as text, so a numeric 0 is judged as "0".
 */
#include "RatingRules.h"

#include "Rating.h"

namespace tarvo::ui {

bool RatingRules::hasRealRating(const QVariant& rating) const {
    if (!rating.isValid() || rating.isNull()) return ui::hasRealRating(std::nullopt);
    return ui::hasRealRating(rating.toString());
}

} // namespace tarvo::ui
