#pragma once

// The words of a provider's genre text ("Action & Adventure, Sci-Fi/Fantasy").

#include <QString>
#include <QStringList>

namespace tarvo {

// Split at ",", "/" and "|", trimmed and lower-cased, empty words dropped, each word once in the
// order of its first appearance.
[[nodiscard]] QStringList genreWords(const QString& text);

} // namespace tarvo
