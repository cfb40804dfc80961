#pragma once

// The web service's sources document: which side features are on, how long their data may be
// cached, which discover sections Home offers, and a notice. The last document fetched is kept in
// the preference "remote_sources_v1" and restored at start; until a document was read the built-in
// defaults hold, and an id the document does not name counts as on.

#include "state/cells/Cell.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarvo {
class Preferences;
}

namespace tarvo::state {

inline const QString kRemoteSourcesPrefKey = QStringLiteral("remote_sources_v1");

struct SourceState {
    bool on{true};
    qint64 ttlSeconds{3600};
    bool operator==(const SourceState&) const = default;
};

struct DiscoverState {
    bool on{true};
    std::optional<int> order;
    bool operator==(const DiscoverState&) const = default;
};

struct RemoteSources {
    QHash<QString, SourceState> sources;
    QHash<QString, DiscoverState> discover;
    std::optional<QString> notice;

    // The defaults of this build.
    [[nodiscard]] static RemoteSources builtIn();
    // A document's "sources" (the built-in ones when it names none), "discover" (as given, even
    // empty) and "notice" (trimmed; none when blank).
    [[nodiscard]] static RemoteSources fromJson(const QJsonObject& document);

    [[nodiscard]] bool on(const QString& id) const;
    [[nodiscard]] qint64 ttlSeconds(const QString& id, qint64 fallbackSeconds = 3600) const;
    [[nodiscard]] bool discoverOn(const QString& id) const;
    // The same with one source switched (tests, a reader's own overrides).
    [[nodiscard]] RemoteSources switched(const QString& id, bool on) const;
    bool operator==(const RemoteSources&) const = default;
};

// The stored document when there is one, else the built-in defaults; the fetch (below) replaces it.
extern const StateProvider<RemoteSources> remoteSourcesProvider;

// Fetches the document from the service at most once per 30 minutes of a run, one fetch at a
// time; a failure (a status other than 200, a body that is not an object, a time-out) leaves the
// state as it was and lets the next refresh try again at once.
class RemoteSourcesFetch : public std::enable_shared_from_this<RemoteSourcesFetch> {
public:
    static constexpr qint64 kTimeLimitMs = 8'000;
    static constexpr qint64 kFreshMs = 30LL * 60 * 1000;
    static inline const QString kPath = QStringLiteral("/api/sources.php");

    // `baseUrl` empty: the service's address at each fetch.
    RemoteSourcesFetch(Container& container, QString baseUrl = {});
    ~RemoteSourcesFetch();
    QCoro::Task<> refresh();
    [[nodiscard]] bool busy() const { return m_busy; }

private:
    QPointer<Container> m_container;
    QString m_baseUrl;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<qint64> m_fetchedAtMs;
    bool m_busy{false};
};

// One fetcher per container; the app refreshes it once at start.
extern const Provider<std::shared_ptr<RemoteSourcesFetch>> remoteSourcesFetchProvider;

} // namespace tarvo::state
