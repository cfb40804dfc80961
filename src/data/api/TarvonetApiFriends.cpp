// The friends and shares operations of the service client: one endpoint, the operation named in
// "method". An answer counts only when its "ok" is true.

#include "data/api/TarvonetApi.h"

#include "data/api/TarvonetReaders.h"

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

namespace {

// Starts the field list of one operation. The identity is not added here, because friends() puts
// it in front.
Fields methodFields(const QString& method) {
    Fields fields;
    fields.add(u"method"_s, method);
    return fields;
}

// The gate for reading an answer: a request that went through can still report that the operation
// failed, and its other fields are then ignored.
bool succeeded(const QJsonObject& answer) { return exactlyTrue(answer.value(u"ok")); }

} // namespace

// Puts the identity first and copies the caller's fields behind it in their order, so a lookup
// goes out as device_id, device_key, method, code. Callers must not add the identity themselves.
// The answer is returned unjudged; testing "ok" is left to each operation.
QCoro::Task<QJsonObject> TarvonetApi::friends(LinkInfo link, Fields fields) {
    Fields all = identityFields(link);
    for (const auto& [key, value] : fields.items()) all.add(key, value);
    QCoro::Task<QJsonObject> asking = post(u"friends"_s, std::move(all));
    co_return co_await std::move(asking);
}

QCoro::Task<FriendList> TarvonetApi::friendsList(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = friends(link, methodFields(u"list"_s));
    const QJsonObject answer = co_await std::move(asking);
    // An answer that is not ok looks the same as having no friends; a failed request throws
    // instead.
    co_return succeeded(answer) ? FriendList::fromJson(answer) : FriendList{};
}

QCoro::Task<std::optional<FriendLookup>> TarvonetApi::lookupFriend(LinkInfo link, QString code) {
    Fields fields = methodFields(u"lookup"_s);
    fields.add(u"code"_s, code);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    // Nullopt means that the service did not confirm the lookup, while a transport failure arrives
    // as an exception.
    if (!succeeded(answer)) co_return std::nullopt;
    co_return FriendLookup::fromJson(answer);
}

QCoro::Task<std::optional<QString>> TarvonetApi::requestFriend(LinkInfo link, QString code,
                                                               std::optional<QString> alias,
                                                               std::optional<QString> nickname) {
    Fields fields = methodFields(u"request"_s);
    fields.add(u"code"_s, code);
    // An absent name is left out, but an empty one is sent, so the service can tell "not given"
    // from "blank".
    if (alias) fields.add(u"alias"_s, *alias);
    if (nickname) fields.add(u"nickname"_s, *nickname);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    if (!succeeded(answer)) co_return std::nullopt;
    // Hands on the service's own status word; nullopt is kept for a request that was not accepted,
    // so a present but empty text still means success.
    co_return textOr(answer.value(u"status"));
}

QCoro::Task<bool> TarvonetApi::respondFriend(LinkInfo link, QString code, bool accept, std::optional<QString> alias,
                                             std::optional<QString> nickname) {
    Fields fields = methodFields(u"respond"_s);
    // The decision is sent for both outcomes, so declining is a request of its own and not the
    // lack of one.
    fields.add(u"code"_s, code).add(u"accept"_s, accept);
    if (alias) fields.add(u"alias"_s, *alias);
    if (nickname) fields.add(u"nickname"_s, *nickname);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return succeeded(answer);
}

QCoro::Task<bool> TarvonetApi::removeFriend(LinkInfo link, QString code) {
    Fields fields = methodFields(u"remove"_s);
    fields.add(u"code"_s, code);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return succeeded(answer);
}

QCoro::Task<bool> TarvonetApi::setFriendNames(LinkInfo link, QString code, QString alias, QString nickname) {
    Fields fields = methodFields(u"alias_set"_s);
    // Both names are sent each time, even when empty, so a caller who changes one must pass the
    // current value of the other along with it.
    fields.add(u"code"_s, code).add(u"alias"_s, alias).add(u"nickname"_s, nickname);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return succeeded(answer);
}

QCoro::Task<std::optional<FriendProfile>> TarvonetApi::myFriendProfile(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = friends(link, methodFields(u"profile_get"_s));
    const QJsonObject answer = co_await std::move(asking);
    if (!succeeded(answer)) co_return std::nullopt;
    co_return FriendProfile::fromJson(answer);
}

