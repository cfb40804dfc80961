/*
 * Reads mpv properties on a worker thread through its own weak client handle, and posts the
 * results to the sampler's thread as queued calls. The worker alternates between one-off requests,
 * timed batches and waiting for mpv events, which doubles as its sleep. Both sides share one
 * reference-counted state block whose mutex guards the owner pointer, the stop flag, the handle's
 * liveness and the request queue. Since the worker is detached, it may outlive the sampler; its
 * last post reports its end, which releases the coroutines still waiting.
 */
#include "player/diag/PbMpvSampler.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>

namespace tarvo::player {

// Read at every tick, so the list sets the cost of each tick. The function-local static is
// initialised once even if two threads arrive together, and the reference stays valid while the
// program runs.
const QStringList& pbSampleProps() {
    static const QStringList names{QStringLiteral("time-pos"),
                                   QStringLiteral("audio-pts"),
                                   QStringLiteral("avsync"),
                                   QStringLiteral("frame-drop-count"),
                                   QStringLiteral("decoder-frame-drop-count"),
                                   QStringLiteral("demuxer-cache-duration"),
                                   QStringLiteral("demuxer-cache-state"),
                                   QStringLiteral("cache-speed"),
                                   QStringLiteral("paused-for-cache"),
                                   QStringLiteral("core-idle"),
                                   QStringLiteral("pause"),
                                   QStringLiteral("seeking"),
                                   QStringLiteral("video-bitrate"),
                                   QStringLiteral("audio-bitrate")};
    return names;
}

// Appended to the tick list every infoEvery ticks instead of being read each time.
const QStringList& pbInfoProps() {
    static const QStringList names{QStringLiteral("hwdec-current"),
                                   QStringLiteral("video-format"),
                                   QStringLiteral("width"),
                                   QStringLiteral("height"),
                                   QStringLiteral("container-fps"),
                                   QStringLiteral("estimated-vf-fps"),
                                   QStringLiteral("file-size"),
                                   QStringLiteral("duration"),
                                   QStringLiteral("vo-delayed-frame-count"),
                                   QStringLiteral("mistimed-frame-count"),
                                   QStringLiteral("total-avsync-change")};
    return names;
}

// Read on request by once(), not by the timer.
const QStringList& pbOptionProps() {
    static const QStringList names{QStringLiteral("user-agent"),
                                   QStringLiteral("hwdec"),
                                   QStringLiteral("hwdec-interop"),
                                   QStringLiteral("current-vo"),
                                   QStringLiteral("current-ao"),
                                   QStringLiteral("video-sync"),
                                   QStringLiteral("framedrop"),
                                   QStringLiteral("video-timing-offset"),
                                   QStringLiteral("cache"),
                                   QStringLiteral("cache-secs"),
                                   QStringLiteral("demuxer-readahead-secs"),
                                   QStringLiteral("demuxer-max-bytes"),
                                   QStringLiteral("demuxer-max-back-bytes"),
                                   QStringLiteral("cache-pause"),
                                   QStringLiteral("cache-pause-initial"),
                                   QStringLiteral("cache-pause-wait"),
                                   QStringLiteral("cache-on-disk"),
                                   QStringLiteral("network-timeout"),
                                   QStringLiteral("force-seekable"),
                                   QStringLiteral("audio-codec-name"),
                                   QStringLiteral("mpv-version"),
                                   QStringLiteral("ffmpeg-version"),
                                   QStringLiteral("display-fps"),
                                   QStringLiteral("estimated-display-fps")};
    return names;
}

namespace {

template <typename Fn>
bool lookUpMpv(void* lib, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(::dlsym(lib, name));
    return out != nullptr;
}

// Stops at the first missing symbol and leaves the later pointers unset, so the table may be used
// only when this returns true.
bool lookUpMpvFns(void* lib, PbMpvFns& f) {
    return lookUpMpv(lib, "mpv_create_weak_client", f.createWeakClient) && lookUpMpv(lib, "mpv_destroy", f.destroy) &&
           lookUpMpv(lib, "mpv_get_property_string", f.getPropertyString) && lookUpMpv(lib, "mpv_free", f.free) &&
           lookUpMpv(lib, "mpv_wait_event", f.waitEvent) && lookUpMpv(lib, "mpv_wakeup", f.wakeup);
}

// A property text is copied out up to this many bytes.
constexpr size_t kMaxPropText = 65536;

} // namespace

// Tries the configured path first, then the usual library names. The first library that opens
// decides: if it lacks a function, the result is empty and later names are not tried. On success
// the library is left open on purpose, as the returned pointers lead into it.
std::optional<PbMpvFns> PbMpvFns::open() {
    QStringList candidates;
    const QString configured = qEnvironmentVariable("LIBMPV_LIBRARY_PATH");
    if (!configured.isEmpty()) candidates << configured;
    candidates << QStringLiteral("libmpv.so.2") << QStringLiteral("libmpv.so.1") << QStringLiteral("libmpv.so");
    for (const QString& c : candidates) {
        // Opening a library the engine already opened gives the same one (it stays loaded).
        void* lib = ::dlopen(c.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) continue;
        PbMpvFns f;
        if (lookUpMpvFns(lib, f)) return f;
        ::dlclose(lib);
        return std::nullopt;
    }
    // No library could be opened by name, but the process may already have mpv's symbols in its
    // global scope, for example when linked against it.
    PbMpvFns own;
    if (::dlsym(RTLD_DEFAULT, "mpv_get_property_string") && lookUpMpvFns(RTLD_DEFAULT, own)) return own;
    return std::nullopt;
}

// What the main side and the worker share. `owner` and `weakAlive` are read and written under
// `mutex` only: the main side clears `owner` before the sampler goes, and the worker clears
// `weakAlive` before it destroys its handle, so neither ever reaches a gone object.
struct PbMpvSampler::Shared {
    PbMpvFns fns;
    mpv_handle* weak{nullptr};
    qint64 periodMs{1000};
    int infoEvery{10};

