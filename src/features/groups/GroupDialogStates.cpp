/*
 * Settles each dialog's single answer: the first call stores the result and then signals the end,
 * and later calls are ignored, so a double press cannot change it.
 */
#include "features/groups/GroupDialogStates.h"

namespace tarvo::features::groups {

std::optional<QString> groupNameAnswer(const QString& typed) {
    // The field stops at the limit already; a pasted or restored longer text is cut the same way.
    const QString name = typed.left(kGroupNameMaxLength).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> renameAnswer(const std::optional<QString>& given, const QString& oldName) {
    if (!given) return std::nullopt;
    const QString name = given->trimmed();
    // With the old name "Kids", " Kids " gives none, while "kids" counts as a new name.
    if (name.isEmpty() || name == oldName) return std::nullopt;
    return name;
}

GroupNamePromptState::GroupNamePromptState(QString titleKey, QString initialText, QObject* parent)
    : QObject(parent), m_titleKey(std::move(titleKey)), m_initial(initialText.left(kGroupNameMaxLength)) {}

void GroupNamePromptState::save(const QString& typed) {
    if (m_done) return;
    m_done = true;
    m_answer = groupNameAnswer(typed);
    // The result must be stored before this signal, because listeners read it in their slot.
    Q_EMIT finished();
}

void GroupNamePromptState::cancel() {
    if (m_done) return;
    m_done = true;
    m_answer.reset();
    Q_EMIT finished();
}

GroupDeleteConfirmState::GroupDeleteConfirmState(QString groupName, QObject* parent)
    : QObject(parent), m_name(std::move(groupName)) {}

void GroupDeleteConfirmState::answer(bool remove) {
    if (m_done) return;
    m_done = true;
    m_confirmed = remove;
    Q_EMIT finished();
}

} // namespace tarvo::features::groups
