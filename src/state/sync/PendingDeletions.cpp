#include "state/sync/PendingDeletions.h"

#include "core/utils/Log.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tarvo::state {

QJsonArray PendingDeletions::queued() const {
    if (!m_prefs) return {};
    const auto v = m_prefs->value(kPendingDeletionsKey);
    QJsonArray out;
    if (v && v->isArray())
        for (const QJsonValue& item : v->toArray())
            if (item.isObject()) out.append(item);
    return out;
}

void PendingDeletions::add(const QString& contentId, const QString& contentType, const QString& kind,
                           const QString& playlistId, const std::optional<QString>& groupKey) {
    if (!m_prefs || kind.isEmpty()) return;
    QJsonObject row{{u"kind"_s, kind},
                    {u"content_type"_s, contentType},
                    {u"content_id"_s, contentId},
                    {u"playlist_id"_s, playlistId}};
    if (groupKey) row.insert(u"group_key"_s, groupKey->trimmed().toLower());
    QJsonArray all = queued();
    if (all.contains(row)) return;
    all.append(row);
    m_prefs->setValue(kPendingDeletionsKey, all);
}

QCoro::Task<bool> PendingDeletions::flush(Sender send) {
    const QJsonArray all = queued();
    if (all.isEmpty()) co_return true;
    QStringList kinds;
    for (const QJsonValue& v : all) {
        const QString kind = v.toObject().value(u"kind").toString();
        if (!kinds.contains(kind)) kinds.append(kind);
    }
    bool allDelivered = true;
    for (const QString& kind : kinds) {
        QJsonArray items;
        for (const QJsonValue& v : all)
            if (v.toObject().value(u"kind").toString() == kind) items.append(v);
        QCoro::Task<std::optional<qint64>> sending = send(kind, items);
        const std::optional<qint64> removed = co_await std::move(sending);
        if (!removed) {
            allDelivered = false;
            log::line(u"XSYNC", u"tombstones of %1 kept (%2 queued)"_s.arg(kind).arg(items.size()));
            continue;
        }
        log::line(u"XSYNC",
                  u"tombstones of %1 delivered (%2 sent, %3 removed)"_s.arg(kind).arg(items.size()).arg(*removed));
        if (!m_prefs) co_return false;
        QJsonArray rest;
        for (const QJsonValue& v : queued())
            if (!items.contains(v)) rest.append(v);
        if (rest.isEmpty()) m_prefs->remove(kPendingDeletionsKey);
        else m_prefs->setValue(kPendingDeletionsKey, rest);
    }
    co_return allDelivered;
}

} // namespace tarvo::state
