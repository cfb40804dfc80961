/*
 * Stores, per playlist, a JSON array of content ids in the database cache and reads it back as a
 * set. Both ids and record go through storedList, which turns a missing, expired, malformed or
 * unreadable entry into an empty list. Ids are trimmed on the way in, so both methods build the
 * same key for a playlist.
 */
#include "data/repositories/ProviderStubs.h"

#include "core/utils/Log.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>

namespace tarvo {

namespace {

QCoro::Task<QStringList> storedList(db::AppDatabase* database, QString key) {
    QStringList out;
    try {
        auto ask = database->getCache(key, std::chrono::milliseconds(ProviderStubs::kMaxAgeMs));
        const auto text = co_await std::move(ask);
        if (!text) co_return out;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
        if (!doc.isArray()) co_return out;
        // Entries that are not strings are turned into text instead of being dropped: the number
        // 12345 becomes "12345", and null, an object or an array becomes its compact JSON.
        // QJsonDocument takes no bare value, so such an entry is wrapped in an array and the outer
        // brackets are cut off again.
        for (const QJsonValue& v : doc.array()) {
            if (v.isString()) out << v.toString();
            else if (v.isDouble()) out << QString::number(v.toDouble(), 'g', 17);
            else if (v.isBool()) out << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else
                out << QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        }
    } catch (...) {
        log::caught(u"storedList");
        // Drops what was gathered before the failure, so callers never get half a list.
        out.clear();
    }
    co_return out;
}

} // namespace

QString ProviderStubs::keyFor(const QString& playlistId) { return QStringLiteral("provider_stubs_v1:") + playlistId; }

QCoro::Task<QSet<QString>> ProviderStubs::ids(db::AppDatabase* database, QString playlistId) {
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) co_return QSet<QString>{};
    auto task = storedList(database, keyFor(id));
    const QStringList list = co_await std::move(task);
    co_return QSet<QString>(list.begin(), list.end());
}

QCoro::Task<> ProviderStubs::record(db::AppDatabase* database, QString contentId, QString playlistId) {
    const QString title = contentId.trimmed();
    const QString playlist = playlistId.trimmed();
    if (title.isEmpty() || playlist.isEmpty()) co_return;
    try {
        auto task = storedList(database, keyFor(playlist));
        QStringList list = co_await std::move(task);
        // A title already listed keeps its place, and nothing is written.
        if (list.contains(title)) co_return;
        // New titles go to the end, so trimming from the front forgets the oldest: 400 stored plus
        // this one makes 401, and one is removed.
        list << title;
        while (list.size() > kMaxIds) list.removeFirst();
        auto write = database->putCache(
            keyFor(playlist),
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact)));
        co_await std::move(write);
    } catch (...) {
        log::caught(u"ProviderStubs.record");
        // Only a belt filter is lost.
    }
}

} // namespace tarvo
