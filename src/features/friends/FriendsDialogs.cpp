/*
 * Keeps the outcome of questions that are answered once. The first save, choose, cancel or dismiss
 * sets m_done and later calls do nothing, so finished is emitted at most once and the answer
 * cannot change after it. The answer is stored before finished goes out, because a directly
 * connected listener reads it during the signal.
 */
#include "features/friends/FriendsDialogs.h"

namespace tarvo::features::friends {

FriendNamesPromptState::FriendNamesPromptState(QString friendName, QString currentAlias, QString currentNick,
                                               QObject* parent)
    : QObject(parent), m_name(std::move(friendName)), m_alias(std::move(currentAlias)), m_nick(std::move(currentNick)) {
}

void FriendNamesPromptState::save(const QString& nick, const QString& alias) {
    if (m_done) return;
    m_done = true;
    // Trimmed before it is cut, so leading spaces do not use up the length. FriendNames takes the
    // alias first, the reverse of the parameters here.
    m_answer = FriendNames{alias.trimmed().left(kFriendNameMaxLength), nick.trimmed().left(kFriendNameMaxLength)};
    Q_EMIT finished();
}

void FriendNamesPromptState::cancel() {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished();
}

OwnNamePromptState::OwnNamePromptState(QString currentName, QObject* parent)
    : QObject(parent), m_name(std::move(currentName)) {}

void OwnNamePromptState::save(const QString& typed) {
    if (m_done) return;
    m_done = true;
    m_answer = typed.trimmed().left(kFriendNameMaxLength);
    Q_EMIT finished();
}

void OwnNamePromptState::cancel() {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished();
}

ShareQuestionState::ShareQuestionState(QString title, QString body, QStringList rows, QString buttonText,
                                       QObject* parent)
    : QObject(parent), m_title(std::move(title)), m_body(std::move(body)), m_rows(std::move(rows)),
      m_button(std::move(buttonText)) {}

void ShareQuestionState::choose(int row) {
    // A row outside the list leaves the question open.
    if (m_done || row < 0 || row >= m_rows.size()) return;
    m_done = true;
    m_answer = row;
    Q_EMIT finished();
}

void ShareQuestionState::dismiss() {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished();
}

} // namespace tarvo::features::friends
