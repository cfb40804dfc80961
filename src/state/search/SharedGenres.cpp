/*
 * Keeps a map of genre texts by TMDB id in memory, backed by one preference and filled from a web
 * service. Reading and asking both go through `load`, which brings in the stored map on first use.
 * `ensure` then requests the ids that are neither in `m_genres` nor in `m_asked`, batch by batch,
 * and writes the whole map back once at the end if texts arrived. `genreOf` answers from memory
 * alone, so a text shows up there as soon as its batch is read.
 */
#include "state/search/SharedGenres.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"
#include "data/sources/ServiceGet.h"
#include "state/prefs/PrefHolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvo::state {

QStringList genreWords(const QString& text) {
    static const QRegularExpression separators(u"[,/|]"_s);
    QStringList out;
    for (const QString& chunk : text.split(separators)) {
        const QString word = chunk.trimmed().toLower();
        if (!word.isEmpty() && !out.contains(word)) out << word;
    }
    return out;
}

SharedGenres::SharedGenres(Preferences* prefs, QString baseUrl)
    : m_prefs(prefs), m_baseUrl(std::move(baseUrl)), m_network(std::make_unique<QNetworkAccessManager>()) {}

// Defined here because the header only forward-declares QNetworkAccessManager, and `unique_ptr`
// needs the complete type to delete it.
SharedGenres::~SharedGenres() = default;

void SharedGenres::load() const {
    if (m_loaded) return;
    // Set before reading, so a missing or unreadable preference is not tried again and later texts
    // are not overwritten by a second load.
    m_loaded = true;
    if (!m_prefs) return;
    const auto stored = m_prefs->value(kSharedGenresPrefKey);
    if (!stored || !stored->isString() || stored->toString().isEmpty()) return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toString().toUtf8());
    if (!doc.isObject()) return;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        // Entries with a key that is no number, or with an empty or non-text value, are dropped
        // one by one; the rest still load.
        if (ok && it.value().isString() && !it.value().toString().isEmpty()) m_genres.insert(id, it.value().toString());
    }
}

void SharedGenres::store() const {
    if (!m_prefs) return;
    QJsonObject o;
    for (auto it = m_genres.constBegin(); it != m_genres.constEnd(); ++it) o.insert(QString::number(it.key()), *it);
    m_prefs->setValue(kSharedGenresPrefKey, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> SharedGenres::ensure(QList<qint64> tmdbIds) {
    // Made shared by its cell: kept alive until the asking is done.
    const auto keep = weak_from_this().lock();
    load();
    QList<qint64> wanted;
    // Ids below 1 and repeats are left out, so a list of 450 new ids goes out as batches of 200,
    // 200 and 50.
    for (const qint64 id : tmdbIds)
        if (id >= 1 && !m_genres.contains(id) && !m_asked.contains(id) && !wanted.contains(id)) wanted << id;
    if (wanted.isEmpty()) co_return;
    bool changed = false;
    for (qsizetype start = 0; start < wanted.size(); start += kBatch) {
        const QList<qint64> batch = wanted.mid(start, kBatch);
        QJsonArray ids;
        for (const qint64 id : batch) ids.append(id);
        QCoro::Task<ServiceAnswer> asking = postServiceJson(
            *m_network, m_baseUrl, kPath, QJsonObject{{u"method"_s, u"lookup"_s}, {u"ids"_s, ids}}, kTimeLimitMs);
        const ServiceAnswer answer = co_await std::move(asking);
        // No answer at all (down, too slow): stop here, keeping this run's texts unstored.
        if (!answer.status) co_return;
        // Refused: these ids are asked again by a later call.
        if (*answer.status != 200) continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
        // An unreadable body ends the whole call like a missing answer does; texts from earlier
        // batches stay in memory only.
        if (error.error != QJsonParseError::NoError) co_return;
        const QJsonValue genres = doc.isObject() ? doc.object().value(u"genres") : QJsonValue();
        if (genres.isObject()) {
            const QJsonObject o = genres.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                bool ok = false;
                const qint64 id = it.key().toLongLong(&ok);
                if (!ok || !it.value().isString() || it.value().toString().isEmpty()) continue;
                m_genres.insert(id, it.value().toString());
                changed = true;
            }
        }
        // Only a batch that got a readable 200 answer reaches this point, so ids without a text
        // here count as unknown to the service.
        for (const qint64 id : batch)
            if (!m_genres.contains(id)) m_asked.insert(id);
    }
    if (!changed) co_return;
    try {
        store();
    } catch (...) {
        log::caught(u"shared genres store");
    }
}

std::optional<QString> SharedGenres::genreOf(qint64 tmdbId) const {
    load();
    const auto it = m_genres.constFind(tmdbId);
    if (it == m_genres.constEnd()) return std::nullopt;
    return *it;
}

QCoro::Task<std::shared_ptr<GenreTexts>> buildSharedGenres(std::shared_ptr<Ref> ref) {
    // Created with `make_shared`, which `ensure` relies on when it locks its own weak pointer.
    std::shared_ptr<GenreTexts> genres = std::make_shared<SharedGenres>(ref->read(preferencesProvider));
    co_return genres;
}

} // namespace tarvo::state
