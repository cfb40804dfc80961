#pragma once

// The process-wide cache of canonical channel logos from the maker's service, looked up by
// channel name. Lookups are synchronous map reads (drawing a channel never waits); unknown names
// are collected for 250 ms and asked for in batches of at most 300, one batch at a time; the known
// logos are written to "channel_logos.json" 3 s after the last change (at most 6,000 of them).
// A batch the service did not answer leaves its names unresolved, so a later lookup asks again.

#include "data/repositories/ProviderHealth.h"
#include "data/repositories/ServiceSeams.h"
#include "state/cells/Cell.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::state {

// A channel as callers pass it: its guide id, if any, and its name.
struct LogoChannel {
    std::optional<QString> guideId;
    QString name;
};

class ChannelLogoCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFlushDelayMs = 250;
    static constexpr qint64 kSaveDelayMs = 3'000;
    static constexpr int kFlushBatch = 300;
    static constexpr int kMaxFileEntries = 6'000;

    using ServiceFactory = std::function<std::unique_ptr<ChannelLogoService>()>;

    explicit ChannelLogoCache(QString filePath, QObject* parent = nullptr);
    ~ChannelLogoCache() override;

    // The process's cache ("channel_logos.json" in the application-support folder), unless a
    // test installed its own with setInstance (nullptr restores the default).
    [[nodiscard]] static ChannelLogoCache& instance();
    static void setInstance(ChannelLogoCache* cache);

    // A fresh service client per batch; without one nothing is asked.
    void setServiceFactory(ServiceFactory factory) { m_serviceFactory = std::move(factory); }

    // The name key: trimmed and lower-cased.
    [[nodiscard]] static QString nameKey(const QString& name);

    // Reads the file once for the life of this cache.
    void load();
    [[nodiscard]] std::optional<ChannelLogo> logoFor(const QString& name) const;
    // Queues one name for lookup unless it is known, asked for or already queued.
    void request(const QString& name);
    // Asks at once for the channels not known and not asked for (in batches the service takes);
    // gives whether the revision changed meanwhile.
    QCoro::Task<bool> prime(QList<LogoChannel> channels);
    // Forgets everything and schedules an empty file.
    void clear();

    // Bumped when an answer brought at least one logo and when the cache is cleared.
    [[nodiscard]] ChangeCounter& revision() { return m_revision; }

    [[nodiscard]] bool isResolved(const QString& name) const { return m_resolved.contains(nameKey(name)); }
    [[nodiscard]] int pendingCount() const { return static_cast<int>(m_pendingOrder.size()); }
    [[nodiscard]] bool isInFlight(const QString& name) const { return m_inFlight.contains(nameKey(name)); }
    [[nodiscard]] const QString& filePath() const { return m_path; }
    // Stores a logo as if the service had answered it (start-up file, tests).
    void remember(const QString& key, std::optional<ChannelLogo> logo);

private:
    void startFlushTimer();
    QCoro::Task<> flush();
    QCoro::Task<> askBatch(QList<ChannelLogoQuery> batch);
    void scheduleSave();
    void save();

    QString m_path;
    ServiceFactory m_serviceFactory;
    bool m_loaded{false};

    QHash<QString, std::optional<ChannelLogo>> m_resolved; // none: asked, no logo
    QList<QString> m_resolvedOrder;
    QHash<QString, LogoChannel> m_pending;
    QList<QString> m_pendingOrder;
    QSet<QString> m_inFlight;

    quint64 m_flushTimer{0};
    quint64 m_saveTimer{0};
    bool m_dirty{false};
    ChangeCounter m_revision;
};

// Bumped by primeChannelLogos for screens that watch it.
extern const StateProvider<int> channelLogoRevisionProvider;

void loadChannelLogoCache();
[[nodiscard]] std::optional<ChannelLogo> canonicalLogoFor(const QString& name);
void requestChannelLogo(const QString& name);
void clearChannelLogoCache();
[[nodiscard]] ChangeCounter& channelLogoRevision();

// Looks a whole list up at once; when `element` still exists (and is visible, for items) and
// the logos changed meanwhile, bumps channelLogoRevisionProvider in the container. Callers need
// not wait; failures are swallowed.
QCoro::Task<> primeChannelLogos(Container& container, QObject* element, QList<LogoChannel> channels);

} // namespace tarvo::state
