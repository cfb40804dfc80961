/*
 * Resolves channel names to logos and keeps the answers in memory and in a JSON file. Single names
 * wait in a queue until a timer flushes them, while prime() asks for a whole list at once; both go
 * through askBatch(), which marks names as in flight, stores the answer, bumps the revision and
 * schedules a delayed save. A name that is resolved or in flight is not queued again, even when
 * the answer was that it has no logo. Each coroutine checks that the cache still exists before
 * touching members after a wait.
 */
#include "state/logos/ChannelLogoCache.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarvo::state {

namespace {
// Not owned: whoever installs a cache has to put nullptr back before destroying it, since
// instance() hands out this pointer unchecked.
ChannelLogoCache* g_installed = nullptr;
}

ChannelLogoCache::ChannelLogoCache(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath)) {}

ChannelLogoCache::~ChannelLogoCache() {
    auto& clock = Clock::instance();
    if (m_flushTimer) clock.cancel(m_flushTimer);
    if (m_saveTimer) clock.cancel(m_saveTimer);
}

ChannelLogoCache& ChannelLogoCache::instance() {
    if (g_installed) return *g_installed;
    static ChannelLogoCache process(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                    QStringLiteral("/channel_logos.json"));
    return process;
}

void ChannelLogoCache::setInstance(ChannelLogoCache* cache) { g_installed = cache; }

QString ChannelLogoCache::nameKey(const QString& name) { return name.trimmed().toLower(); }

// Expects a key already made by nameKey(). A key enters the order list once, so replacing its logo
// keeps its place; save() writes in that order up to its limit.
void ChannelLogoCache::remember(const QString& key, std::optional<ChannelLogo> logo) {
    if (key.isEmpty()) return;
    if (!m_resolved.contains(key)) m_resolvedOrder.push_back(key);
    m_resolved.insert(key, std::move(logo));
}

void ChannelLogoCache::load() {
    if (m_loaded) return;
    // Set before reading, so a missing or unreadable file is not tried again, and a load() after
    // clear() does not bring old logos back.
    m_loaded = true;
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) return;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject entry = it.value().toObject();
        const QJsonValue u = entry.value(QStringLiteral("u"));
        if (!u.isString() || u.toString().isEmpty()) continue;
        remember(it.key(), ChannelLogo{u.toString(), entry.value(QStringLiteral("d")).toDouble() == 1});
    }
}

std::optional<ChannelLogo> ChannelLogoCache::logoFor(const QString& name) const {
    const QString key = nameKey(name);
    if (key.isEmpty()) return std::nullopt;
    // None means either not known yet or known to have no logo; isResolved() tells the two apart.
    return m_resolved.value(key, std::nullopt);
}

void ChannelLogoCache::request(const QString& name) {
    const QString key = nameKey(name);
    if (key.isEmpty() || !m_serviceFactory || m_resolved.contains(key) || m_inFlight.contains(key) ||
        m_pending.contains(key))
        return;
    m_pending.insert(key, LogoChannel{std::nullopt, name});
    m_pendingOrder.push_back(key);
    // The delay runs from the first queued name and later ones do not extend it: names queued at
    // 0, 100 and 240 ms all go out at 250 ms.
    if (!m_flushTimer) startFlushTimer();
}

void ChannelLogoCache::startFlushTimer() {
    m_flushTimer = Clock::instance().callLater(kFlushDelayMs, this, [this] {
        // Zero means no timer is running; it is reset first so that flush() or a new request() can
        // start the next one.
        m_flushTimer = 0;
        flush();
    });
}

QCoro::Task<> ChannelLogoCache::flush() {
    if (m_pendingOrder.isEmpty()) co_return;
    QList<ChannelLogoQuery> batch;
    while (!m_pendingOrder.isEmpty() && batch.size() < kFlushBatch) {
        const QString key = m_pendingOrder.takeFirst();
        const LogoChannel channel = m_pending.take(key);
        batch.push_back(ChannelLogoQuery{channel.guideId, key, channel.name});
    }
    QPointer<ChannelLogoCache> self(this);
    auto asking = askBatch(std::move(batch));
    co_await asking;
    if (!self) co_return;
    // With 700 names queued, batches of 300, 300 and 100 go out, each after a new delay. A
    // request() during the wait may already have started the timer, hence the second check.
    if (!m_pendingOrder.isEmpty() && !m_flushTimer) startFlushTimer();
}

QCoro::Task<> ChannelLogoCache::askBatch(QList<ChannelLogoQuery> batch) {
    for (const auto& q : batch) m_inFlight.insert(q.nameKey);
    QPointer<ChannelLogoCache> self(this);
    std::optional<QHash<QString, ChannelLogo>> answer;
    if (m_serviceFactory) {
        try {
            std::shared_ptr<ChannelLogoService> service = m_serviceFactory();
            if (service) {
                auto call = service->channelLogos(batch);
                answer = co_await call;
            }
        } catch (const std::exception& e) {
            log::line(u"LOGOS", {{u"batch_failed", QString::fromUtf8(e.what())}});
        } catch (...) {
            log::caught(u"ChannelLogoCache.askBatch");
        }
    }
    if (!self) co_return;
    if (answer) {
        bool any = false;
        for (const auto& q : batch) {
            const auto it = answer->constFind(q.nameKey);
            const bool found = it != answer->constEnd() && !it->u.isEmpty();
            // In an answered batch, a name that is missing or has an empty `u` is stored as having
            // no logo, which stops further lookups. A batch without an answer skips this.
            remember(q.nameKey, found ? std::optional<ChannelLogo>(*it) : std::nullopt);
            any = any || found;
        }
        if (any) {
            m_revision.bump();
            scheduleSave();
        }
    }
    // Not answered: the names stay unknown and a later lookup asks for them again.
    for (const auto& q : batch) m_inFlight.remove(q.nameKey);
}

