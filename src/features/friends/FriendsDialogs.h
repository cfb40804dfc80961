#pragma once

// The small questions of the friends pages, each made for one question, shown by its view and
// answered once: the two names of a friendship, the user's own friend name, and the share
// dialogs (which of several channels or titles was meant, and why a share cannot be opened).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::friends {

// Friend names are at most this many characters.
inline constexpr int kFriendNameMaxLength = 60;

// What the name prompt answers: what the friend will see this user as, and what this user calls
// the friend; both trimmed, either may be empty.
struct FriendNames {
    QString alias;
    QString nick;
};

class FriendNamesPromptState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    Q_PROPERTY(QString friendName READ friendName CONSTANT)
    Q_PROPERTY(QString currentNick READ currentNick CONSTANT)
    Q_PROPERTY(QString currentAlias READ currentAlias CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    FriendNamesPromptState(QString friendName, QString currentAlias, QString currentNick, QObject* parent = nullptr);
    [[nodiscard]] QString friendName() const { return m_name; }
    [[nodiscard]] QString currentNick() const { return m_nick; }
    [[nodiscard]] QString currentAlias() const { return m_alias; }
    [[nodiscard]] int maxLength() const { return kFriendNameMaxLength; }
    [[nodiscard]] const std::optional<FriendNames>& answer() const { return m_answer; }

    Q_INVOKABLE void save(const QString& nick, const QString& alias);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void finished();

private:
    QString m_name;
    QString m_alias;
    QString m_nick;
    std::optional<FriendNames> m_answer;
    bool m_done{false};
};

class OwnNamePromptState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    Q_PROPERTY(QString currentName READ currentName CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    explicit OwnNamePromptState(QString currentName, QObject* parent = nullptr);
    [[nodiscard]] QString currentName() const { return m_name; }
    [[nodiscard]] int maxLength() const { return kFriendNameMaxLength; }
    // The trimmed text after Save (possibly empty); none after Cancel.
    [[nodiscard]] const std::optional<QString>& answer() const { return m_answer; }

    Q_INVOKABLE void save(const QString& typed);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void finished();

private:
    QString m_name;
    std::optional<QString> m_answer;
    bool m_done{false};
};

// A title, a body, rows to pick from (none for a notice) and one button that answers nothing.
class ShareQuestionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QStringList rows READ rows CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)

public:
    ShareQuestionState(QString title, QString body, QStringList rows, QString buttonText, QObject* parent = nullptr);
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString body() const { return m_body; }
    [[nodiscard]] QStringList rows() const { return m_rows; }
    [[nodiscard]] QString buttonText() const { return m_button; }
    // The picked row; none after the button, Back or a tap outside.
    [[nodiscard]] std::optional<int> answer() const { return m_answer; }

    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void finished();

private:
    QString m_title;
    QString m_body;
    QStringList m_rows;
    QString m_button;
    std::optional<int> m_answer;
    bool m_done{false};
};

// The spinner over a share's lookup: the flow closes it; Back closes it too, and the flow then
// does not close it again.
class ShareSpinnerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
public:
    using QObject::QObject;
    void close() { Q_EMIT closeRequested(); }
Q_SIGNALS:
    void closeRequested();
};

} // namespace tarvo::features::friends
