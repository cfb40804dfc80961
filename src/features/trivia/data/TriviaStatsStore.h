#pragma once

// The trivia statistics kept in the preferences store: the service's session token, the last 50
// finished rounds (newest first), the total XP and the day streak. Reads never fail on stored
// data: an unreadable history is empty, absent numbers are 0.

#include "features/trivia/data/TriviaData.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvo::features::trivia {

inline constexpr const char* kTriviaTokenKey = "trivia_session_token_v1";
inline constexpr const char* kTriviaHistoryKey = "trivia_history_v1";
inline constexpr const char* kTriviaTotalXpKey = "trivia_total_xp_v1";
inline constexpr const char* kTriviaStreakKey = "trivia_streak_days_v1";
inline constexpr const char* kTriviaLastPlayedKey = "trivia_last_played_v1";

// The streak a round finished at `completedAtMs` leaves, after one last played at
// `lastPlayedMs` (none: never) with `stored` days: the next calendar day adds one, a gap of two
// or more days starts again at 1, the same day keeps it (at least 1). Days are calendar days in
// local time, so a day of 23 or 25 hours (the clocks changing) still counts as one day.
[[nodiscard]] int nextTriviaStreak(std::optional<qint64> lastPlayedMs, int stored, qint64 completedAtMs);
// The streak shown at `nowMs`: the stored one while the last round was today or yesterday, 0
// once a whole calendar day passed without one; the stored value as it is when below 1 or when
// nothing was played.
[[nodiscard]] int currentTriviaStreak(std::optional<qint64> lastPlayedMs, qint64 nowMs, int stored);

class TriviaStatsStore {
public:
    static constexpr int kHistoryLimit = 50;

    [[nodiscard]] std::optional<QString> sessionToken() const;
    void setSessionToken(const QString& token);
    void clearSessionToken();

    [[nodiscard]] QList<TriviaRoundResult> history() const;
    [[nodiscard]] int totalXp() const;
    // The displayed streak for the clock's present time.
    [[nodiscard]] int streakDays() const;

    // Adds a finished round to the history, the total XP, the streak and the last-played time.
    void recordRound(const TriviaRoundResult& result);
};

} // namespace tarvo::features::trivia
