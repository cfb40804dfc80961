/*
 * Breaks genre text into distinct words; case is folded before the duplicate check, so
 * "Drama/drama" yields one word.
 */
#include "data/domain/GenreWords.h"

#include <QRegularExpression>

namespace tarvo {

QStringList genreWords(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,/|]"));
    QStringList words;
    for (const QString& piece : text.split(separators)) {
        const QString word = piece.trimmed().toLower();
        if (!word.isEmpty() && !words.contains(word)) words.append(word);
    }
    return words;
}

} // namespace tarvo