    std::mutex mutex;
    PbMpvSampler* owner{nullptr};
    bool weakAlive{true};
    bool stopRequested{false};
    std::deque<std::pair<int, QStringList>> onceRequests;

    // Each post reaches the sampler's thread while the sampler exists; a sampler that goes
    // first takes its posted calls with it.
    void postBatch(PbHelperBatch b) {
        // The lock is held across the post: the destructor has to take it to clear `owner`, so the
        // object cannot go between the test and invokeMethod(). The call is queued, so no sampler
        // code runs under the lock.
        std::lock_guard lock(mutex);
        if (!owner) return;
        PbMpvSampler* o = owner;
        QMetaObject::invokeMethod(
            o, [o, b = std::move(b)] { o->onBatchPosted(b); }, Qt::QueuedConnection);
    }
    void postOnce(int id, PbHelperBatch b) {
        std::lock_guard lock(mutex);
        if (!owner) return;
        PbMpvSampler* o = owner;
        QMetaObject::invokeMethod(
            o, [o, id, b = std::move(b)] { o->onOncePosted(id, b); }, Qt::QueuedConnection);
    }
    void postEnded() {
        std::lock_guard lock(mutex);
        if (!owner) return;
        PbMpvSampler* o = owner;
        QMetaObject::invokeMethod(
            o, [o] { o->onEnded(); }, Qt::QueuedConnection);
    }
    // Takes the mutex itself, so it must not be called with the mutex held: std::mutex is not
    // recursive and the thread would block on itself.
    void wake() {
        std::lock_guard lock(mutex);
        if (weakAlive) fns.wakeup(weak);
    }
};

// Shared by a waiting coroutine and whoever completes it, so it survives either side. An empty
// result means that no answer came before the limit or the end.
struct PbMpvSampler::Waiting {
    OneShot done;
    std::optional<PbHelperBatch> result;
};

namespace {

// A null text means mpv could not give the property, which is kept apart from an empty value. The
// text belongs to mpv and has to go back through its own free function.
std::optional<QString> readMpvProp(const PbMpvFns& fns, mpv_handle* h, const QByteArray& name) {
    char* text = fns.getPropertyString(h, name.constData());
    if (!text) return std::nullopt;
    const size_t len = ::strnlen(text, kMaxPropText);
    // Malformed UTF-8 is replaced, not rejected.
    QString value = QString::fromUtf8(text, static_cast<qsizetype>(len));
    fns.free(text);
    return value;
}

// `encoded` must match `names` in length and order, since both are read by the same index. The
// duration covers the whole set of reads, and the timestamp is taken after them.
PbHelperBatch readMpvProps(const PbMpvFns& fns, mpv_handle* h, const QStringList& names,
                           const std::vector<QByteArray>& encoded) {
    QElapsedTimer watch;
    watch.start();
    PbHelperBatch b;
    for (qsizetype i = 0; i < names.size(); ++i) b.values.insert(names[i], readMpvProp(fns, h, encoded[i]));
    b.readMicros = watch.nsecsElapsed() / 1000;
    b.atMicros = Clock::instance().nowMs() * 1000;
    return b;
}

std::vector<QByteArray> encodeNames(const QStringList& names) {
    std::vector<QByteArray> out;
    out.reserve(names.size());
    for (const QString& n : names) out.push_back(n.toUtf8());
    return out;
}

// Takes the shared state by value, which keeps it alive after the sampler is gone. Each round
// looks at the stop flag first, then at one-off requests, then at the timer.
void samplerMain(std::shared_ptr<PbMpvSampler::Shared> sh) {
    ::pthread_setname_np(::pthread_self(), "pbdiag-mpv");
    const QStringList sampleNames = pbSampleProps();
    const QStringList fullNames = pbSampleProps() + pbInfoProps();
    // Encoded once per worker, not per tick.
    const std::vector<QByteArray> sampleEncoded = encodeNames(sampleNames);
    const std::vector<QByteArray> fullEncoded = encodeNames(fullNames);
    qint64 tick = 0;
    QElapsedTimer clock;
    clock.start();
    // The first batch is due one period after the start, not at once.
    qint64 nextMs = sh->periodMs;

    try {
        while (true) {
            std::deque<std::pair<int, QStringList>> requests;
            bool stop = false;
            {
                std::lock_guard lock(sh->mutex);
                stop = sh->stopRequested;
                // The queue is taken in one swap, so the property reads below run without the lock
                // and a slow one does not hold up the sampler's thread.
                requests.swap(sh->onceRequests);
            }
            // Requests taken in this same round are dropped with the worker; onEnded() releases
            // those who wait for them.
            if (stop) break;
            for (auto& [id, names] : requests)
                sh->postOnce(id, readMpvProps(sh->fns, sh->weak, names, encodeNames(names)));

            const qint64 now = clock.elapsed();
            if (now >= nextMs) {
                // Tick 0 qualifies, so the first batch has the extra properties; with infoEvery at
                // 10 so do ticks 10 and 20. Zero or less turns them off.
                const bool withInfo = sh->infoEvery > 0 && tick % sh->infoEvery == 0;
                ++tick;
                PbHelperBatch b = withInfo ? readMpvProps(sh->fns, sh->weak, fullNames, fullEncoded)
                                           : readMpvProps(sh->fns, sh->weak, sampleNames, sampleEncoded);
                sh->postBatch(std::move(b));
                // A worker that fell behind does not catch up with a burst of reads.
                nextMs += sh->periodMs;
                // With a 1000 ms period, a batch due at 3000 that ends at 4500 would next be due
                // at 4000, already past, so the next one is set to 5500.
                if (nextMs <= clock.elapsed()) nextMs = clock.elapsed() + sh->periodMs;
                // Goes back to the top, so a stop or request that came in during the read is seen
                // before the thread sleeps.
                continue;
            }
            // The timeout is above zero here because now < nextMs; mpv takes a negative one as
            // "wait forever". A wakeup sent just before this call is not lost, as mpv then makes
            // the next wait return at once.
            const mpv_event* ev = sh->fns.waitEvent(sh->weak, static_cast<double>(nextMs - now) / 1000.0);
            // The core is going: answer at once, so the engine's destroy does not wait on us.
            if (ev && ev->event_id == MPV_EVENT_SHUTDOWN) break;
        }
    } catch (...) {
        // Out of memory inside a read: the worker ends like any other end, its handle released.
    }
    {
        // The flag is cleared under the lock before the handle goes, so a wakeup from the other
        // side either finishes first or is skipped. The destroy itself runs outside the lock, so
        // that nobody waits on it there.
        std::lock_guard lock(sh->mutex);
        sh->weakAlive = false;
    }
    sh->fns.destroy(sh->weak);
    sh->postEnded();
}

} // namespace

PbMpvSampler::PbMpvSampler(std::shared_ptr<Shared> shared, BatchFn onBatch, DeathFn onDeath)
    : m_shared(std::move(shared)), m_onBatch(std::move(onBatch)), m_onDeath(std::move(onDeath)),
      m_exited(std::make_shared<Waiting>()) {}

// Returns null without an engine, the mpv functions or a client handle. Functions given in the
// options are used as they are, in place of a library lookup.
std::unique_ptr<PbMpvSampler> PbMpvSampler::start(mpv_handle* engine, BatchFn onBatch, DeathFn onDeath,
                                                  Options options) {
    if (!engine) return nullptr;
    const std::optional<PbMpvFns> fns = options.fns ? options.fns : PbMpvFns::open();
    if (!fns) return nullptr;
    mpv_handle* weak = fns->createWeakClient(engine, "pbdiag");
    if (!weak) return nullptr;

    auto shared = std::make_shared<Shared>();
    shared->fns = *fns;
    shared->weak = weak;
    // A period of 0 would make every round due at once, and the worker would never reach its wait.
    shared->periodMs = std::max<qint64>(1, options.periodMs);
    shared->infoEvery = options.infoEvery;
    std::unique_ptr<PbMpvSampler> sampler(new PbMpvSampler(shared, std::move(onBatch), std::move(onDeath)));
    // Set before the thread exists, so no lock is needed yet.
    shared->owner = sampler.get();
    try {
        // Detached: the worker holds what it uses (the shared state and its own handle) and ends
        // by itself after a stop request or the core's shutdown; nobody waits on it by blocking.
        std::thread(samplerMain, shared).detach();
    } catch (const std::system_error&) {
        shared->owner = nullptr;
        fns->destroy(weak);
        return nullptr;
    }
    return sampler;
}

// Does not join the worker, which may be inside a slow read. The wakeup is sent directly, since
// wake() would lock the mutex already held here.
PbMpvSampler::~PbMpvSampler() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->stopRequested = true;
        if (m_shared->weakAlive) m_shared->fns.wakeup(m_shared->weak);
    }
    // Whoever still waits (stop, once) resumes with nothing rather than never.
    m_exited->done.set();
    for (auto& [id, waiting] : m_pending) waiting->done.set();
}

