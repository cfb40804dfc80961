#pragma once

// The two small dialogs of media groups: the name prompt and the deletion question. Each is made
// for one question, shown by its view, and answered once; the view only lays it out.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::groups {

// A group name is at most this many characters.
inline constexpr int kGroupNameMaxLength = 30;

// What a Save with `typed` answers: the text trimmed and cut to the limit, none when nothing is left.
[[nodiscard]] std::optional<QString> groupNameAnswer(const QString& typed);

// The rename rule: the new name to store, or none when the user gave none or the same name again
// (exact comparison after trimming).
[[nodiscard]] std::optional<QString> renameAnswer(const std::optional<QString>& given, const QString& oldName);

class GroupNamePromptState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group dialogs")
    // The text key of the title, so that the title follows a change of language.
    Q_PROPERTY(QString titleKey READ titleKey CONSTANT)
    Q_PROPERTY(QString initialText READ initialText CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    GroupNamePromptState(QString titleKey, QString initialText, QObject* parent = nullptr);

    [[nodiscard]] QString titleKey() const { return m_titleKey; }
    [[nodiscard]] QString initialText() const { return m_initial; }
    [[nodiscard]] int maxLength() const { return kGroupNameMaxLength; }
    // None until Save, and after Cancel, Back or a dismissal.
    [[nodiscard]] const std::optional<QString>& answer() const { return m_answer; }
    [[nodiscard]] bool answered() const { return m_done; }

    Q_INVOKABLE void save(const QString& typed);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    // The view closes the dialog on this.
    void finished();

private:
    QString m_titleKey;
    QString m_initial;
    std::optional<QString> m_answer;
    bool m_done{false};
};

class GroupDeleteConfirmState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group dialogs")
    Q_PROPERTY(QString groupName READ groupName CONSTANT)

public:
    explicit GroupDeleteConfirmState(QString groupName, QObject* parent = nullptr);

    [[nodiscard]] QString groupName() const { return m_name; }
    // True only after Delete.
    [[nodiscard]] bool confirmed() const { return m_confirmed; }

    Q_INVOKABLE void answer(bool remove);

Q_SIGNALS:
    void finished();

private:
    QString m_name;
    bool m_confirmed{false};
    bool m_done{false};
};

} // namespace tarvo::features::groups
