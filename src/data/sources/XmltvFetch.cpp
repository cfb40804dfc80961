#include "data/sources/XmltvFetch.h"

#include "core/utils/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <coroutine>
#include <functional>
#include <mutex>

namespace tarvo {

namespace {
constexpr qint64 kReadSlice = 64 * 1024;
constexpr qint64 kReplyBuffer = 1024 * 1024;
} // namespace

// Lives on the download thread. Everything in here runs on that thread; the only ways in are
// queued calls (start, ack) and the clock's timers, which are bounced through `TimerTarget`
// so that a timer firing on any thread reaches the worker only while it exists.
class XmltvFetchWorker : public QObject {
public:
    XmltvFetchWorker(XmltvFetchJob* job, QUrl url, qint64 windowStart, qint64 windowEnd, XmltvLimits limits,
                     XmltvTimeouts timeouts)
        : m_job(job), m_url(std::move(url)), m_timeouts(timeouts),
          m_stream(windowStart, windowEnd, limits, [this](std::vector<EpgRow>&& rows) { sendBatch(std::move(rows)); }),
          m_limits(limits), m_target(std::make_shared<TimerTarget>()) {
        m_target->worker = this;
    }

    ~XmltvFetchWorker() override {
        {
            std::lock_guard lock(m_target->mutex);
            m_target->worker = nullptr;
        }
        cancelTimers();
    }

    void start() {
        m_nam = new QNetworkAccessManager(this);
        QNetworkRequest request(m_url);
        // Asking for gzip ourselves also keeps Qt from inflating behind our back: the body is
        // inflated here, under the size limit, and recognised by its bytes rather than headers.
        request.setRawHeader("Accept-Encoding", "gzip");
        m_reply = m_nam->get(request);
        m_reply->setReadBufferSize(kReplyBuffer);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_headTimer = later(m_timeouts.headMs, [](XmltvFetchWorker* w) { w->onHeadTimeout(); });
    }

    void ack() {
        --m_outstanding;
        if (m_done || paused()) return;
        // Time spent waiting for the database is not the server's silence.
        m_lastActivity = Clock::instance().monotonicMs();
        pump();
    }

private:
    struct TimerTarget {
        std::mutex mutex;
        XmltvFetchWorker* worker{nullptr};
    };

    Clock::TimerId later(qint64 ms, std::function<void(XmltvFetchWorker*)> fn) {
        std::weak_ptr<TimerTarget> weak = m_target;
        return Clock::instance().callLater(ms, this, [weak, fn = std::move(fn)] {
            auto target = weak.lock();
            if (!target) return;
            std::lock_guard lock(target->mutex);
            if (XmltvFetchWorker* w = target->worker) {
                QMetaObject::invokeMethod(
                    w, [w, fn] { fn(w); }, Qt::QueuedConnection);
            }
        });
    }

    void cancelTimers() {
        if (m_headTimer) Clock::instance().cancel(m_headTimer);
        if (m_stallTimer) Clock::instance().cancel(m_stallTimer);
        m_headTimer = 0;
        m_stallTimer = 0;
    }

    [[nodiscard]] bool paused() const { return m_outstanding >= XmltvFetchJob::kBatchesAhead; }

    void post(XmltvFetchMessage message) {
        XmltvFetchJob* job = m_job;
        QMetaObject::invokeMethod(
            job, [job, message = std::move(message)]() mutable { job->deliver(std::move(message)); },
            Qt::QueuedConnection);
    }

    void sendBatch(std::vector<EpgRow>&& rows) {
        ++m_outstanding;
        XmltvFetchMessage m;
        m.kind = XmltvFetchMessage::Kind::Batch;
        m.rows = std::make_shared<std::vector<EpgRow>>(std::move(rows));
        post(std::move(m));
    }

    void fail(const QString& text, bool cutAtLimit = false) {
        if (m_done) return;
        m_done = true;
        XmltvFetchMessage m;
        m.kind = XmltvFetchMessage::Kind::Failed;
        m.error = text;
        m.cutAtLimit = cutAtLimit;
        post(std::move(m));
        release();
    }

    void complete() {
        if (m_done) return;
        if (!m_stream.finish()) {
            fail(m_stream.errorText(), m_stream.overProgrammeLimit());
            return;
        }
        m_done = true;
        post(XmltvFetchMessage{XmltvFetchMessage::Kind::Done, nullptr, QString()});
        release();
    }

    // Closes the connection; nothing arrives from it afterwards.
    void release() {
        cancelTimers();
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            // A reply that already failed (an error status) must not be aborted again.
            if (!m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError) m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        if (m_nam) {
            m_nam->deleteLater();
            m_nam = nullptr;
        }
    }

    void onHeadTimeout() {
        m_headTimer = 0;
        if (m_done || m_headSeen) return;
        fail(QStringLiteral("The guide server did not answer within %1 s — try again").arg(m_timeouts.headMs / 1000));
    }

    void armStall() {
        if (m_stallTimer || m_done) return;
        const qint64 idle = Clock::instance().monotonicMs() - m_lastActivity;
        m_stallTimer = later(std::max<qint64>(0, m_timeouts.stallMs - idle),
                             [](XmltvFetchWorker* w) { w->onStallCheck(); });
    }

