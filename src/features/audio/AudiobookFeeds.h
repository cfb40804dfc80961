#pragma once

// Free public-domain audiobooks: the maker's "/api/audiobooks.php" catalogue and one book's
// chapter feed. An empty answer is an empty list; an answer that did not come is the cell's error.

#include "state/cells/Cell.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::features::audio {

struct Audiobook {
    QString id;
    QString title;
    QString description;
    QString authors; // "First Last, First Last"
    QString language;
    QString rssUrl;
    QString coverUrl;
    QString totalTime;
    // "English · 5:12:00", leaving out what is empty.
    [[nodiscard]] QString meta() const;
    // None for a book that is not an object, has a member of the wrong kind, or lacks a title or a
    // chapter feed.
    [[nodiscard]] static std::optional<Audiobook> tryParse(const QJsonValue& value);
    bool operator==(const Audiobook&) const = default;
};

struct Chapter {
    QString title;
    QString audioUrl; // http or https only
    bool operator==(const Chapter&) const = default;
};

[[nodiscard]] QList<Audiobook> readAudiobooks(const QJsonObject& answer);
[[nodiscard]] QList<Chapter> readChapters(const QByteArray& body, const QByteArray& contentType);
// The catalogue's query: limit 240 and offset 0 for the empty query, else limit 30 and q.
[[nodiscard]] QList<std::pair<QString, QString>> audiobookQuery(const QString& query);

// Keyed by the query as the screen holds it ("" for the catalogue).
extern const state::Family<QString, state::FutureProvider<QList<Audiobook>>> audiobooksListProvider;
// Keyed by the book's chapter feed.
extern const state::Family<QString, state::FutureProvider<QList<Chapter>>> audiobookChaptersProvider;

} // namespace tarvo::features::audio
