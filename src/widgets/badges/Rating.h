#pragma once

#include <QString>

#include <optional>

namespace tarvo::ui {

// Whether a rating deserves a chip: numbers only above 0, any other text as it is.
[[nodiscard]] bool hasRealRating(const std::optional<QString>& rating);

} // namespace tarvo::ui
