#pragma once

// The trivia game's three pages and the one way into them. The home page shows the statistics,
// the category and difficulty choice, the start button and the recent rounds; the play page one
// question at a time with immediate feedback; the result page the score and XP of the round just
// finished. Each page's state follows the game controller; the pages hold no rules of their own.

#include "core/utils/QueuedOnce.h"
#include "features/trivia/domain/TriviaGame.h"
#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::trivia {

// A launcher entry for the game: display data the launchers draw themselves, and whether it
// opens the home page or starts a round at once.
struct TriviaRailEntry {
    QString title;
    QString key;
    QString icon;
    QColor colorFrom;
    QColor colorTo;
    std::optional<TriviaCategory> category;
    TriviaDifficulty difficulty{TriviaDifficulty::any};
    bool opensHome{true};
};
[[nodiscard]] const TriviaRailEntry& triviaEntry();

// Opens the game the entry asks for; completes when the page it pushed has left.
QCoro::Task<> launchTriviaEntry(QPointer<state::Container> container, TriviaRailEntry entry);

// A choice chip. Roles: "name", "selected", "chipColor" (transparent: the accent).
struct TriviaChipRow {
    QString name;
    bool selected{false};
    QColor color; // the difficulty's colour (transparent: the accent)
    bool operator==(const TriviaChipRow&) const = default;
    [[nodiscard]] QString key() const { return name; }
    static std::vector<state::RowRole<TriviaChipRow>> roles();
};

// A recent round. Roles: "category", "line" ("Easy · 7/10 · +70 XP"), "percent" ("70%"),
// "tint" (transparent: the accent), "rowKey".
struct TriviaHistoryRow {
    QString rowKey;
    QString category;
    QString line;
    QString percent;
    QColor color;
    bool operator==(const TriviaHistoryRow&) const = default;
    [[nodiscard]] QString key() const { return rowKey; }
    static std::vector<state::RowRole<TriviaHistoryRow>> roles();
};

// An answer tile. Roles: "text", "look" ("idle", "correct", "wrong"), "tileKey".
struct TriviaAnswerRow {
    QString tileKey; // "ans-<question>-<choice>": a new question gets new tiles
    QString text;
    QString look;
    bool operator==(const TriviaAnswerRow&) const = default;
    [[nodiscard]] QString key() const { return tileKey; }
    static std::vector<state::RowRole<TriviaAnswerRow>> roles();
};

class TriviaHomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the trivia launcher")
    Q_PROPERTY(int totalXp READ totalXp NOTIFY changed)
    Q_PROPERTY(int streak READ streak NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY changed)
    // The drop-down's entries: {value: table index, label: name}.
    Q_PROPERTY(QVariantList categoryItems READ categoryItems CONSTANT)
    Q_PROPERTY(QAbstractListModel* categories READ categories CONSTANT)
    Q_PROPERTY(QAbstractListModel* difficulties READ difficulties CONSTANT)
    // The 10 newest rounds.
    Q_PROPERTY(QAbstractListModel* history READ history CONSTANT)
public:
    static constexpr int kHistoryShown = 10;

    TriviaHomeState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] int totalXp() const { return m_totalXp; }
    [[nodiscard]] int streak() const { return m_streak; }
    [[nodiscard]] bool starting() const;
    [[nodiscard]] int categoryIndex() const;
    [[nodiscard]] QVariantList categoryItems() const;
    [[nodiscard]] QAbstractListModel* categories() { return &m_categories; }
    [[nodiscard]] QAbstractListModel* difficulties() { return &m_difficulties; }
    [[nodiscard]] QAbstractListModel* history() { return &m_history; }

    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void chooseDifficulty(int index);
    // Starts a round: its play page when it plays, the failure in `message` otherwise.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void changed();
    void message(const QString& text);

private:
    void refresh();
    QCoro::Task<> startRound();

    QPointer<state::Container> m_container;
    int m_totalXp{0};
    int m_streak{0};
    state::RowListModel<TriviaChipRow> m_categories;
    state::RowListModel<TriviaChipRow> m_difficulties;
    state::RowListModel<TriviaHistoryRow> m_history;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

class TriviaPlayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the trivia pages")
    // "loading", "error" or "playing".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString pill READ pill NOTIFY changed)
    Q_PROPERTY(QColor pillColor READ pillColor NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(int questionIndex READ questionIndex NOTIFY changed)
    Q_PROPERTY(bool answered READ answered NOTIFY changed)
    Q_PROPERTY(bool lastQuestion READ lastQuestion NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* answers READ answers CONSTANT)
public:
    TriviaPlayState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] QString pill() const { return m_pill; }
    [[nodiscard]] QColor pillColor() const { return m_pillColor; }
    [[nodiscard]] QString question() const { return m_question; }
    [[nodiscard]] int questionIndex() const { return m_questionIndex; }
    [[nodiscard]] bool answered() const { return m_answered; }
    [[nodiscard]] bool lastQuestion() const { return m_last; }
    [[nodiscard]] QAbstractListModel* answers() { return &m_answers; }

    Q_INVOKABLE void answer(int choice);
    Q_INVOKABLE void next();
    // The page this state belongs to (the result page takes its place).
    void setPage(QQuickItem* page) { m_page = page; }

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<state::Container> m_container;
    QPointer<QQuickItem> m_page;
    bool m_wasFinished{false};
    QString m_phase{QStringLiteral("loading")};
    QString m_errorText;
    QString m_title;
    double m_progress{0};
    QString m_pill;
    QColor m_pillColor;
    QString m_question;
    int m_questionIndex{-1};
    bool m_answered{false};
    bool m_last{false};
    state::RowListModel<TriviaAnswerRow> m_answers;
};

class TriviaResultState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the trivia pages")
    Q_PROPERTY(QString percent READ percent CONSTANT)
    Q_PROPERTY(QString countLine READ countLine CONSTANT)
    Q_PROPERTY(QString xpLine READ xpLine CONSTANT)
    Q_PROPERTY(QString difficultyKey READ difficultyKeyText CONSTANT)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
public:
    TriviaResultState(state::Container* container, TriviaGameState finished, QObject* parent = nullptr);

    [[nodiscard]] QString percent() const;
    [[nodiscard]] QString countLine() const;
    [[nodiscard]] QString xpLine() const;
    [[nodiscard]] QString difficultyKeyText() const { return difficultyKey(m_finished.difficulty); }
    [[nodiscard]] bool starting() const;

    Q_INVOKABLE void playAgain();
    Q_INVOKABLE void backToHome();
    void setPage(QQuickItem* page) { m_page = page; }

Q_SIGNALS:
    void changed();
    void message(const QString& text);

private:
    QCoro::Task<> again();

    QPointer<state::Container> m_container;
    QPointer<QQuickItem> m_page;
    TriviaGameState m_finished;
};

} // namespace tarvo::features::trivia
