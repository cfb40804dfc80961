/*
 * Holds which remote sources and discover rows are switched on and how long each source's data
 * stays fresh. The cell starts from the last stored document, or from a built-in table when there
 * is none that can be read, and refresh later replaces it with a newly fetched one. Stored and
 * fetched text pass through the same parsing, which drops bad entries one by one instead of
 * refusing the document. An id that is not listed counts as on.
 */
#include "state/vod/RemoteSources.h"

#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/sources/ServiceGet.h"
#include "state/prefs/PrefHolders.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// A JSON number that is a whole number.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // 3600 and 3600.0 both pass, while 3600.5 is refused rather than rounded.
    if (std::floor(d) != d) return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<SourceState> parseSource(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    // Without a true or false under "on" the entry is dropped, but a missing or fractional "ttl"
    // only falls back to 3600: {"on": true, "ttl": 1.5} gives an hour.
    if (!o.value(u"on").isBool()) return std::nullopt;
    return SourceState{o.value(u"on").toBool(), wholeNumber(o.value(u"ttl")).value_or(3600)};
}

std::optional<DiscoverState> parseDiscover(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    if (!o.value(u"on").isBool()) return std::nullopt;
    // Stays empty when the document gives no whole number, so "no order given" can be told from
    // order 0.
    std::optional<int> order;
    if (const auto n = wholeNumber(o.value(u"order"))) order = static_cast<int>(*n);
    return DiscoverState{o.value(u"on").toBool(), order};
}

std::optional<QJsonObject> objectOf(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A document that is valid JSON but has an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// Each way of failing, be it no preferences, another type, empty text, unreadable JSON or an
// exception, falls through to the built-in table, so the cell always has a value.
RemoteSources restored(Ref& ref) {
    try {
        Preferences* prefs = ref.read(preferencesProvider);
        const auto stored = prefs ? prefs->value(kRemoteSourcesPrefKey) : std::nullopt;
        if (stored && stored->isString() && !stored->toString().isEmpty())
            if (const auto document = objectOf(stored->toString().toUtf8())) return RemoteSources::fromJson(*document);
    } catch (...) {
        log::caught(u"remote sources restore");
    }
    return RemoteSources::builtIn();
}

} // namespace

RemoteSources RemoteSources::builtIn() {
    RemoteSources s;
    // Each row holds the id, whether it is on, and its lifetime in seconds: 21600 is six hours,
    // 86400 a day.
    const std::initializer_list<std::tuple<const char16_t*, bool, qint64>> sources{
        {u"epic", true, 3600},      {u"gibs", true, 21600},   {u"sats", true, 21600},    {u"goes", true, 480},
        {u"nasa_live", true, 3600}, {u"apod", true, 21600},   {u"usgs", false, 300},     {u"gdacs", false, 900},
        {u"noaa_sw", false, 900},   {u"metno", false, 1800},  {u"tvmaze", true, 86400},  {u"archive", false, 86400},
        {u"cams", true, 1800},      {u"cams_ny", false, 300}, {u"cams_ldn", false, 180}, {u"cams_hk", false, 300}};
    for (const auto& [id, on, ttl] : sources) s.sources.insert(QString::fromUtf16(id), SourceState{on, ttl});
    s.discover.insert(u"earth_live"_s, DiscoverState{true, 3});
    s.discover.insert(u"space"_s, DiscoverState{true, 4});
    s.discover.insert(u"cams"_s, DiscoverState{true, 5});
    return s;
}

RemoteSources RemoteSources::fromJson(const QJsonObject& document) {
    RemoteSources s;
    const QJsonValue sources = document.value(u"sources");
    if (sources.isObject()) {
        const QJsonObject o = sources.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (const auto parsed = parseSource(it.value())) s.sources.insert(it.key(), *parsed);
    }
    // The built-in table steps in only when no entry at all was usable; it is not merged in. A
    // document listing just "apod" leaves "usgs" unlisted and therefore on, although the built-in
    // table has it off.
    if (s.sources.isEmpty()) s.sources = builtIn().sources;
    // There is no built-in fallback here: without usable entries the map stays empty, and
    // discoverOn then answers true for every id.
    const QJsonValue discover = document.value(u"discover");
    if (discover.isObject()) {
        const QJsonObject o = discover.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (const auto parsed = parseDiscover(it.value())) s.discover.insert(it.key(), *parsed);
    }
    const QJsonValue notice = document.value(u"notice");
    if (notice.isString() && !notice.toString().trimmed().isEmpty()) s.notice = notice.toString().trimmed();
    return s;
}

