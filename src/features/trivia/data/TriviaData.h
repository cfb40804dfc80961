#pragma once

// The records of the trivia game: difficulties and categories (fixed tables), one question as
// Open Trivia DB serves it (its texts decoded, its answers shuffled once), one finished round
// with its stored JSON form, and the error the question client reports to the player.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tarvo::features::trivia {

// In this order: the index is what the XP rule and the labels are keyed on.
enum class TriviaDifficulty : std::uint8_t { easy, medium, hard, any };

[[nodiscard]] const QList<TriviaDifficulty>& triviaDifficulties();
// The service's query value; empty for `any` (the key is then left out).
[[nodiscard]] QString difficultyQueryValue(TriviaDifficulty d);
[[nodiscard]] int xpPerCorrect(TriviaDifficulty d);
// "Easy", "Medium", "Hard", "Mixed": the chips' fixed labels.
[[nodiscard]] QString difficultyChipLabel(TriviaDifficulty d);
// "difficulty_easy" … "difficulty_mixed".
[[nodiscard]] QString difficultyKey(TriviaDifficulty d);
// Green, amber, red; `accent` for any.
[[nodiscard]] QColor difficultyColor(TriviaDifficulty d, const QColor& accent);
// "easy", "medium" and "hard" exactly; anything else is `any`.
[[nodiscard]] TriviaDifficulty difficultyFromText(const QString& text);
// "easy", "medium", "hard", "any".
[[nodiscard]] QString difficultyName(TriviaDifficulty d);

struct TriviaCategory {
    std::optional<int> id; // none: any category
    QString name;
    // The same choice when the ids are equal.
    bool operator==(const TriviaCategory& o) const { return id == o.id; }
};

// The 25 categories in display order, "Any" first.
[[nodiscard]] const QList<TriviaCategory>& triviaCategories();
// The table's row of `id`, else "Any".
[[nodiscard]] TriviaCategory triviaCategoryById(std::optional<int> id);

// Replaces the character references Open Trivia DB writes in its default form.
[[nodiscard]] QString decodeTriviaEntities(const QString& text);

struct TriviaQuestion {
    QString category;
    TriviaDifficulty difficulty{TriviaDifficulty::any};
    QString question;
    QString correctAnswer;
    QList<QString> choices; // shuffled once, when read

    // One "results" element; texts decoded, the answers shuffled.
    [[nodiscard]] static TriviaQuestion fromJson(const QJsonObject& o);
    bool operator==(const TriviaQuestion&) const = default;
};

struct TriviaRoundResult {
    qint64 completedAt{0}; // epoch ms
    int total{0};
    int correct{0};
    std::optional<int> categoryId;
    QString categoryName;
    TriviaDifficulty difficulty{TriviaDifficulty::any};
    int xpEarned{0};

    // Throws std::runtime_error on a value of the wrong kind.
    [[nodiscard]] static TriviaRoundResult fromJson(const QJsonObject& o);
    [[nodiscard]] QJsonObject toJson() const;
    // Empty for an empty or unreadable text (any element of the wrong shape spoils the whole list).
    [[nodiscard]] static QList<TriviaRoundResult> decodeList(const QString& text);
    [[nodiscard]] static QString encodeList(const QList<TriviaRoundResult>& list);
    // correct ÷ total as a whole percent, halves away from zero; 0 without questions.
    [[nodiscard]] int percent() const;
    bool operator==(const TriviaRoundResult&) const = default;
};

// A percentage of `correct` out of `total`, rounded half away from zero; 0 when total is 0.
[[nodiscard]] int triviaPercent(int correct, int total);

class TriviaApiException : public std::runtime_error {
public:
    TriviaApiException(QString message, std::optional<int> responseCode = std::nullopt);
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] std::optional<int> responseCode() const { return m_code; }
    // "TriviaApiException(<code or null>): <message>"
    [[nodiscard]] QString toString() const;

private:
    QString m_message;
    std::optional<int> m_code;
};

// The player's text for a service response code.
[[nodiscard]] QString triviaMessageForCode(int code);

} // namespace tarvo::features::trivia