void PbMpvSampler::onBatchPosted(const PbHelperBatch& batch) {
    // Batches queued before a stop can still arrive after it; they are dropped here.
    if (m_stopped || m_dead) return;
    if (m_onBatch) m_onBatch(batch);
}

void PbMpvSampler::onOncePosted(int id, const PbHelperBatch& batch) {
    const auto it = m_pending.find(id);
    // No entry means the request was already released, so there is nobody to answer.
    if (it == m_pending.end()) return;
    it->second->result = batch;
    it->second->done.set();
    m_pending.erase(it);
}

// Posted calls arrive in order, so answers sent before the worker's end have been delivered by
// now. Requests still pending resume without a result. The death callback is left out after a
// requested stop, and it runs last so that no member is touched after it.
void PbMpvSampler::onEnded() {
    if (m_dead) return;
    m_dead = true;
    m_exited->done.set();
    for (auto& [id, waiting] : m_pending) waiting->done.set();
    m_pending.clear();
    if (!m_stopped && m_onDeath) m_onDeath();
}

// Queues a request under a fresh id, wakes the worker and waits for the answer or the time limit.
// The result is empty on timeout, when the worker ends first, or when the sampler is already
// stopped or dead.
QCoro::Task<std::optional<PbHelperBatch>> PbMpvSampler::once() {
    if (m_dead || m_stopped) co_return std::nullopt;
    const int id = ++m_seq;
    auto waiting = std::make_shared<Waiting>();
    m_pending.emplace(id, waiting);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->onceRequests.emplace_back(id, pbOptionProps());
    }
    // Called after the block above has released the mutex, which wake() takes again.
    m_shared->wake();
    const auto timer = Clock::instance().callLater(onceLimitMs, this, [waiting] { waiting->done.set(); });
    OneShot done = waiting->done;
    co_await done;
    // Only locals from here: the sampler may be gone (its end answers every waiting read). A late
    // answer still finds its entry and completes it unseen.
    Clock::instance().cancel(timer);
    co_return waiting->result;
}

// Asks the worker to end and waits for its last post, up to the limit. A second call sends no new
// request but still waits; once the worker has ended, the call returns at once.
QCoro::Task<> PbMpvSampler::stop() {
    if (!m_stopped && !m_dead) {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->stopRequested = true;
        }
        m_shared->wake();
    }
    // Set before the wait, so batches still in the queue are ignored and the coming end is not
    // reported as a death.
    m_stopped = true;
    if (m_dead) co_return;
    // A worker still inside a read ends on its own after it; it is never killed.
    auto exited = m_exited;
    const auto timer = Clock::instance().callLater(stopLimitMs, this, [exited] { exited->done.set(); });
    OneShot done = exited->done;
    co_await done;
    Clock::instance().cancel(timer);
}

} // namespace tarvo::player