bool RemoteSources::on(const QString& id) const {
    const auto it = sources.constFind(id);
    return it == sources.constEnd() || it->on;
}

// The caller's fallback serves only ids that are not listed; a listed one uses its own lifetime
// even while switched off.
qint64 RemoteSources::ttlSeconds(const QString& id, qint64 fallbackSeconds) const {
    const auto it = sources.constFind(id);
    return it == sources.constEnd() ? fallbackSeconds : it->ttlSeconds;
}

bool RemoteSources::discoverOn(const QString& id) const {
    const auto it = discover.constFind(id);
    return it == discover.constEnd() || it->on;
}

RemoteSources RemoteSources::switched(const QString& id, bool on) const {
    RemoteSources out = *this;
    // Keeps the lifetime of a listed id. An unlisted one gains an entry with the default lifetime
    // of SourceState, so ttlSeconds stops using the caller's fallback for it.
    out.sources[id].on = on;
    return out;
}

RemoteSourcesFetch::RemoteSourcesFetch(Container& container, QString baseUrl)
    : m_container(&container), m_baseUrl(std::move(baseUrl)), m_network(std::make_unique<QNetworkAccessManager>()) {}

// Defined here because deleting the network manager through its unique_ptr needs the complete
// type, which this file includes.
RemoteSourcesFetch::~RemoteSourcesFetch() = default;

QCoro::Task<> RemoteSourcesFetch::refresh() {
    // Held by its cell: kept alive until the answer is in, even when the container goes first.
    const auto keep = weak_from_this().lock();
    // A second call during a fetch returns at once and does not wait for the running one.
    if (m_busy) co_return;
    const qint64 now = Clock::instance().monotonicMs();
    // Only a document that was received and parsed sets this time, so after a failure the next
    // call may try again straight away.
    if (m_fetchedAtMs && now - *m_fetchedAtMs < kFreshMs) co_return;
    m_busy = true;
    // Clears the flag on every way out, exceptions included; a flag left set would block all later
    // refreshes. It is declared after `keep`, so it is destroyed first, while the object it refers
    // to still exists.
    struct Clear {
        bool& busy;
        ~Clear() { busy = false; }
    } clear{m_busy};
    try {
        QCoro::Task<ServiceAnswer> fetching = getServiceBody(*m_network, m_baseUrl, kPath, kTimeLimitMs);
        const ServiceAnswer answer = co_await std::move(fetching);
        // Tested after the wait, since the container may have gone in the meantime.
        if (!m_container || answer.status != 200) co_return;
        const auto document = objectOf(answer.body);
        if (!document) co_return;
        // The new state is published before it is saved, so a failing save does not keep it from
        // the screens.
        m_container->set(remoteSourcesProvider, RemoteSources::fromJson(*document));
        m_fetchedAtMs = Clock::instance().monotonicMs();
        // The raw body is stored, not the parsed state, so the next start reads it with the same
        // rules as a fresh answer.
        if (Preferences* prefs = m_container->read(preferencesProvider))
            prefs->setValue(kRemoteSourcesPrefKey, QString::fromUtf8(answer.body));
    } catch (...) {
        // A missing or unreadable document leaves the previous one in force, silently.
    }
}

} // namespace tarvo::state

namespace tarvo::state {

const StateProvider<RemoteSources> remoteSourcesProvider{"remoteSourcesProvider", restored};

// Has to be made as a shared pointer: refresh locks a weak pointer to itself, which would be null
// for an object owned in another way.
const Provider<std::shared_ptr<RemoteSourcesFetch>> remoteSourcesFetchProvider{
    "remoteSourcesFetchProvider", [](Ref& ref) { return std::make_shared<RemoteSourcesFetch>(ref.container()); }};

} // namespace tarvo::state
