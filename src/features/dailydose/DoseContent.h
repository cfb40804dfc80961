#pragma once

// The Daily Dose's built-in content: three lists of jokes, ten party games and sixty words with
// their meanings, and which word belongs to a day.

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarvo::features::dailydose {

// The sections in rail order (adult only while the profile shows adult content).
enum class DoseSection : std::uint8_t { kids, classic, adult, games, word, facts };

struct Joke {
    QString setup;
    QString answer;
};

struct PartyGame {
    QString name;
    QString needs;
    QString rules; // paragraphs apart by blank lines; card tables one card a line
};

struct WordFact {
    QString partOfSpeech;
    QString meaning;
    QString example;
};

[[nodiscard]] const QList<Joke>& kidsJokes();
[[nodiscard]] const QList<Joke>& classicJokes();
[[nodiscard]] const QList<Joke>& adultJokes();
[[nodiscard]] const QList<PartyGame>& partyGames();
// Items a section steps through with Next (24, 24, 20, 10, 1, 1).
[[nodiscard]] int doseSectionCount(DoseSection section);

// The sixty words in their fixed order.
[[nodiscard]] const QStringList& doseWords();
// The built-in entry of a word, if it has one.
[[nodiscard]] std::optional<WordFact> wordFact(const QString& word);
// The word of the day at local time `now`: the number of whole 24-hour periods since local
// midnight of 1 January of that year, taken modulo 60.
[[nodiscard]] QString wordForDay(const QDateTime& now);

} // namespace tarvo::features::dailydose
