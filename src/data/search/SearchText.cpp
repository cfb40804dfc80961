/*
 * Reduces typed search text to what is looked for: control characters go first, so blanks they hid
 * at the ends are trimmed too, and the length cut comes last.
 */
#include "data/search/SearchText.h"

namespace tarvo::search {

QString queryText(const QString& typed) {
    QString kept;
    kept.reserve(std::min<qsizetype>(typed.size(), kQueryMaxChars * 2));
    for (const QChar ch : typed) {
        if (ch.category() == QChar::Other_Control) continue;
        kept += ch;
    }
    kept = kept.trimmed();
    if (kept.size() <= kQueryMaxChars) return kept;
    qsizetype cut = kQueryMaxChars;
    if (kept.at(cut - 1).isHighSurrogate()) --cut;
    // The cut can leave a blank at the new end, hence the second trim.
    return kept.left(cut).trimmed();
}

} // namespace tarvo::search
