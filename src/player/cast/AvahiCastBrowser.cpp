/*
 * Finds cast devices on the local network through Avahi and reports them as Qt signals. Avahi does
 * its socket and timer work through a poll table whose functions are built on Qt notifiers and
 * timers, so its callbacks run from the Qt event loop. start opens a client and a browser; each
 * new sighting is stored and announced with found. resolve then looks up the stored sightings of
 * one name, and each answer arrives through resolved. The callbacks share one Impl, passed to
 * Avahi as userdata.
 */
#include "player/cast/AvahiCastBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/watch.h>

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/time.h>

#include <map>

// Avahi's poll interface over Qt: watches are socket notifiers, timeouts single-shot timers.
struct AvahiWatch {
    QSocketNotifier* read{nullptr};
    QSocketNotifier* write{nullptr};
    AvahiWatchCallback callback{nullptr};
    void* userdata{nullptr};
    // The event delivered last, which Avahi can ask for again through watchGetEvents.
    AvahiWatchEvent last{AvahiWatchEvent(0)};
    int fd{-1};
};

// Avahi only declares this type and AvahiWatch and leaves their definition to the poll
// implementation, so both must stand in the global namespace under these names.
struct AvahiTimeout {
    QTimer* timer{nullptr};
    AvahiTimeoutCallback callback{nullptr};
    void* userdata{nullptr};
};

namespace tarvo::cast {

namespace {

void updateWatch(AvahiWatch* w, AvahiWatchEvent events) {
    w->read->setEnabled(events & AVAHI_WATCH_IN);
    // Write interest must be off when Avahi does not ask for it: a socket is writable most of the
    // time, and the notifier would fire over and over.
    w->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata) {
    auto* w = new AvahiWatch{.callback = callback, .userdata = userdata, .fd = fd};
    w->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(w->read, &QSocketNotifier::activated, w->read, [w] {
        // Set before the callback, which may query the watch. Nothing may touch w after the
        // callback returns, as it may have freed the watch.
        w->last = AVAHI_WATCH_IN;
        w->callback(w, w->fd, AVAHI_WATCH_IN, w->userdata);
    });
    QObject::connect(w->write, &QSocketNotifier::activated, w->write, [w] {
        w->last = AVAHI_WATCH_OUT;
        w->callback(w, w->fd, AVAHI_WATCH_OUT, w->userdata);
    });
    // A new QSocketNotifier starts enabled, so the requested events have to be applied before the
    // event loop runs.
    updateWatch(w, events);
    return w;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) { return w->last; }

void watchFree(AvahiWatch* w) {
    // Freed from inside its own callback at times: let Qt delete the notifiers later.
    w->read->setEnabled(false);
    // The notifiers outlive w until the event loop deletes them; being disabled, they no longer
    // run the lambdas that hold the freed pointer.
    w->write->setEnabled(false);
    w->read->deleteLater();
    w->write->deleteLater();
    delete w;
}

void armTimeout(AvahiTimeout* t, const struct timeval* tv) {
    // A null time disarms the timeout but keeps it, so that a later update can start it again.
    if (!tv) {
        t->timer->stop();
        return;
    }
    struct timeval now {};
    gettimeofday(&now, nullptr);
    // Avahi passes an absolute wall-clock time, while QTimer wants a delay. With now at 10.9 s and
    // tv at 12.1 s this is 2 * 1000 + (-800000) / 1000 = 1200 ms. A time already past gives a
    // negative value, which is raised to 0 and fires on the next pass of the event loop.
    const qint64 ms = (qint64(tv->tv_sec) - now.tv_sec) * 1000 + (qint64(tv->tv_usec) - now.tv_usec) / 1000;
    t->timer->start(int(qMax<qint64>(0, ms)));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata) {
    auto* t = new AvahiTimeout{.timer = new QTimer, .callback = callback, .userdata = userdata};
    t->timer->setSingleShot(true);
    // The callback may free t, so it has to be the last use of it here.
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { t->callback(t, t->userdata); });
    armTimeout(t, tv);
    return t;
}

void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv) { armTimeout(t, tv); }

void timeoutFree(AvahiTimeout* t) {
    t->timer->stop();
    // Deleted later because this can run inside the timer's own timeout signal.
    t->timer->deleteLater();
    delete t;
}

} // namespace

// Avahi keeps the addresses of this object and of its poll table, so it lives on the heap and must
// outlast the client.
struct AvahiCastBrowser::Impl {
    AvahiCastBrowser* owner{nullptr};
    AvahiPoll poll{};
    AvahiClient* client{nullptr};
    AvahiServiceBrowser* browser{nullptr};
    struct Seen {
        AvahiIfIndex interface;
        AvahiProtocol protocol;
        QByteArray type;
        QByteArray domain;
        // Set once a resolver has been asked for, and not cleared, so each stored sighting is
        // resolved at most once.
        bool resolving{false};
    };
    // One name can have several entries, one for each interface and protocol it was seen on.
    std::multimap<QString, Seen> seen;
    QHash<QString, QStringList> addresses; // every address an instance resolved to so far

