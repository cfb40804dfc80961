#pragma once

#include <QString>

namespace tarvo::search {

// Longest search text sent on, in characters: more than any title, and far below what a LIKE
// pattern may hold.
inline constexpr int kQueryMaxChars = 200;

// What of a typed search text is looked for: control characters dropped (a lone NUL would
// otherwise match every row), blanks trimmed at both ends, and the rest cut to kQueryMaxChars
// characters without splitting a surrogate pair.
[[nodiscard]] QString queryText(const QString& typed);

} // namespace tarvo::search
