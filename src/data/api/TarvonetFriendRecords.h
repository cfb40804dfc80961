#pragma once

// The friends and shares answers of the maker's service, as the friends endpoint gives them.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::tarvonet {

struct Friend {
    QString name;
    QString code;
    std::optional<QString> mine; // the name this user gave the friend to see
    std::optional<QString> nick; // the name this user gives the friend
    // The name trimmed; "TarvoTV user" when that is empty.
    [[nodiscard]] QString displayName() const;
    // mine / nick trimmed; none when missing or blank.
    [[nodiscard]] std::optional<QString> myAlias() const;
    [[nodiscard]] std::optional<QString> myNickname() const;
    [[nodiscard]] static Friend fromJson(const QJsonObject& o);
    friend bool operator==(const Friend&, const Friend&) = default;
};

struct FriendList {
    QList<Friend> friends;
    QList<Friend> incoming;
    QList<Friend> outgoing;
    [[nodiscard]] static FriendList fromJson(const QJsonObject& answer);
    friend bool operator==(const FriendList&, const FriendList&) = default;
};

struct FriendLookup {
    bool found{false};
    QString name;
    QString status{QStringLiteral("none")};
    [[nodiscard]] static FriendLookup fromJson(const QJsonObject& answer);
    friend bool operator==(const FriendLookup&, const FriendLookup&) = default;
};

struct FriendProfile {
    QString name;
    QString code;
    [[nodiscard]] static FriendProfile fromJson(const QJsonObject& answer);
    friend bool operator==(const FriendProfile&, const FriendProfile&) = default;
};

// The programme that was on air when a channel was shared (times in UTC).
struct SharedProgramme {
    QString title;
    QDateTime start;
    QDateTime end;
    // From the extras' "progTitle", "progStart" and "progEnd" (epoch seconds, as numbers or
    // numeric text); none without a title, without either time, or when it does not end after it
    // starts.
    [[nodiscard]] static std::optional<SharedProgramme> fromExtra(const std::optional<QJsonObject>& extra);
    [[nodiscard]] bool hasStarted(const QDateTime& now) const { return now >= start; }
    [[nodiscard]] bool hasEnded(const QDateTime& now) const { return now > end; }
    // Seconds from the later of now and the start to the end; none once it has ended.
    [[nodiscard]] std::optional<qint64> timeLeft(const QDateTime& now) const;
    // 0..1 of the way through; none before the start.
    [[nodiscard]] std::optional<double> progress(const QDateTime& now) const;
    friend bool operator==(const SharedProgramme&, const SharedProgramme&) = default;
};

struct SharedItem {
    qint64 id{0};
    QString kind;
    std::optional<QString> refId;
    QString title;
    std::optional<QString> logo;
    std::optional<QJsonObject> extra;
    std::optional<QString> note;
    bool seen{false};
    qint64 ts{0};
    QString fromName{QStringLiteral("A friend")};
    QString fromCode;
    [[nodiscard]] std::optional<SharedProgramme> programme() const { return SharedProgramme::fromExtra(extra); }
    [[nodiscard]] static SharedItem fromJson(const QJsonObject& o);
    // The object fromJson reads back into an equal record (the inbox cache).
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const SharedItem&, const SharedItem&) = default;
};

struct ShareInbox {
    QList<SharedItem> shares;
    qint64 unseen{0};
    [[nodiscard]] static ShareInbox fromJson(const QJsonObject& answer);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const ShareInbox&, const ShareInbox&) = default;
};

struct SentShare {
    qint64 id{0};
    QString kind;
    std::optional<QString> refId;
    QString title;
    std::optional<QString> logo;
    std::optional<QJsonObject> extra;
    qint64 ts{0};
    QString toName{QStringLiteral("A friend")};
    bool seen{false};
    std::optional<qint64> seenTs;
    [[nodiscard]] static SentShare fromJson(const QJsonObject& o);
    friend bool operator==(const SentShare&, const SentShare&) = default;
};

// What a share sends: kind ("channel", "movie", "series"), the sender's reference id, title,
// logo (may be empty) and the hints the receiver finds its own copy by.
struct ShareContent {
    QString kind;
    QString refId;
    QString title;
    QString logo;
    QJsonObject extra;
};

} // namespace tarvo::tarvonet
