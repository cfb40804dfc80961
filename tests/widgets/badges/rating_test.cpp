/*
 * Checks a table of texts against hasRealRating: blank, zero, negative and absent ratings count as
 * none, other texts such as PG-13 as real.
 */
#include "widgets/badges/Rating.h"

#include <gtest/gtest.h>

using tarvo::ui::hasRealRating;

TEST(HasRealRating, OnlyPositiveNumbersOrOtherTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},   {"  ", false}, {"0", false},    {"0.0", false}, {"-1", false},
        {"7.4", true}, {" 8 ", true}, {"PG-13", true}, {"N/A", true},
    };
    for (const auto& [text, real] : cases)
        EXPECT_EQ(hasRealRating(QString::fromUtf8(text)), real) << '"' << text << '"';
    EXPECT_FALSE(hasRealRating(std::nullopt));
}