    void onStallCheck() {
        m_stallTimer = 0;
        if (m_done) return;
        if (paused()) {
            // Waiting for the database; checked again once it has caught up.
            m_stallPending = true;
            return;
        }
        const qint64 idle = Clock::instance().monotonicMs() - m_lastActivity;
        if (idle >= m_timeouts.stallMs) {
            fail(QStringLiteral("Guide stopped sending — try again"));
            return;
        }
        armStall();
    }

    void onHead() {
        if (m_done || m_headSeen || !m_reply) return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        const int code = status.toInt();
        // A redirect that Qt is about to follow: the real answer comes later.
        if (code >= 300 && code < 400 && m_reply->hasRawHeader("Location")) return;
        m_headSeen = true;
        if (m_headTimer) Clock::instance().cancel(m_headTimer);
        m_headTimer = 0;
        if (code < 200 || code > 299) {
            fail(QStringLiteral("Server said %1").arg(code));
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.byteLimit) {
            fail(xmltvTooBigText(length.toLongLong()));
            return;
        }
        m_lastActivity = Clock::instance().monotonicMs();
        armStall();
    }

    void onReadyRead() {
        if (m_done) return;
        if (!m_headSeen) onHead();
        if (m_done) return;
        m_lastActivity = Clock::instance().monotonicMs();
        pump();
    }

    void onFinished() {
        if (m_done || !m_reply) return;
        if (m_reply->error() != QNetworkReply::NoError) {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
                fail(QStringLiteral("Server said %1").arg(status.toInt()));
            } else if (m_headSeen) {
                fail(QStringLiteral("Guide download was interrupted: %1").arg(m_reply->errorString()));
            } else {
                fail(QStringLiteral("Could not download the guide: %1").arg(m_reply->errorString()));
            }
            return;
        }
        if (!m_headSeen) onHead();
        if (m_done) return;
        m_replyFinished = true;
        pump();
    }

    void pump() {
        if (m_done || !m_reply) return;
        const auto pauseFn = [this] { return paused(); };
        for (;;) {
            m_stream.pump(pauseFn);
            if (m_stream.failed()) {
                fail(m_stream.errorText(), m_stream.overProgrammeLimit());
                return;
            }
            if (paused()) return;
            const QByteArray chunk = m_reply->read(kReadSlice);
            if (chunk.isEmpty()) break;
            m_stream.append(chunk);
        }
        if (m_stallPending) {
            m_stallPending = false;
            armStall();
        }
        if (m_replyFinished && m_reply->bytesAvailable() == 0) complete();
    }

    XmltvFetchJob* m_job;
    QUrl m_url;
    XmltvTimeouts m_timeouts;
    XmltvIngestStream m_stream;
    XmltvLimits m_limits;
    std::shared_ptr<TimerTarget> m_target;
    QNetworkAccessManager* m_nam{nullptr};
    QNetworkReply* m_reply{nullptr};
    Clock::TimerId m_headTimer{0};
    Clock::TimerId m_stallTimer{0};
    qint64 m_lastActivity{0};
    int m_outstanding{0};
    bool m_done{false};
    bool m_headSeen{false};
    bool m_replyFinished{false};
    bool m_stallPending{false};
};

XmltvFetchJob::XmltvFetchJob(QUrl url, qint64 windowStart, qint64 windowEnd, XmltvLimits limits, XmltvTimeouts timeouts,
                             QObject* parent)
    : QObject(parent), m_thread(std::make_unique<QThread>()) {
    m_thread->setObjectName(QStringLiteral("xmltv-fetch"));
    m_worker = new XmltvFetchWorker(this, std::move(url), windowStart, windowEnd, limits, timeouts);
    m_worker->moveToThread(m_thread.get());
    XmltvFetchWorker* w = m_worker;
    connect(m_thread.get(), &QThread::started, w, [w] { w->start(); });
    // Deleted on its own thread so that the network objects it owns die where they live.
    connect(
        m_thread.get(), &QThread::finished, w, [w] { delete w; }, Qt::DirectConnection);
    m_thread->start();
}

XmltvFetchJob::~XmltvFetchJob() {
    // The worker never blocks, so this returns as soon as it is between two pieces of work.
    m_thread->quit();
    m_thread->wait();
}

void XmltvFetchJob::ack() {
    XmltvFetchWorker* w = m_worker;
    QMetaObject::invokeMethod(
        w, [w] { w->ack(); }, Qt::QueuedConnection);
}

void XmltvFetchJob::deliver(XmltvFetchMessage message) {
    m_queue.push_back(std::move(message));
    // Resumed right here, inside this object's queued call: the coroutine may well finish and
    // destroy the job before this returns, which Qt allows for the receiver of a queued call.
    if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {})) waiter.resume();
}

QCoro::Task<XmltvFetchMessage> XmltvFetchJob::next() {
    struct Awaiter {
        XmltvFetchJob* job;
        bool await_ready() const noexcept { return !job->m_queue.empty(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { job->m_waiter = h; }
        void await_resume() const noexcept {}
    };
    Awaiter next{this};
    co_await next;
    XmltvFetchMessage m = std::move(m_queue.front());
    m_queue.pop_front();
    co_return m;
}

} // namespace tarvo