    // Avahi first calls this from within avahi_client_new, before the client member is set, so it
    // relies on owner alone.
    static void onClient(AvahiClient*, AvahiClientState state, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (state == AVAHI_CLIENT_FAILURE && self->owner)
            Q_EMIT self->owner->failed(QStringLiteral("avahi client failure"));
    }

    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                         const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
                         void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (event == AVAHI_BROWSER_FAILURE) {
            Q_EMIT self->owner->failed(QString::fromUtf8(avahi_strerror(avahi_client_errno(self->client))));
            return;
        }
        // Only new services matter here; a removal or an end-of-list event leaves the stored
        // sightings as they are.
        if (event != AVAHI_BROWSER_NEW) return;
        const QString instance = QString::fromUtf8(name);
        // Stored before the signal, so that a slot which calls resolve straight away finds the
        // entry.
        self->seen.emplace(instance, Seen{interface, protocol, QByteArray(type), QByteArray(domain), false});
        Q_EMIT self->owner->found(instance);
    }

    static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                          const char* name, const char*, const char*, const char*, const AvahiAddress* address,
                          uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX];
            avahi_address_snprint(text, sizeof text, address);
            ResolvedService service;
            service.instanceName = QString::fromUtf8(name);
            service.port = port;
            // Addresses add up over the resolvers of one name: if IPv4 answers first and IPv6
            // second, the first signal carries one address and the second carries both.
            QStringList& known = self->addresses[service.instanceName];
            if (!known.contains(QString::fromLatin1(text))) known.append(QString::fromLatin1(text));
            service.addresses = known;
            for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item)) {
                char* key = nullptr;
                char* value = nullptr;
                if (avahi_string_list_get_pair(item, &key, &value, nullptr) != 0) continue;
                // A TXT item without "=" has a key but no value, and is kept with an empty string.
                service.txt.insert(QString::fromUtf8(key), value ? QString::fromUtf8(value) : QString());
                // Avahi allocated both strings, so they go back through its own allocator.
                avahi_free(key);
                avahi_free(value);
            }
            Q_EMIT self->owner->resolved(service);
        }
        // Reached after a failure too. Each resolver serves for one event, so a later change of
        // the service is not followed.
        avahi_service_resolver_free(resolver);
    }

    void close() {
        // The browser goes first: freeing the client also frees what hangs on it, which would
        // leave this pointer dangling. Nulling both lets stop be followed by the destructor.
        if (browser) avahi_service_browser_free(browser);
        browser = nullptr;
        if (client) avahi_client_free(client);
        client = nullptr;
    }
};

AvahiCastBrowser::AvahiCastBrowser(QObject* parent) : CastBrowser(parent), m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
    m_impl->poll = AvahiPoll{.userdata = nullptr,
                             .watch_new = watchNew,
                             .watch_update = updateWatch,
                             .watch_get_events = watchGetEvents,
                             .watch_free = watchFree,
                             .timeout_new = timeoutNew,
                             .timeout_update = timeoutUpdate,
                             .timeout_free = timeoutFree};
}

// Runs while Impl still exists, since Avahi releases its watches and timeouts through the poll
// table in it.
AvahiCastBrowser::~AvahiCastBrowser() { m_impl->close(); }

void AvahiCastBrowser::start(const QString& serviceType) {
    int error = 0;
    m_impl->client = avahi_client_new(&m_impl->poll, AvahiClientFlags(0), Impl::onClient, m_impl.get(), &error);
    if (!m_impl->client) {
        Q_EMIT failed(QString::fromUtf8(avahi_strerror(error)));
        return;
    }
    // Unspecified interface and protocol mean a search on all of them, so one device can be
    // reported several times; the null domain selects the default one.
    m_impl->browser = avahi_service_browser_new(m_impl->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                serviceType.toUtf8().constData(), nullptr, AvahiLookupFlags(0),
                                                Impl::onBrowse, m_impl.get());
    if (!m_impl->browser) Q_EMIT failed(QString::fromUtf8(avahi_strerror(avahi_client_errno(m_impl->client))));
}

void AvahiCastBrowser::resolve(const QString& instanceName) {
    if (!m_impl->client) return;
    // A name that was never seen gives an empty range, and nothing happens.
    const auto [from, to] = m_impl->seen.equal_range(instanceName);
    for (auto it = from; it != to; ++it) {
        // One resolver per interface and protocol the service was seen on.
        if (it->second.resolving) continue;
        it->second.resolving = true;
        avahi_service_resolver_new(m_impl->client, it->second.interface, it->second.protocol,
                                   instanceName.toUtf8().constData(), it->second.type.constData(),
                                   it->second.domain.constData(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                   Impl::onResolve, m_impl.get());
    }
}

void AvahiCastBrowser::stop() { m_impl->close(); }

} // namespace tarvo::cast
