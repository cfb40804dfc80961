#pragma once

// What the Daily Dose asks outside services for: the phonetic spelling (and an example) of the
// word of the day from the Free Dictionary API, and a random fact. A failed lookup leaves the
// built-in entry; a failed fact is an error the pane offers to retry.

#include "state/cells/Cell.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarvo::features::dailydose {

// Names the services' addresses at run time (local stand-ins in tests and demos).
inline constexpr const char* kDictionaryUrlVariable = "TARVO_DICTIONARY_URL";
inline constexpr const char* kFactsUrlVariable = "TARVO_FACTS_URL";
[[nodiscard]] QString dictionaryBaseUrl();
[[nodiscard]] QString factsBaseUrl();
void setDoseBaseUrlOverrides(const QString& dictionary, const QString& facts);

struct WordEntry {
    QString word;
    QString phonetic; // empty when unknown
    QString partOfSpeech;
    QString meaning;
    std::optional<QString> example;
    bool operator==(const WordEntry&) const = default;
};

// What the dictionary answered for a word: its phonetic spelling and first example (empty when
// the answer had none or failed).
struct WordLookup {
    QString phonetic;
    QString example;
};

// The entry shown for `word`: the built-in part of speech, meaning and example with the looked-up
// phonetic spelling; a word without a built-in entry gets "A good word to know." and the
// looked-up example.
[[nodiscard]] WordEntry wordEntryFor(const QString& word, const WordLookup& lookup);
// Reads one dictionary answer (a non-empty array whose first element is an object).
[[nodiscard]] WordLookup readWordLookup(const QByteArray& body);

struct FunFact {
    QString text;
    bool operator==(const FunFact&) const = default;
};

class FunService {
public:
    FunService();
    ~FunService();
    // Throws std::runtime_error: "Fact HTTP <status>", "Fact bad body", "Fact empty", or the
    // network's failure.
    [[nodiscard]] QCoro::Task<FunFact> fetchFact();
    // Never fails: a failed lookup is an empty one.
    [[nodiscard]] QCoro::Task<WordLookup> lookUp(QString word);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};

extern const state::Provider<std::shared_ptr<FunService>> funServiceProvider;
// Today's word, looked up again on every build (the word pane builds it again when it shows).
extern const state::FutureProvider<WordEntry> wordOfDayProvider;
// Kept for the run; "Another one" invalidates it.
extern const state::FutureProvider<FunFact> factProvider;

} // namespace tarvo::features::dailydose