QCoro::Task<std::optional<FriendProfile>> TarvonetApi::setFriendName(LinkInfo link, QString name) {
    Fields fields = methodFields(u"profile_set"_s);
    fields.add(u"name"_s, name);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    if (!succeeded(answer)) co_return std::nullopt;
    // The answer is read like that of myFriendProfile, so the caller gets the profile without
    // asking a second time.
    co_return FriendProfile::fromJson(answer);
}

QCoro::Task<qint64> TarvonetApi::shareContent(LinkInfo link, ShareContent content, QStringList codes, QString note) {
    // Without recipients there is nobody to send to, and 0 is also what an unconfirmed share
    // returns.
    if (codes.isEmpty()) co_return 0;
    Fields fields = methodFields(u"share_send"_s);
    // The logo and the note are left out when they have nothing to say, the other fields are sent
    // regardless. The note is trimmed for both the test and the value: " hi " goes out as "hi",
    // and a note of blanks is not sent.
    fields.add(u"to"_s, QJsonArray::fromStringList(codes))
        .add(u"kind"_s, content.kind)
        .add(u"ref_id"_s, content.refId)
        .add(u"title"_s, content.title)
        .addIf(!content.logo.isEmpty(), u"logo"_s, content.logo)
        .add(u"extra"_s, content.extra)
        .addIf(!note.trimmed().isEmpty(), u"note"_s, note.trimmed());
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return succeeded(answer) ? intOrParsed(answer.value(u"sent")) : 0;
}

// Folds "not answered" into an empty inbox. Callers that would clear what they show on an empty
// result need shareInboxIfAnswered, which keeps the two apart. Exceptions pass through both.
QCoro::Task<ShareInbox> TarvonetApi::shareInbox(LinkInfo link) {
    QCoro::Task<std::optional<ShareInbox>> asking = shareInboxIfAnswered(std::move(link));
    const std::optional<ShareInbox> inbox = co_await std::move(asking);
    co_return inbox.value_or(ShareInbox{});
}

QCoro::Task<std::optional<ShareInbox>> TarvonetApi::shareInboxIfAnswered(LinkInfo link) {
    Fields fields = methodFields(u"share_inbox"_s);
    fields.add(u"limit"_s, kShareListLimit);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    if (!succeeded(answer)) co_return std::nullopt;
    co_return ShareInbox::fromJson(answer);
}

QCoro::Task<QList<SentShare>> TarvonetApi::sentShares(LinkInfo link) {
    Fields fields = methodFields(u"share_sent"_s);
    fields.add(u"limit"_s, kShareListLimit);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    QList<SentShare> shares;
    // The list is still empty here, so an unconfirmed answer reads as no shares sent.
    if (!succeeded(answer)) co_return shares;
    for (const QJsonObject& o : listOfObjects(answer.value(u"shares"))) shares.append(SentShare::fromJson(o));
    co_return shares;
}

QCoro::Task<> TarvonetApi::reportShareOpened(LinkInfo link, qint64 id) {
    // Such an id cannot name a share, so the coroutine ends without a request and the caller needs
    // no check of its own.
    if (id <= 0) co_return;
    Fields fields = methodFields(u"share_opened"_s);
    fields.add(u"id"_s, id);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    co_await std::move(asking);
}

QCoro::Task<> TarvonetApi::deleteShare(LinkInfo link, qint64 id) {
    Fields fields = methodFields(u"share_delete"_s);
    fields.add(u"id"_s, id);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    // The answer is dropped; only an exception tells the caller that something went wrong.
    co_await std::move(asking);
}

QCoro::Task<> TarvonetApi::markSharesSeen(LinkInfo link, QList<qint64> ids) {
    // All ids travel in one request, so marking a full inbox costs a single round trip.
    QJsonArray list;
    for (const qint64 id : ids) list.append(id);
    Fields fields = methodFields(u"share_seen"_s);
    fields.add(u"ids"_s, list);
    QCoro::Task<QJsonObject> asking = friends(link, std::move(fields));
    co_await std::move(asking);
}

} // namespace tarvo::tarvonet