QCoro::Task<bool> ChannelLogoCache::prime(QList<LogoChannel> channels) {
    QHash<QString, LogoChannel> wanted;
    QList<QString> order;
    for (const auto& c : channels) {
        const QString key = nameKey(c.name);
        if (key.isEmpty() || m_resolved.contains(key) || m_inFlight.contains(key)) continue;
        // "News" and " news " share the key "news": one query goes out, in the first one's place
        // but with the second one's guide id and spelling.
        if (!wanted.contains(key)) order.push_back(key);
        wanted.insert(key, c); // a later channel with the same name replaces an earlier one
    }
    if (order.isEmpty() || !m_serviceFactory) co_return false;
    QPointer<ChannelLogoCache> self(this);
    const int before = m_revision.value();
    // The service takes at most 400 channels a request: a longer list goes out in several, one
    // after the other, so no name past the limit is taken for one without a logo.
    QList<ChannelLogoQuery> all;
    for (const auto& key : order) all.push_back(ChannelLogoQuery{wanted[key].guideId, key, wanted[key].name});
    for (qsizetype from = 0; from < all.size(); from += ChannelLogoService::kMaxPerRequest) {
        auto asking = askBatch(all.mid(from, ChannelLogoService::kMaxPerRequest));
        co_await asking;
        if (!self) co_return false;
    }
    // Compares the shared counter, so a logo brought by a queued batch, or a clear(), during the
    // wait also gives true.
    co_return m_revision.value() != before;
}

void ChannelLogoCache::clear() {
    m_resolved.clear();
    m_resolvedOrder.clear();
    m_inFlight.clear();
    m_pending.clear();
    m_pendingOrder.clear();
    if (m_flushTimer) {
        Clock::instance().cancel(m_flushTimer);
        m_flushTimer = 0;
    }
    scheduleSave();
    m_revision.bump();
}

void ChannelLogoCache::scheduleSave() {
    m_dirty = true;
    auto& clock = Clock::instance();
    // Each change restarts the delay: changes at 0 and 2 s give one save at 5 s.
    if (m_saveTimer) clock.cancel(m_saveTimer);
    m_saveTimer = clock.callLater(kSaveDelayMs, this, [this] {
        m_saveTimer = 0;
        save();
    });
}

void ChannelLogoCache::save() {
    if (!m_dirty) return;
    m_dirty = false;
    QJsonObject root;
    int written = 0;
    for (const auto& key : m_resolvedOrder) {
        if (written >= kMaxFileEntries) break;
        const auto& logo = m_resolved.value(key);
        // Names without a logo are neither written nor counted towards the limit, so they are
        // asked for again after a restart.
        if (!logo) continue;
        root.insert(key, QJsonObject{{QStringLiteral("u"), logo->u}, {QStringLiteral("d"), logo->d ? 1 : 0}});
        ++written;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile replaces the old file only on commit(), so a write that fails midway leaves the
    // previous one in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) log::line(u"LOGOS", {{u"save_failed", file.errorString()}});
}

void loadChannelLogoCache() { ChannelLogoCache::instance().load(); }
std::optional<ChannelLogo> canonicalLogoFor(const QString& name) { return ChannelLogoCache::instance().logoFor(name); }
void requestChannelLogo(const QString& name) { ChannelLogoCache::instance().request(name); }
void clearChannelLogoCache() { ChannelLogoCache::instance().clear(); }
ChangeCounter& channelLogoRevision() { return ChannelLogoCache::instance().revision(); }

QCoro::Task<> primeChannelLogos(Container& container, QObject* element, QList<LogoChannel> channels) {
    QPointer<Container> target(&container);
    QPointer<QObject> asker(element);
    // After the wait a null `asker` could mean either no element given or one destroyed since;
    // this flag keeps the two cases apart.
    const bool askedByElement = element != nullptr;
    bool changed = false;
    try {
        auto priming = ChannelLogoCache::instance().prime(std::move(channels));
        changed = co_await priming;
    } catch (...) {
        log::caught(u"primeChannelLogos");
        co_return;
    }
    if (!changed || !target) co_return;
    if (askedByElement) {
        if (!asker) co_return;
        const QVariant visible = asker->property("visible");
        // An object without a "visible" property gives an invalid value and counts as visible.
        if (visible.isValid() && !visible.toBool()) co_return;
    }
    target->bump(channelLogoRevisionProvider);
}

} // namespace tarvo::state

namespace tarvo::state {

// Separate from the cache's own counter: answers to request() bump that one and leave this one
// alone.
const StateProvider<int> channelLogoRevisionProvider{"channelLogoRevisionProvider", [](Ref&) { return 0; }};

} // namespace tarvo::state
