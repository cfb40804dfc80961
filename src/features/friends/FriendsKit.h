#pragma once

// What the friends pages share: the questions and pages a state asks for (the presenter gives
// the real dialogs, tests their own answers), the snack bar a page shows, and the friend rows.

#include "core/utils/Clock.h"
#include "features/friends/FriendsDialogs.h"
#include "state/lists/RowListModel.h"
#include "state/notifications/NotificationBadge.h"
#include "state/shares/SharedItems.h"
#include "state/vod/VodTabSeams.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::features::friends {

struct FriendsPages {
    // The name prompt: the two names, or none when cancelled.
    std::function<QCoro::Task<std::optional<FriendNames>>(QString friendName, QString alias, QString nick)> promptNames;
    // The own-name prompt: the trimmed text, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString current)> promptOwnName;
    // A yes-or-no question with a red confirm button; true only after it.
    std::function<QCoro::Task<bool>(QString title, QString body, QString confirmText)> confirm;
    // Each completes when its page closes.
    std::function<QCoro::Task<>()> openFriends;
    std::function<QCoro::Task<>()> openSharedWithMe;
    std::function<QCoro::Task<>()> openSharedByMe;
    std::function<QCoro::Task<>(state::SharedItem share)> openShared;
    std::function<QCoro::Task<>(state::SentShare share)> openSent;
};

// One snack bar of a page: a new text replaces the last and gets its own full time.
class FriendsToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by a friends page")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr qint64 kShownMs = 4000;
    using QObject::QObject;
    ~FriendsToast() override;
    [[nodiscard]] QString text() const { return m_text; }
    void say(const QString& text);
Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    Clock::TimerId m_timer{0};
};

// The artwork of a share in a list: its logo, else (films and series with a reference id) the
// poster the poster lookup finds, none while it looks. Each lookup it starts tells `changed`
// when it answers.
class SharePosters {
public:
    SharePosters(QObject* owner, std::function<void()> changed) : m_owner(owner), m_changed(std::move(changed)) {}
    [[nodiscard]] QString artwork(state::Container* container, const QString& kind, const QString& referenceId,
                                  const QString& title, const QString& logo);

private:
    QObject* m_owner;
    std::function<void()> m_changed;
    QSet<QString> m_watched;
};

// A friend as the friends pages list it. Roles: "kind" ("heading", "incoming", "pending",
// "friend", "hint"), "name", "detail", "initial", "code", "selected".
struct FriendRow {
    QString rowKey;
    QString kind;
    QString name;
    QString detail;
    QString initial;
    QString code;
    bool selected{false};
    bool operator==(const FriendRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<FriendRow>> roles();
};

// The avatar letter: the first character of the display name, upper-cased.
[[nodiscard]] QString friendInitial(const QString& displayName);

} // namespace tarvo::features::friends
