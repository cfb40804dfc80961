/*
 * Keeps a player's trivia progress in the shared preferences, with no copy in the object itself,
 * so every read sees the current values. recordRound updates history, XP, streak and last-played
 * time together, and must read the old last-played time before replacing it. The streak is stored
 * as of the last round and only adjusted for the present day when read.
 */
#include "features/trivia/data/TriviaStatsStore.h"

#include "core/Preferences.h"
#include "core/utils/Clock.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::trivia {

namespace {

QDate localDay(qint64 epochMs) { return QDateTime::fromMSecsSinceEpoch(epochMs).date(); }

// Empty for a missing or non-numeric value, which lets the streak rules tell "never played" from a
// time of 0.
std::optional<qint64> storedLong(const QString& key) {
    const auto v = Preferences::instance().value(key);
    if (!v || !v->isDouble()) return std::nullopt;
    return qint64(v->toDouble());
}

int storedCount(const QString& key) { return int(storedLong(key).value_or(0)); }

} // namespace

// Counts midnights, not hours: a round at 23:50 and the next at 00:10 are one day apart and add
// one.
int nextTriviaStreak(std::optional<qint64> lastPlayedMs, int stored, qint64 completedAtMs) {
    if (!lastPlayedMs) return 1;
    const qint64 days = localDay(*lastPlayedMs).daysTo(localDay(completedAtMs));
    if (days == 1) return stored + 1;
    if (days >= 2) return 1;
    // Also reached when the new round is dated before the last one; that neither adds to the
    // streak nor breaks it.
    return std::max(stored, 1);
}

// Changes nothing in the store. A lapsed streak shows as 0 until the next round sets it to 1.
int currentTriviaStreak(std::optional<qint64> lastPlayedMs, qint64 nowMs, int stored) {
    if (stored < 1 || !lastPlayedMs) return stored;
    const qint64 days = localDay(*lastPlayedMs).daysTo(localDay(nowMs));
    return days <= 1 ? stored : 0;
}

std::optional<QString> TriviaStatsStore::sessionToken() const {
    const auto v = Preferences::instance().value(QString::fromLatin1(kTriviaTokenKey));
    if (!v || !v->isString()) return std::nullopt;
    return v->toString();
}

void TriviaStatsStore::setSessionToken(const QString& token) {
    Preferences::instance().setValue(QString::fromLatin1(kTriviaTokenKey), token);
}

void TriviaStatsStore::clearSessionToken() { Preferences::instance().remove(QString::fromLatin1(kTriviaTokenKey)); }

QList<TriviaRoundResult> TriviaStatsStore::history() const {
    return TriviaRoundResult::decodeList(Preferences::instance().stringValue(QString::fromLatin1(kTriviaHistoryKey)));
}

int TriviaStatsStore::totalXp() const { return storedCount(QString::fromLatin1(kTriviaTotalXpKey)); }

int TriviaStatsStore::streakDays() const {
    return currentTriviaStreak(storedLong(QString::fromLatin1(kTriviaLastPlayedKey)), Clock::instance().nowMs(),
                               storedCount(QString::fromLatin1(kTriviaStreakKey)));
}

void TriviaStatsStore::recordRound(const TriviaRoundResult& result) {
    Preferences& prefs = Preferences::instance();
    QList<TriviaRoundResult> list = history();
    list.prepend(result);
    // The newest round is at the front, so cutting the end drops the oldest: a full list of 50
    // grows to 51 and loses its last.
    if (list.size() > kHistoryLimit) list.resize(kHistoryLimit);
    prefs.setValue(QString::fromLatin1(kTriviaHistoryKey), TriviaRoundResult::encodeList(list));

    // Added on every call, with no check for a round already recorded.
    prefs.setValue(QString::fromLatin1(kTriviaTotalXpKey), double(totalXp() + result.xpEarned));

    // Read before the write at the end; otherwise the round would be compared with itself and the
    // streak could not grow.
    const auto last = storedLong(QString::fromLatin1(kTriviaLastPlayedKey));
    const int stored = storedCount(QString::fromLatin1(kTriviaStreakKey));
    prefs.setValue(QString::fromLatin1(kTriviaStreakKey), nextTriviaStreak(last, stored, result.completedAt));

    // The last-played time never moves back (a round recorded from a clock set earlier).
    const qint64 played = last ? std::max(*last, result.completedAt) : result.completedAt;
    prefs.setValue(QString::fromLatin1(kTriviaLastPlayedKey), double(played));
}

} // namespace tarvo::features::trivia
