#include "data/repositories/CategoryCounter.h"

#include "core/utils/Clock.h"
#include "data/database/AppDatabase.h"
#include "data/sources/XtreamTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarvo {

namespace {

qint64 nowMs() { return Clock::instance().nowMs(); }

std::optional<qint64> integerOf(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d) return std::nullopt;
    return static_cast<qint64>(d);
}

QSet<QString> textSet(const QJsonValue& v) {
    QSet<QString> out;
    if (!v.isArray()) return out;
    for (const QJsonValue& item : v.toArray())
        out.insert(item.isString() ? item.toString() : item.toVariant().toString());
    return out;
}

std::optional<QJsonObject> objectOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// One JSON value as text (a bare value, which QJsonDocument does not write on its own).
QString jsonText(const QJsonValue& v) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QJsonObject byObject(const QHash<QString, qint64>& by) {
    QJsonObject o;
    for (auto it = by.begin(); it != by.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

QJsonArray sortedArray(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return QJsonArray::fromStringList(list);
}

// The records' keys in the order the stored form gives them.
QString objectText(const QList<std::pair<const char*, QJsonValue>>& fields) {
    QString out = QStringLiteral("{");
    for (const auto& [key, value] : fields) {
        if (out.size() > 1) out += u',';
        out += jsonText(QString::fromLatin1(key)) + u':' + jsonText(value);
    }
    return out + u'}';
}

constexpr auto kTtl = std::chrono::milliseconds(kCountRecordTtlMs);

// A record within its lifetime; none when it is missing or cannot be read.
QCoro::Task<std::optional<db::CacheAge>> readRecord(db::AppDatabase& database, QString key) {
    try {
        QCoro::Task<std::optional<db::CacheAge>> reading = database.getCacheWithAge(std::move(key), kTtl);
        co_return co_await std::move(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

QString adultModeName(AdultVisibility visibility) {
    return visibility == AdultVisibility::visible ? QStringLiteral("visible") : QStringLiteral("hidden");
}

QString countStatsKey(const QString& kind, const QString& mode, const QString& playlistId) {
    return QStringLiteral("catalogue_stats:%1:%2:%3").arg(kind, mode, playlistId);
}

QString countProgressKey(const QString& kind, const QString& mode, const QString& playlistId) {
    return QStringLiteral("catalogue_stats_progress:%1:%2:%3").arg(kind, mode, playlistId);
}

QHash<QString, qint64> decodeCountBy(const QJsonValue& value) {
    QHash<QString, qint64> out;
    if (!value.isObject()) return out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (const auto n = integerOf(it.value())) {
            out.insert(it.key(), *n);
            continue;
        }
        bool ok = false;
        const qint64 parsed = (it.value().isString() ? it.value().toString() : jsonText(it.value())).toLongLong(&ok);
        if (ok) out.insert(it.key(), parsed);
    }
    return out;
}

bool countOlderThanTtl(qint64 sinceMs, qint64 now) { return now - sinceMs > kCountRecordTtlMs; }

std::optional<FinishedCount> decodeFinishedCount(const QString& text, qint64 now) {
    const auto o = objectOf(text);
    if (!o) return std::nullopt;
    if (o->contains(u"complete") && o->value(u"complete") == QJsonValue(false)) return std::nullopt;
    const auto since = integerOf(o->value(u"since"));
    if (since && countOlderThanTtl(*since, now)) return std::nullopt;
    const auto total = integerOf(o->value(u"total"));
    if (!total) return std::nullopt;
    FinishedCount f;
    f.by = decodeCountBy(o->value(u"by"));
    f.hidden = textSet(o->value(u"hidden"));
    if (o->value(u"mode").isString()) f.mode = o->value(u"mode").toString();
    f.since = since;
    f.total = *total;
    return f;
}

std::optional<PartialCount> decodePartialCount(const QString& text, const QString& mode, qint64 now) {
    const auto o = objectOf(text);
    if (!o) return std::nullopt;
    if (o->value(u"mode") != QJsonValue(mode)) return std::nullopt;
    const auto since = integerOf(o->value(u"since"));
    if (!since || countOlderThanTtl(*since, now)) return std::nullopt;
    PartialCount p;
    p.by = decodeCountBy(o->value(u"by"));
    p.skip = decodeCountBy(o->value(u"skip"));
    p.failed = textSet(o->value(u"failed"));
    p.of = integerOf(o->value(u"of")).value_or(0);
    p.since = *since;
    return p;
}

QCoro::Task<std::unique_ptr<CategoryCounter>> CategoryCounter::open(QList<Category> categories, CountFn count,
                                                                    db::AppDatabase& database, StopFn stop,
                                                                    QString kind, QSet<QString> hidden,
                                                                    AdultVisibility visibility, QString playlistId) {
    std::unique_ptr<CategoryCounter> c(new CategoryCounter());
    c->m_database = &database;
    c->m_kind = std::move(kind);
    c->m_playlistId = std::move(playlistId);
    c->m_mode = adultModeName(visibility);
    c->m_count = std::move(count);
    c->m_stop = std::move(stop);
    c->m_hidden = std::move(hidden);
    c->m_since = nowMs();
    for (const Category& cat : categories) c->m_ids.insert(cat.categoryId());
    QCoro::Task<> finished = c->absorbFinished();
    co_await std::move(finished);
    QCoro::Task<> saved = c->absorbSaved();
    co_await std::move(saved);
    c->m_failedBefore = c->m_failed;
    c->m_resumed = !c->m_by.isEmpty();
    c->buildWork(categories);
    co_return c;
}

QCoro::Task<> CategoryCounter::absorbFinished() {
    QCoro::Task<std::optional<db::CacheAge>> reading = readRecord(*m_database,
                                                                  countStatsKey(m_kind, m_mode, m_playlistId));
    const std::optional<db::CacheAge> stored = co_await std::move(reading);
    if (!stored) co_return;
    const qint64 now = nowMs();
    const auto record = decodeFinishedCount(stored->payload, now);
    if (!record || (record->mode && *record->mode != m_mode)) co_return;
    bool foreign = false;
    for (auto it = record->by.begin(); it != record->by.end(); ++it) {
        if (m_ids.contains(it.key())) {
            m_by.insert(it.key(), it.value());
        } else {
            foreign = true;
        }
    }
    m_since = std::min(m_since, record->since.value_or(now - stored->ageMs));
    m_finalSaved = complete() && !foreign && record->mode == m_mode && record->hidden.size() == m_hidden.size() &&
                   std::all_of(record->hidden.begin(), record->hidden.end(),
                               [this](const QString& id) { return m_hidden.contains(id); });
}

QCoro::Task<> CategoryCounter::absorbSaved() {
    QCoro::Task<std::optional<db::CacheAge>> reading = readRecord(*m_database,
                                                                  countProgressKey(m_kind, m_mode, m_playlistId));
    const std::optional<db::CacheAge> stored = co_await std::move(reading);
    if (!stored) co_return;
    const auto record = decodePartialCount(stored->payload, m_mode, nowMs());
    if (!record) co_return;
    for (auto it = record->by.begin(); it != record->by.end(); ++it) {
        if (m_ids.contains(it.key()) && !m_by.contains(it.key())) m_by.insert(it.key(), it.value());
    }
    for (const QString& id : record->failed) {
        if (m_ids.contains(id) && !m_by.contains(id)) m_failed.insert(id);
    }
    for (auto it = record->skip.begin(); it != record->skip.end(); ++it) {
        if (!m_ids.contains(it.key()) || m_by.contains(it.key())) continue;
        m_skip[it.key()] = std::max(m_skip.value(it.key(), 0), it.value());
    }
    m_since = std::min(m_since, record->since);
}

void CategoryCounter::buildWork(const QList<Category>& categories) {
    const qint64 now = nowMs();
    QSet<QString> seen;
    QList<Category> fresh;
    QList<Category> failedEarlier;
    for (const Category& cat : categories) {
        const QString& id = cat.categoryId();
        if (seen.contains(id)) continue;
        seen.insert(id);
        if (m_by.contains(id) || m_skip.value(id, 0) > now) continue;
        (m_failed.contains(id) ? failedEarlier : fresh).append(cat);
    }
    m_work = fresh + failedEarlier;
}

qint64 CategoryCounter::total() const {
    qint64 sum = 0;
    for (const qint64 n : m_by) sum += n;
    return sum;
}

CatalogueStats CategoryCounter::stats(const QList<Category>& categories) const {
    return CatalogueStats{total(), m_by, categories, complete(), categories.size()};
}

QCoro::Task<CategoryCounter::Tried> CategoryCounter::countNow(const Category& category) {
    const QString id = category.categoryId();
    try {
        QCoro::Task<qint64> counting = m_count(category);
        const qint64 n = co_await std::move(counting);
        m_by.insert(id, n);
        m_failed.remove(id);
        m_skip.remove(id);
        ++m_stepsSinceSave;
        m_dirty = true;
        co_return Tried::counted;
    } catch (const ProviderPausedException&) {
        m_paused = true;
        co_return Tried::paused;
    } catch (...) {
        m_failed.insert(id);
        m_dirty = true;
        co_return Tried::failed;
    }
}

void CategoryCounter::rest(const QString& id) {
    m_skip[id] = nowMs() + kCountRestMs;
    m_dirty = true;
}

QCoro::Task<bool> CategoryCounter::next() {
    if (m_paused) co_return false;
    while (m_workPos < m_work.size() && m_by.contains(m_work.at(m_workPos).categoryId())) ++m_workPos;
    if (m_workPos < m_work.size()) {
        const Category category = m_work.at(m_workPos++);
        QCoro::Task<Tried> trying = countNow(category);
        const Tried tried = co_await std::move(trying);
        if (tried == Tried::paused) {
            --m_workPos;
            co_return false;
        }
        if (tried == Tried::failed) {
            if (m_failedBefore.contains(category.categoryId())) {
                rest(category.categoryId());
            } else {
                m_retry.append(category);
            }
        }
        co_return true;
    }
    if (!m_retryFrozen) {
        QList<Category> frozen;
        for (const Category& cat : m_retry) {
            if (!m_by.contains(cat.categoryId())) frozen.append(cat);
        }
        m_retryFrozen = frozen;
        if (!frozen.isEmpty()) {
            SleepAwaiter pausing = sleepFor(kCountRetryPauseMs);
            co_await pausing;
            if (m_stop && m_stop()) co_return false;
        }
    }
    while (m_retryPos < m_retryFrozen->size() && m_by.contains(m_retryFrozen->at(m_retryPos).categoryId()))
        ++m_retryPos;
    if (m_retryPos >= m_retryFrozen->size()) co_return false;
    const Category category = m_retryFrozen->at(m_retryPos++);
    QCoro::Task<Tried> trying = countNow(category);
    const Tried tried = co_await std::move(trying);
    if (tried == Tried::paused) {
        --m_retryPos;
        co_return false;
    }
    if (tried == Tried::failed) rest(category.categoryId());
    co_return true;
}

QString CategoryCounter::finishedText() const {
    return objectText({{"total", total()},
                       {"by", byObject(m_by)},
                       {"complete", true},
                       {"since", m_since},
                       {"mode", m_mode},
                       {"hidden", sortedArray(m_hidden)}});
}

QString CategoryCounter::progressText(qint64 now) const {
    QSet<QString> failed;
    for (const QString& id : m_failed) {
        if (!m_by.contains(id)) failed.insert(id);
    }
    QHash<QString, qint64> skip;
    for (auto it = m_skip.begin(); it != m_skip.end(); ++it) {
        if (it.value() > now && !m_by.contains(it.key())) skip.insert(it.key(), it.value());
    }
    return objectText({{"total", total()},
                       {"by", byObject(m_by)},
                       {"complete", false},
                       {"of", qint64(m_ids.size())},
                       {"failed", sortedArray(failed)},
                       {"skip", byObject(skip)},
                       {"since", m_since},
                       {"mode", m_mode}});
}

QCoro::Task<bool> CategoryCounter::save() {
    m_stepsSinceSave = 0;
    m_dirty = false;
    try {
        // Another counter of this playlist and kind may have stored progress meanwhile: merge it.
        QCoro::Task<> merging = absorbSaved();
        co_await std::move(merging);
        if (complete()) {
            bool written = false;
            try {
                QCoro::Task<qint64> finishing = m_database->putCache(countStatsKey(m_kind, m_mode, m_playlistId),
                                                                     finishedText());
                co_await std::move(finishing);
                QCoro::Task<qint64> clearing = m_database->putCache(countProgressKey(m_kind, m_mode, m_playlistId),
                                                                    QString());
                co_await std::move(clearing);
                written = true;
            } catch (const std::exception&) {
            }
            if (written) {
                m_finalSaved = true;
                co_return true;
            }
        }
        QCoro::Task<qint64> writing = m_database->putCache(countProgressKey(m_kind, m_mode, m_playlistId),
                                                           progressText(nowMs()));
        co_await std::move(writing);
        co_return true;
    } catch (const std::exception&) {
        m_dirty = true;
        co_return false;
    }
}

QCoro::Task<bool> CategoryCounter::saveIfDue() {
    if (m_stepsSinceSave < kCountSaveEvery) co_return false;
    QCoro::Task<bool> saving = save();
    co_return co_await std::move(saving);
}

QCoro::Task<> CategoryCounter::flush() {
    if (!m_dirty && !(complete() && !m_finalSaved)) co_return;
    QCoro::Task<bool> saving = save();
    (void)co_await std::move(saving);
}

} // namespace tarvo
