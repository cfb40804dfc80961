#pragma once

// The questions a settings flow asks: a choice among buttons (a yes/no confirmation, the kinds of
// history to clear, an update to install, a guide source to keep or remove) or a line of text
// (a guide's address and name, a playlist's PIN). A flow awaits the answer through an `AskFn`,
// which the pages put on the screen and tests answer themselves.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::features::settings {

struct Question {
    struct Choice {
        QString value;
        QString label;
        // "plain", "filled" or "danger".
        QString look{QStringLiteral("plain")};
    };
    // "choice" or "text".
    QString kind{QStringLiteral("choice")};
    QString title;
    QString body;
    std::vector<Choice> choices;
    // The choice that has the focus first ("" for the first one).
    QString focusValue;
    // A text question: what the line starts with, its hint, the text under it.
    QString initialText;
    QString hint;
    QString errorText;
    bool obscure{false};
    bool digitsOnly{false};
    int maxLength{-1};
    // The label of a text question's confirm button.
    QString okLabel;

    // A confirmation: Cancel (focused) and a red or plain confirm button answering "yes".
    [[nodiscard]] static Question confirm(QString title, QString body, QString confirmLabel, bool danger);
};

// The answer: the chosen value or the typed text; none when dismissed (Back, Escape, a tap
// outside, Cancel of a text question).
using AskFn = std::function<QCoro::Task<std::optional<QString>>(Question)>;

// Shows the question over the root navigator; none when no page can be shown.
QCoro::Task<std::optional<QString>> askOnScreen(Question question);

class SettingsQuestion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by askOnScreen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    // Each {value, label, look}.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(QString focusValue READ focusValue CONSTANT)
    Q_PROPERTY(QString initialText READ initialText CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(bool obscure READ obscure CONSTANT)
    Q_PROPERTY(bool digitsOnly READ digitsOnly CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(QString okLabel READ okLabel CONSTANT)
public:
    explicit SettingsQuestion(Question question, QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_q.title; }
    [[nodiscard]] QString body() const { return m_q.body; }
    [[nodiscard]] QVariantList choices() const;
    [[nodiscard]] QString focusValue() const { return m_q.focusValue; }
    [[nodiscard]] QString initialText() const { return m_q.initialText; }
    [[nodiscard]] QString hint() const { return m_q.hint; }
    [[nodiscard]] QString errorText() const { return m_q.errorText; }
    [[nodiscard]] bool obscure() const { return m_q.obscure; }
    [[nodiscard]] bool digitsOnly() const { return m_q.digitsOnly; }
    [[nodiscard]] int maxLength() const { return m_q.maxLength; }
    [[nodiscard]] QString okLabel() const { return m_q.okLabel; }
    [[nodiscard]] const std::optional<QString>& result() const { return m_result; }

    // The first answer counts; the dialog closes on `finished`.
    Q_INVOKABLE void answer(const QString& value);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void finished();

private:
    Question m_q;
    std::optional<QString> m_result;
    bool m_done{false};
};

} // namespace tarvo::features::settings
