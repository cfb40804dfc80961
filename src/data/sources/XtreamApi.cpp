#include "data/sources/XtreamApi.h"

#include "data/models/ListStreamDecoder.h"
#include "data/models/SeriesInfoStream.h"
#include "data/sources/BodyText.h"
#include "data/sources/Completion.h"
#include "data/sources/XtreamVerdict.h"

#include "core/Scrub.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "core/utils/MemoryRelease.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <algorithm>
#include <coroutine>
#include <deque>

namespace tarvo {

namespace {

const QString kClosedMessage = QStringLiteral("HTTP request failed. Client is already closed.");

XtreamException closedError() {
    return XtreamException(XtreamErrorKind::network, QStringLiteral("HTTP client error: ") + kClosedMessage);
}

int g_onWire = 0;
std::function<void(const QString&)> g_startObserver;

// The ladder's waits after tries 0, 1 and 2.
constexpr qint64 kRetryWaitsMs[] = {500, 2000, 8000};

using Params = std::vector<std::pair<QString, QString>>;

// Built outside the coroutines: g++ 12 miscompiles braced lists inside coroutine bodies.
Params param(const QString& name, const QString& value) {
    Params p;
    p.emplace_back(name, value);
    return p;
}

// Two provider requests at a time in the whole process, whatever the host. What a screen waits
// for (the detail and user lanes) never queues behind background work: background requests hold
// at most one of the two permits, so one is always left for the screen, and a released permit
// goes to the first waiting screen request before any background one. Within each side waiters
// keep their first-in-first-out order.
class RequestGate {
public:
    static constexpr int kPermits = 2;
    static constexpr int kBackgroundPermits = 1;

    QCoro::Task<> acquire(GuardLane lane) {
        const bool background = lane == GuardLane::background;
        if (mayTake(background) && (background ? m_front.empty() && m_back.empty() : m_front.empty())) {
            take(background);
        } else {
            Signal turn;
            (background ? m_back : m_front).push_back(turn);
            auto myTurn = turn.wait();
            // The permit was taken for this waiter when it was woken.
            co_await myTurn;
        }
    }

    void release(GuardLane lane) {
        --m_inUse;
        if (lane == GuardLane::background) --m_backgroundInUse;
        handOn();
    }

    [[nodiscard]] int inUse() const { return m_inUse; }

private:
    [[nodiscard]] bool mayTake(bool background) const {
        return m_inUse < kPermits && (!background || m_backgroundInUse < kBackgroundPermits);
    }
    void take(bool background) {
        ++m_inUse;
        if (background) ++m_backgroundInUse;
    }
    void handOn() {
        while (true) {
            if (!m_front.empty() && mayTake(false)) {
                wake(m_front, false);
            } else if (m_front.empty() && !m_back.empty() && mayTake(true)) {
                wake(m_back, true);
            } else {
                return;
            }
        }
    }
    void wake(std::deque<Signal>& queue, bool background) {
        Signal next = queue.front();
        queue.pop_front();
        take(background);
        next.resolve(Done{});
    }

    int m_inUse{0};
    int m_backgroundInUse{0};
    std::deque<Signal> m_front;
    std::deque<Signal> m_back;
};

RequestGate& gate() {
    static RequestGate instance;
    return instance;
}

} // namespace

// A gate permit held by one try. It goes back once: when the try ends, or when its client is
// closed, whichever comes first. A try whose client went while it waited on something that went
// with the client (a timer on its reply) never resumes, and its permit would otherwise be held
// for the rest of the run, with every later provider request of the process queued behind it.
struct PermitLease {
    explicit PermitLease(GuardLane l) : lane(l) {}
    void giveBack() {
        if (!held) return;
        held = false;
        gate().release(lane);
    }
    GuardLane lane;
    bool held{true};
};

namespace {

// One try's hold on the provider guard and the process gate: the ticket is finished (answered
// when an answer came, else as set, else neutral) and a held permit goes back, on every way out
// of the try, a raised failure and a dropped coroutine included.
class TrySlot {
public:
    TrySlot(TicketPtr ticket, GuardLane lane) : m_ticket(std::move(ticket)), m_lane(lane) {}
    TrySlot(const TrySlot&) = delete;
    TrySlot& operator=(const TrySlot&) = delete;
    ~TrySlot() {
        m_ticket->finish(m_outcome);
        if (m_lease) m_lease->giveBack();
    }

    // The permit the gate handed this try; `leases` is its client's list, which gives it back
    // when the client closes first.
    void holdPermit(std::vector<std::weak_ptr<PermitLease>>& leases) {
        m_lease = std::make_shared<PermitLease>(m_lane);
        std::erase_if(leases, [](const std::weak_ptr<PermitLease>& l) { return l.expired(); });
        leases.push_back(m_lease);
    }
    void setOutcome(GuardOutcome outcome) { m_outcome = outcome; }

private:
    TicketPtr m_ticket;
    GuardLane m_lane;
    GuardOutcome m_outcome{GuardOutcome::neutral};
    std::shared_ptr<PermitLease> m_lease;
};

XtreamException pausedFor(GuardBlock block) {
    if (block == GuardBlock::cancelled) return RequestCancelledException();
    return ProviderPausedException::of(block);
}

[[noreturn]] void raisePaused(GuardBlock block) {
    if (block == GuardBlock::cancelled) throw RequestCancelledException();
    throw ProviderPausedException::of(block);
}

// Reads a list of maps on a worker; the result or the failure's text comes back.
template <typename T>
struct ParsedList {
    QList<T> items;
    std::optional<QString> failure;
    bool outOfMemory{false};
};

// Big lists arrive as tens of megabytes: even turning them into text would hold up the screen,
// so the worker gets the bytes as they came.
template <typename T, typename Reader>
ParsedList<T> parseListOffThread(QByteArray bytes, const QByteArray& contentType, Reader reader) {
    ParsedList<T> out;
    try {
        // An answer that already is UTF-8 is read as it came: turning tens of megabytes into text
        // and back would hold three copies of it at once.
        // The reader holds the only reference to the text and pads it in place instead of copying.
        QByteArray utf8 = bodyAsUtf8(std::move(bytes), contentType);
        // An empty answer means an empty list.
        const bool blank = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return QChar::isSpace(uchar(c)); });
        if (blank) return out;
        out.items = json::parseListStreamed(std::move(utf8), reader);
    } catch (const std::bad_alloc&) {
        out.outOfMemory = true;
    } catch (const std::exception& e) {
        out.failure = QString::fromUtf8(e.what());
    }
    return out;
}

// Worker jobs are started outside the coroutines: g++ 12 destroys lambda captures made inside
// a co_await expression twice.
template <typename T, typename Reader>
QFuture<ParsedList<T>> listOnWorker(XtreamApi::RawBody body, Reader reader) {
    return QtConcurrent::run([body = std::move(body), reader]() mutable {
        const qint64 size = body.bytes.size();
        // Memory that earlier big reads freed (on other threads too) goes back before this one
        // builds its list, so repeated reads do not stack up.
        releaseFreedMemoryAfter(size);
        ParsedList<T> parsed = parseListOffThread<T>(std::move(body.bytes), body.contentType, reader);
        // The answer and the reader's work space are gone by now.
        releaseFreedMemoryAfter(size);
        return parsed;
    });
}

// An answer decoded while it arrives (a list, or a series' episodes), on the thread that receives
// it, so that neither the whole answer nor a tree of it is ever held. The charset rules of the
// whole-answer road hold: a named UTF-8 (bad bytes read as U+FFFD); no charset: a UTF-8 mark as
// UTF-8, else UTF-8 until a byte says Latin-1. Another named charset or a UTF-16 mark keeps the
// answer whole for that road.
template <class Decoder>
class StreamSink final : public XtreamApi::BodySink {
public:
    template <typename... Args>
    explicit StreamSink(Args&&... args) : m_decoder(std::forward<Args>(args)...) {}

    void begin(const QByteArray& contentType, qint64 /*announced*/) override {
        m_decoder.restart();
        m_head.clear();
        m_whole.clear();
        m_failure.reset();
        m_full = false;
        m_mode = Mode::undecided;
        static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const auto match = charsetRe.match(QString::fromLatin1(contentType));
        if (!match.hasMatch()) return;
        const QByteArray name = match.captured(1).toLatin1();
        const QByteArray folded = name.toLower();
        if (folded == "utf-8" || folded == "utf8") decodeAs(json::InvalidUtf8::replace);
        else if (QStringDecoder(name.constData()).isValid()) m_mode = Mode::whole;
        // An unknown charset counts as none.
    }

    void take(QByteArrayView bytes) override {
        try {
            if (m_mode == Mode::whole) {
                m_whole.append(bytes);
                return;
            }
            if (m_mode == Mode::undecided) {
                m_head.append(bytes);
                if (m_head.size() >= 3) decideByMark();
                return;
            }
            feed(bytes);
        } catch (const std::bad_alloc&) {
            m_full = true;
            m_whole = QByteArray();
        }
    }

    [[nodiscard]] bool full() const override { return m_full; }

    // Whether the answer is kept whole for the whole-answer road (then takeWhole() has it).
    [[nodiscard]] bool keptWhole() {
        if (m_mode == Mode::undecided) decideByMark();
        return m_mode == Mode::whole;
    }
    [[nodiscard]] QByteArray takeWhole() { return std::exchange(m_whole, {}); }
    [[nodiscard]] qint64 fedBytes() const { return m_decoder.fedBytes(); }

    struct Ended {
        std::optional<QString> failure;
        bool outOfMemory{false};
    };
    // The answer is complete: what was wrong with it, if anything; the results are the decoder's.
    [[nodiscard]] Ended finish() {
        Ended out;
        out.outOfMemory = m_full;
        if (!m_full && !m_failure && !m_decoder.onlyBlanks()) {
            try {
                m_decoder.finish();
            } catch (const std::bad_alloc&) {
                out.outOfMemory = true;
            } catch (const std::exception& e) {
                m_failure = QString::fromUtf8(e.what());
            }
        }
        out.failure = m_failure;
        return out;
    }
    [[nodiscard]] Decoder& decoder() { return m_decoder; }

private:
    enum class Mode : unsigned char { undecided, decoding, whole };

    void decodeAs(json::InvalidUtf8 invalid) {
        m_decoder.setInvalidUtf8(invalid);
        m_mode = Mode::decoding;
    }

    void decideByMark() {
        if (m_head.startsWith("\xFF\xFE") || m_head.startsWith("\xFE\xFF")) {
            m_mode = Mode::whole;
            m_whole = std::exchange(m_head, {});
            return;
        }
        decodeAs(m_head.startsWith("\xEF\xBB\xBF") ? json::InvalidUtf8::replace : json::InvalidUtf8::latin1);
        feed(std::exchange(m_head, {}));
    }

    void feed(QByteArrayView bytes) {
        if (m_failure) return;
        try {
            m_decoder.feed(bytes);
        } catch (const std::bad_alloc&) {
            m_full = true;
            m_decoder.restart();
        } catch (const std::exception& e) {
            m_failure = QString::fromUtf8(e.what());
            m_decoder.restart();
        }
    }

    Decoder m_decoder;
    Mode m_mode{Mode::undecided};
    QByteArray m_head;
    QByteArray m_whole;
    std::optional<QString> m_failure;
    bool m_full{false};
};

// Started outside the coroutines, like the other worker jobs; nobody waits for it.
void releaseOnWorker(qint64 bytes) {
    const QFuture<void> job = QtConcurrent::run([bytes]() { releaseFreedMemoryAfter(bytes); });
    Q_UNUSED(job);
}

LiveChannel readLive(simdjson::dom::object o) { return LiveChannel::fromJson(o); }
Movie readMovie(simdjson::dom::object o) { return Movie::fromStream(o); }
Series readSeries(simdjson::dom::object o) { return Series::fromJson(o); }

// One turn of the event loop, on no clock: draining a body waits for nothing but the loop.
struct XtreamLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::resumeLater(h); }
    void await_resume() const noexcept {}
};

// Feeds a 200 answer's body to its sink while it arrives: one slice per turn of the event loop,
// with the reply's buffer bounded so a fast peer waits instead of piling the answer up. The body
// of any other status is read and dropped the same way (nothing reads it). A 200 body longer than
// the limit (announced, or counted as it comes) ends the exchange before it is held.
constexpr qint64 kSinkSlice = 128 * 1024;
constexpr qint64 kSinkBuffer = 1 << 20;

struct BodyPump {
    QPointer<QNetworkReply> reply;
    XtreamApi::BodySink* sink{nullptr};
    qint64 limit{0};
    bool started{false};
    bool active{false};
    bool queued{false};
    bool stopped{false};
    // The answer went over the limit, or the sink could not hold more of it.
    bool refused{false};
    bool outOfMemory{false};
    qint64 taken{0};

    void take(const QByteArray& piece) {
        if (refused || piece.isEmpty()) return;
        if (!active) return; // another status: its body is not wanted
        if (taken + piece.size() > limit) {
            refuse(false);
            return;
        }
        taken += piece.size();
        sink->take(piece);
        if (sink->full()) refuse(true);
    }

    // Ends the exchange from the event loop, not from inside the reply's own signal.
    void refuse(bool memory) {
        refused = true;
        outOfMemory = memory;
        if (!reply) return;
        QMetaObject::invokeMethod(
            reply.data(),
            [watched = reply]() {
                if (watched && !watched->isFinished()) watched->abort();
            },
            Qt::QueuedConnection);
    }

    void start() {
        if (started || stopped || !reply) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        started = true;
        reply->setReadBufferSize(kSinkBuffer);
        active = status.toInt() == 200;
        if (!active) return;
        // A compressed body's length says nothing about the text it holds.
        const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 announced = length.isValid() && (coding.isEmpty() || coding == "identity") ? length.toLongLong()
                                                                                                : -1;
        if (announced > limit) {
            refuse(false);
            return;
        }
        sink->begin(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), announced);
        if (sink->full()) refuse(true);
    }
};

void pumpSlice(const std::shared_ptr<BodyPump>& pump) {
    if (pump->stopped || !pump->started || pump->refused || !pump->reply) return;
    pump->take(pump->reply->read(kSinkSlice));
    if (pump->reply && pump->reply->bytesAvailable() > 0 && !pump->queued && !pump->refused) {
        pump->queued = true;
        QMetaObject::invokeMethod(
            pump->reply.data(),
            [pump]() {
                pump->queued = false;
                pumpSlice(pump);
            },
            Qt::QueuedConnection);
    }
}

// An answer read whole: its bytes gathered in one buffer as they arrive, with room reserved for
// the announced length and the reader's padding, so the buffer is neither copied nor regrown.
class WholeSink final : public XtreamApi::BodySink {
public:
    void begin(const QByteArray& contentType, qint64 announced) override {
        m_contentType = contentType;
        m_bytes = QByteArray();
        m_full = false;
        if (announced <= 0) return;
        try {
            m_bytes.reserve(announced + qsizetype(simdjson::SIMDJSON_PADDING));
        } catch (const std::bad_alloc&) {
            m_full = true;
        }
    }

    void take(QByteArrayView bytes) override {
        if (m_full) return;
        try {
            m_bytes.append(bytes);
        } catch (const std::bad_alloc&) {
            m_full = true;
            m_bytes = QByteArray();
        }
    }

    [[nodiscard]] bool full() const override { return m_full; }

    [[nodiscard]] XtreamApi::RawBody take() {
        return XtreamApi::RawBody{std::exchange(m_bytes, {}), std::exchange(m_contentType, {})};
    }

private:
    QByteArray m_bytes;
    QByteArray m_contentType;
    bool m_full{false};
};

// A whole answer as the JSON reader takes it: UTF-8 (converted inside its own buffer where it
// can be), the blank ends and a UTF-8 mark left out by offset, and padding room past the end.
struct JsonText {
    QByteArray bytes;
    qsizetype from{0};
    qsizetype length{0};
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

JsonText jsonText(XtreamApi::RawBody raw) {
    JsonText text;
    text.bytes = bodyAsUtf8(std::move(raw.bytes), raw.contentType);
    const char* data = text.bytes.constData();
    qsizetype begin = text.bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype end = text.bytes.size();
    while (begin < end && isBlank(data[begin])) ++begin;
    while (end > begin && isBlank(data[end - 1])) --end;
    text.from = begin;
    text.length = end - begin;
    const qsizetype room = end + qsizetype(simdjson::SIMDJSON_PADDING);
    if (text.length > 0 && text.bytes.capacity() < room) text.bytes.reserve(room);
    return text;
}

struct Decoded {
    std::optional<JsonDocument> doc;
    std::optional<QString> failure;
    bool outOfMemory{false};
};

// Reads the tree straight from the answer's buffer; the buffer goes as soon as the tree is built,
// before any reader makes its values.
Decoded decodeNow(JsonText text) {
    Decoded out;
    try {
        out.doc = JsonDocument::parsePadded(text.bytes.constData() + text.from, size_t(text.length));
    } catch (const std::bad_alloc&) {
        out.outOfMemory = true;
    } catch (const simdjson::simdjson_error& e) {
        if (e.error() == simdjson::MEMALLOC) out.outOfMemory = true;
        else out.failure = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        out.failure = QString::fromUtf8(e.what());
    }
    return out;
}

QFuture<Decoded> decodeOnWorker(JsonText text) {
    return QtConcurrent::run([text = std::move(text)]() mutable { return decodeNow(std::move(text)); });
}

XtreamException tooLarge(qint64 limit) {
    return XtreamException(XtreamErrorKind::parse,
                           QStringLiteral("Answer too large (more than %1 MB)").arg(limit >> 20));
}

XtreamException outOfMemory() {
    return XtreamException(XtreamErrorKind::parse, QStringLiteral("Answer too large for the memory left"));
}

// The tree of a whole answer; none for a blank one.
QCoro::Task<std::optional<JsonDocument>> decodeJson(XtreamApi::RawBody raw) {
    JsonText text = jsonText(std::move(raw));
    if (text.length == 0) co_return std::nullopt;
    // Kept as two statements: g++ 12 mishandles co_await inside a conditional expression.
    Decoded decoded;
    if (XtreamApi::decodesOnWorker(text.length)) {
        QFuture<Decoded> job = decodeOnWorker(std::move(text));
        decoded = co_await job;
    } else {
        decoded = decodeNow(std::move(text));
    }
    if (decoded.outOfMemory) throw outOfMemory();
    if (!decoded.doc)
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Invalid JSON body"),
                              std::make_exception_ptr(std::runtime_error(decoded.failure->toStdString())));
    co_return std::move(decoded.doc);
}

HttpFailure failureOf(QNetworkReply* reply) {
    using E = QNetworkReply::NetworkError;
    const E code = reply->error();
    // The reply's own text names the address; only the kind of failure is kept.
    QString text;
    switch (code) {
    case E::ConnectionRefusedError: text = QStringLiteral("Connection refused"); break;
    case E::RemoteHostClosedError: text = QStringLiteral("Connection reset by peer"); break;
    case E::HostNotFoundError: text = QStringLiteral("Failed host lookup"); break;
    case E::TimeoutError: text = QStringLiteral("Connection timed out"); break;
    case E::OperationCanceledError: text = QStringLiteral("Request aborted"); break;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError: text = QStringLiteral("Network is unreachable"); break;
    default: text = scrubSecrets(reply->errorString()); break;
    }
    HttpFailure::Origin origin = HttpFailure::Origin::socket;
    if (code == E::SslHandshakeFailedError || code == E::InsecureRedirectError) origin = HttpFailure::Origin::tls;
    else if ((code >= E::ProxyConnectionRefusedError && code <= E::UnknownProxyError) ||
             code == E::UnknownNetworkError || code == E::RemoteHostClosedError || code == E::ConnectionRefusedError ||
             code == E::HostNotFoundError || code == E::TimeoutError || code == E::TemporaryNetworkFailureError ||
             code == E::NetworkSessionFailedError)
        origin = HttpFailure::Origin::socket;
    else if (code == E::OperationCanceledError) origin = HttpFailure::Origin::aborted;
    else origin = HttpFailure::Origin::client;
    return HttpFailure(origin, code, text);
}

bool isHttpStatusError(QNetworkReply::NetworkError code) {
    // Qt reports 4xx/5xx answers as errors of these ranges; the answer itself arrived.
    const int c = int(code);
    return (c >= 201 && c <= 299) || (c >= 401 && c <= 499);
}

} // namespace

XtreamApi::XtreamApi(const QString& base, QString username, QString password, QObject* parent)
    : QObject(parent), m_base(normaliseBase(base)), m_username(std::move(username)), m_password(std::move(password)),
      m_http(std::make_unique<QNetworkAccessManager>()) {}

XtreamApi::~XtreamApi() { dispose(); }

int XtreamApi::requestsOnWire() { return g_onWire; }
int XtreamApi::gateInUse() { return gate().inUse(); }
void XtreamApi::setStartObserver(std::function<void(const QString&)> observer) {
    g_startObserver = std::move(observer);
}

QString XtreamApi::normaliseBase(const QString& base) {
    QString text = base.trimmed();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) text = QStringLiteral("http://") + text.mid(7);
    else if (text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text = QStringLiteral("https://") + text.mid(8);
    else text = QStringLiteral("http://") + text;
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

QUrl XtreamApi::requestUrl(const QString& action, const std::vector<std::pair<QString, QString>>& params) const {
    auto encode = [](const QString& value) {
        QByteArray e = QUrl::toPercentEncoding(value);
        e.replace("%20", "+");
        return QString::fromLatin1(e);
    };
    QString query = QStringLiteral("username=") + encode(m_username) + QStringLiteral("&password=") +
                    encode(m_password);
    if (!action.isEmpty()) query += QStringLiteral("&action=") + encode(action);
    for (const auto& [name, value] : params)
        query += QLatin1Char('&') + encode(name) + QLatin1Char('=') + encode(value);
    QUrl url(m_base + QStringLiteral("/player_api.php"));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

HostGuardPtr XtreamApi::hostGuard() const { return ProviderGuard::forBase(m_base); }

void XtreamApi::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    const auto replies = m_inFlight;
    for (QNetworkReply* reply : replies) reply->abort();
    const auto leases = std::move(m_leases);
    m_leases.clear();
    for (const std::weak_ptr<PermitLease>& lease : leases)
        if (const auto held = lease.lock()) held->giveBack();
}

std::optional<ProviderPausedException> XtreamApi::backgroundPause(bool walker, bool budget) const {
    if (auto block = hostGuard()->backgroundBlock(m_username, walker, budget))
        return ProviderPausedException::of(*block);
    return std::nullopt;
}

qint64 XtreamApi::backgroundResumeIn() const { return hostGuard()->backgroundResumeIn(m_username); }

bool XtreamApi::isNoAnswer(const HttpFailure& failure) {
    switch (failure.origin()) {
    case HttpFailure::Origin::aborted:
    case HttpFailure::Origin::timedOut:
    case HttpFailure::Origin::tls: return false;
    case HttpFailure::Origin::socket: {
        using E = QNetworkReply::NetworkError;
        const QString text = failure.message().toLower();
        if (failure.code() == E::HostNotFoundError || failure.code() == E::TemporaryNetworkFailureError ||
            failure.code() == E::NetworkSessionFailedError || text.contains(QLatin1String("failed host lookup")) ||
            text.contains(QLatin1String("network is unreachable")) ||
            text.contains(QLatin1String("network unreachable")))
            return false;
        return true;
    }
    case HttpFailure::Origin::client: {
        const QString text = failure.message().toLower();
        if (text.contains(QLatin1String("client is already closed"))) return false;
        for (const char* word : {"refused", "timed out", "reset", "no route"})
            if (text.contains(QLatin1String(word))) return true;
        return false;
    }
    }
    return false;
}

bool XtreamApi::isConnectFailure(const HttpFailure& failure) {
    using E = QNetworkReply::NetworkError;
    if (failure.origin() == HttpFailure::Origin::tls) return true;
    if (failure.origin() != HttpFailure::Origin::socket) return false;
    switch (failure.code()) {
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::HostNotFoundError:
    case E::TimeoutError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::UnknownNetworkError: return true;
    default: return false;
    }
}

bool XtreamApi::isNoAnswer(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        return isNoAnswer(failure);
    } catch (...) {
        return false;
    }
}

std::optional<qint64> XtreamApi::retryAfter(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    if (ok) return seconds * 1000;
    QDateTime at = QDateTime::fromString(value, Qt::RFC2822Date);
    if (!at.isValid()) {
        // RFC 7231 dates end in "GMT", which not every Qt version reads as RFC 2822.
        QString plain = value;
        if (plain.endsWith(QLatin1String(" GMT"))) plain.chop(4);
        at = QLocale::c().toDateTime(plain, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
        if (at.isValid()) at.setTimeZone(QTimeZone::utc());
    }
    if (!at.isValid()) return std::nullopt;
    return at.toMSecsSinceEpoch() - Clock::instance().nowMs();
}

void XtreamApi::onStatus(const HostGuardPtr& guard, QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200) {
        guard->answeredOk(m_username);
    } else if (status == 401 || status == 403 || (status >= 450 && status <= 499)) {
        guard->markLineRefused(m_username, status);
    }
    if (status == 429) guard->slowDown(retryAfter(QString::fromLatin1(reply->rawHeader("retry-after"))));
}

QCoro::Task<XtreamApi::HttpAnswer> XtreamApi::exchange(QUrl url, qint64 timeoutMs,
                                                       std::function<void(QNetworkReply*)> onHeaders, BodySink* sink,
                                                       qint64 limit) {
    if (m_nameLookup) {
        auto lookup = m_nameLookup(url.host(), kConnectTimeoutMs);
        const bool resolved = co_await std::move(lookup);
        if (!resolved)
            throw HttpFailure(HttpFailure::Origin::socket, QNetworkReply::HostNotFoundError,
                              QStringLiteral("Failed host lookup"));
    }
    QNetworkRequest request(url);
    if (g_startObserver) g_startObserver(url.host() + u':' + QString::number(url.port()));
    QNetworkReply* reply = m_http->get(request);
    // Everything the reply holds goes with this frame, whichever way it ends. The handlers reach
    // into this frame (and through onHeaders into the caller's): the reply lives on until its
    // deferred delete and can still deliver headers queued before an abort, when the client
    // that asked may already be gone.
    struct ReplyScope {
        XtreamApi* api;
        QNetworkReply* key;
        QPointer<QNetworkReply> reply;
        Clock::TimerId connectTimer{};
        Clock::TimerId wholeTimer{};
        QMetaObject::Connection sentSeen;
        QMetaObject::Connection headersSeen;
        std::shared_ptr<BodyPump> pump{std::make_shared<BodyPump>()};
        bool onWire{true};

        // The exchange is over (its body may still be read): off the wire, out of the client's
        // in-flight set, no time limit left.
        void settle() {
            if (!onWire) return;
            onWire = false;
            Clock::instance().cancel(connectTimer);
            Clock::instance().cancel(wholeTimer);
            --g_onWire;
            if (api) api->m_inFlight.remove(key);
        }
        ~ReplyScope() {
            settle();
            QObject::disconnect(sentSeen);
            QObject::disconnect(headersSeen);
            pump->stopped = true;
            if (reply) reply->deleteLater();
        }
    } scope{this, reply, reply};
    m_inFlight.insert(reply);
    ++g_onWire;
    bool timedOut = false;
    bool connectTimedOut = false;
    bool sent = false;
    bool headersSeen = false;
    const QPointer<QNetworkReply>& watched = scope.reply;
    // A GET has no body, so once the request is written only the answer remains: the connect
    // limit covers reaching the host and writing the request, the whole limit everything.
    scope.sentSeen = connect(reply, &QNetworkReply::requestSent, reply, [&sent]() { sent = true; });
    scope.headersSeen = connect(reply, &QNetworkReply::metaDataChanged, reply, [&, reply]() {
        if (headersSeen) return;
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return;
        headersSeen = true;
        sent = true;
        onHeaders(reply);
    });
    const std::shared_ptr<BodyPump>& pump = scope.pump;
    pump->reply = reply;
    pump->sink = sink;
    pump->limit = limit;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [pump]() { pump->start(); });
    connect(reply, &QNetworkReply::readyRead, reply, [pump]() { pumpSlice(pump); });
    scope.connectTimer = Clock::instance().callLater(kConnectTimeoutMs, reply, [&, watched = scope.reply]() {
        if (watched && !sent && !watched->isFinished()) {
            connectTimedOut = true;
            watched->abort();
        }
    });
    scope.wholeTimer = Clock::instance().callLater(timeoutMs, reply, [&, watched = scope.reply]() {
        if (watched && !watched->isFinished()) {
            timedOut = true;
            watched->abort();
        }
    });

    co_await reply;
    // Our own abort resumed us inside the reply's abort(); step out of it before going on, since
    // what follows may end the chain that owns this client and its network manager. The step is
    // bound to nothing that can go meanwhile (the reply goes with a client closed in between, and
    // a wait bound to it would never end), and a client gone by then ends the exchange.
    if (timedOut || connectTimedOut) {
        auto leaveAbort = sleepFor(0);
        co_await leaveAbort;
    } else if (pump->refused) {
        // The same for the abort of an answer over its limit (on no clock: it came off the wire).
        XtreamLoopTurn leaveAbort;
        co_await leaveAbort;
    }
    if (!watched) {
        scope.api = nullptr;
        throw HttpFailure(HttpFailure::Origin::client, QNetworkReply::OperationCanceledError, kClosedMessage);
    }
    scope.settle();
    if (pump->refused) throw pump->outOfMemory ? outOfMemory() : tooLarge(limit);
    // A redirect-free error answer can arrive without a metaDataChanged of its own.
    if (!headersSeen && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        (reply->error() == QNetworkReply::NoError || isHttpStatusError(reply->error()))) {
        headersSeen = true;
        onHeaders(reply);
    }

    if (timedOut)
        throw HttpFailure(HttpFailure::Origin::timedOut, QNetworkReply::TimeoutError,
                          QStringLiteral("Request timed out"));
    if (connectTimedOut)
        throw HttpFailure(HttpFailure::Origin::socket, QNetworkReply::TimeoutError,
                          QStringLiteral("Connection timed out"));
    if (reply->error() == QNetworkReply::OperationCanceledError && m_disposed)
        throw HttpFailure(HttpFailure::Origin::client, QNetworkReply::OperationCanceledError, kClosedMessage);
    if (reply->error() != QNetworkReply::NoError && !isHttpStatusError(reply->error())) throw failureOf(reply);

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    pump->start();
    // What still waits goes to the sink a slice at a time, with a turn of the event loop between
    // (another status's body is dropped the same way).
    while (watched && watched->bytesAvailable() > 0 && !pump->refused) {
        const QByteArray piece = watched->read(kSinkSlice);
        pump->take(piece);
        if (watched && watched->bytesAvailable() > 0) {
            XtreamLoopTurn turn;
            co_await turn;
        }
    }
    if (pump->refused) throw pump->outOfMemory ? outOfMemory() : tooLarge(limit);
    // The client was closed while the body was read (its network manager took the reply along).
    if (!watched) throw HttpFailure(HttpFailure::Origin::client, QNetworkReply::OperationCanceledError, kClosedMessage);
    // A peer that closes early can end the reply without an error: a plain body shorter than the
    // length it announced was cut off, and is retried like any connection cut.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const qint64 received = pump->taken;
    if (answer.status == 200 && announced.isValid() && (coding.isEmpty() || coding == "identity") &&
        received < announced.toLongLong())
        throw HttpFailure(HttpFailure::Origin::socket, QNetworkReply::RemoteHostClosedError,
                          QStringLiteral("Connection reset by peer"));
    co_return answer;
}

QCoro::Task<> XtreamApi::backgroundRetrySlot(HostGuardPtr guard, bool walker) {
    auto block = guard->backgroundBlock(m_username, walker);
    if (!block) {
        const auto wait = guard->budget().reserve(ProviderGuard::now(), walker);
        if (!wait) block = walker ? GuardBlock::walkBudgetSpent : GuardBlock::backgroundBudgetSpent;
        else if (*wait > 0) {
            QCoro::Task<> pause = guard->sleep(*wait);
            co_await std::move(pause);
        }
    }
    if (block) throw ProviderPausedException::of(*block);
}

QCoro::Task<XtreamApi::RawBody> XtreamApi::getWhole(QUrl url, qint64 timeoutMs, qint64 limit, RequestContext ctx) {
    WholeSink sink;
    auto fetch = getRaw(std::move(url), timeoutMs, limit, std::move(ctx), &sink);
    co_await std::move(fetch);
    co_return sink.take();
}

QCoro::Task<XtreamApi::RawBody> XtreamApi::getRaw(QUrl url, qint64 timeoutMs, qint64 limit, RequestContext ctx,
                                                  BodySink* sink) {
    if (m_disposed) throw closedError();
    QPointer<XtreamApi> self(this);
    const HostGuardPtr guard = ProviderGuard::forBase(m_base);
    std::exception_ptr previous;
    // When the first try went out: a screen that waits for this request gets one try's time-out,
    // not the whole ladder.
    std::optional<qint64> firstSentAt;
    const bool screenWaits = ctx.lane != GuardLane::background;

    auto notSent = [&](int attempt, const QString& message) {
        log::line(
            u"XTREAM",
            scrubSecrets(QStringLiteral("retry %1/3 not sent to %2 — %3").arg(attempt).arg(guard->host(), message)));
    };

    for (int attempt = 0; attempt < 4; ++attempt) {
        TicketPtr ticket;
        std::exception_ptr refusal;
        QString refusalMessage;
        try {
            if (attempt > 0 && ctx.lane == GuardLane::background) {
                QCoro::Task<> slot = backgroundRetrySlot(guard, ctx.walker);
                co_await std::move(slot);
            }
            QCoro::Task<TicketPtr> admitting = guard->admit(m_username, ctx.cancelled, ctx.lane, attempt > 0);
            ticket = co_await std::move(admitting);
        } catch (const GuardBlocked& blocked) {
            const XtreamException e = pausedFor(blocked.block());
            refusalMessage = e.message();
            refusal = blocked.block() == GuardBlock::cancelled
                          ? std::make_exception_ptr(RequestCancelledException())
                          : std::make_exception_ptr(ProviderPausedException::of(blocked.block()));
        } catch (const ProviderPausedException& paused) {
            refusalMessage = paused.message();
            refusal = std::current_exception();
        }
        if (refusal) {
            if (attempt > 0) {
                notSent(attempt, refusalMessage);
                if (previous) std::rethrow_exception(previous);
            }
            std::rethrow_exception(refusal);
        }

        std::optional<XtreamException> kept;
        {
            // Whatever way this try ends, its ticket is finished and its gate permit goes back.
            TrySlot slot(ticket, ctx.lane);
            QCoro::Task<> permit = gate().acquire(ctx.lane);
            co_await std::move(permit);
            if (!self) {
                // The client went while this try waited its turn: the permit goes straight back.
                gate().release(ctx.lane);
                throw closedError();
            }
            slot.holdPermit(m_leases);
            if (!self || m_disposed) {
                if (previous) std::rethrow_exception(previous);
                throw closedError();
            }

            QCoro::Task<std::optional<GuardBlock>> confirming = ticket->confirm();
            const std::optional<GuardBlock> block = co_await std::move(confirming);
            if (block) {
                if (previous) {
                    notSent(attempt, pausedFor(*block).message());
                    std::rethrow_exception(previous);
                }
                raisePaused(*block);
            }
            if (!self || m_disposed) {
                if (previous) std::rethrow_exception(previous);
                throw closedError();
            }

            bool answered = false;
            HttpAnswer answer;
            std::exception_ptr failure;
            if (!firstSentAt) firstSentAt = Clock::instance().monotonicMs();
            try {
                std::function<void(QNetworkReply*)> onHeaders = [&](QNetworkReply* reply) {
                    answered = true;
                    onStatus(guard, reply);
                    ticket->answered();
                };
                QCoro::Task<HttpAnswer> exchanging = exchange(url, timeoutMs, std::move(onHeaders), sink, limit);
                answer = co_await std::move(exchanging);
            } catch (...) {
                failure = std::current_exception();
            }
            if (answered) slot.setOutcome(GuardOutcome::answered);
            if (!self) throw closedError();

            TryVerdict verdict = failure ? classifyFailure(failure, m_disposed) : classifyStatus(answer.status);
            if (verdict.next == TryVerdict::Next::read) co_return RawBody{QByteArray(), std::move(answer.contentType)};
            if (verdict.next == TryVerdict::Next::retry && verdict.connectFailure && m_failFastOnConnect && !answered &&
                !m_disposed)
                verdict.next = TryVerdict::Next::fail;
            if (verdict.next == TryVerdict::Next::passOn) std::rethrow_exception(failure);
            if (verdict.next == TryVerdict::Next::fail) throw verdict.error();
            // A trial client only learns whether a scheme answers: silence on the wrong scheme says
            // nothing about the provider, so it must not open the host's breaker for the right one.
            if (!answered && verdict.noAnswer && m_silenceCounts) slot.setOutcome(GuardOutcome::noAnswer);
            kept = verdict.error();
        }

        previous = std::make_exception_ptr(*kept);
        if (attempt < 3) {
            const qint64 wait = kRetryWaitsMs[attempt];
            // A panel that keeps silent (or drips) would hold the screen for the whole ladder:
            // no try starts after the first try's time-out has run out; background work climbs on.
            if (screenWaits && Clock::instance().monotonicMs() + wait >= *firstSentAt + timeoutMs) {
                log::line(u"XTREAM", scrubSecrets(QStringLiteral("no retry after %1 — a screen has waited %2ms")
                                                      .arg(kept->message())
                                                      .arg(Clock::instance().monotonicMs() - *firstSentAt)));
                std::rethrow_exception(previous);
            }
            log::line(u"XTREAM", scrubSecrets(QStringLiteral("retry %1/3 after %2 — waiting %3ms")
                                                  .arg(attempt + 1)
                                                  .arg(kept->message())
                                                  .arg(wait)));
            auto backOff = sleepFor(wait, guard->context());
            co_await backOff;
            if (!self || m_disposed) std::rethrow_exception(previous);
        }
    }
    if (previous) std::rethrow_exception(previous);
    throw XtreamException(XtreamErrorKind::network, QStringLiteral("Network error"));
}

QCoro::Task<JsonDocument> XtreamApi::getJson(QString action, std::vector<std::pair<QString, QString>> params,
                                             RequestContext ctx) {
    return getJsonWithin(std::move(action), std::move(params), kDetailAnswerLimit, std::move(ctx));
}

QCoro::Task<JsonDocument> XtreamApi::getJsonWithin(QString action, std::vector<std::pair<QString, QString>> params,
                                                   qint64 limit, RequestContext ctx) {
    try {
        QCoro::Task<RawBody> fetching = getWhole(requestUrl(action, params), kDefaultTimeoutMs, limit, std::move(ctx));
        RawBody body = co_await std::move(fetching);
        QCoro::Task<std::optional<JsonDocument>> decoding = decodeJson(std::move(body));
        std::optional<JsonDocument> doc = co_await std::move(decoding);
        co_return doc ? std::move(*doc) : JsonDocument();
    } catch (const std::bad_alloc&) {
        // Memory running out while an answer is held or read ends that request, not the program.
        throw outOfMemory();
    }
}

QCoro::Task<XtreamAccount> XtreamApi::authenticate(bool requireActive, RequestContext ctx) {
    QCoro::Task<JsonDocument> asking = getJson(QString(), Params(), std::move(ctx));
    const JsonDocument doc = co_await std::move(asking);
    if (!doc.isObject())
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Malformed authenticate response"));
    const json::JsonValue root(doc.root());
    const json::JsonValue info = root["user_info"];
    if (!info.isObject())
        throw XtreamException(XtreamErrorKind::auth, QStringLiteral("Missing user_info — bad credentials"));
    const std::string infoText = simdjson::to_string(*info.object());
    const QVariantMap map = QJsonDocument::fromJson(QByteArray::fromStdString(infoText)).object().toVariantMap();
    XtreamAccount account(map);
    if (json::parseInt(info["auth"]) != 1)
        throw XtreamException(XtreamErrorKind::auth, QStringLiteral("Provider rejected the credentials"));
    const QString status = json::parseString(info["status"]).value_or(QString()).toLower();
    if (status == QLatin1String("active") || !requireActive) co_return account;
    if (status == QLatin1String("expired"))
        throw XtreamException(XtreamErrorKind::expired, QStringLiteral("Provider line has expired"));
    throw XtreamException(XtreamErrorKind::disabled, QStringLiteral("Provider line is ") + status);
}

namespace {
QCoro::Task<QList<Category>> readCategories(QCoro::Task<XtreamApi::RawBody> fetching) {
    try {
        XtreamApi::RawBody body = co_await std::move(fetching);
        QCoro::Task<std::optional<JsonDocument>> decoding = decodeJson(std::move(body));
        const std::optional<JsonDocument> doc = co_await std::move(decoding);
        // An empty answer means "no categories"; read as an empty object it would become one
        // nameless category.
        if (!doc) co_return QList<Category>{};
        co_return json::parseList(json::JsonValue(doc->root()),
                                  [](simdjson::dom::object o) { return Category::fromJson(o); });
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
}

QList<EpgProgramme> epgListings(const JsonDocument& doc) {
    if (!doc.isObject()) return {};
    return json::parseList(json::JsonValue(doc.root())["epg_listings"],
                           [](simdjson::dom::object o) { return EpgProgramme::fromShortEpgJson(o); });
}
} // namespace

QCoro::Task<QList<Category>> XtreamApi::categoryList(QString action, RequestContext ctx) {
    QCoro::Task<QList<Category>> reading = readCategories(
        getWhole(requestUrl(action, Params()), kDefaultTimeoutMs, kDetailAnswerLimit, std::move(ctx)));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Category>> XtreamApi::getLiveCategories(RequestContext ctx) {
    return categoryList(QStringLiteral("get_live_categories"), std::move(ctx));
}

QCoro::Task<QList<Category>> XtreamApi::getVodCategories(RequestContext ctx) {
    return categoryList(QStringLiteral("get_vod_categories"), std::move(ctx));
}

QCoro::Task<QList<Category>> XtreamApi::getSeriesCategories(RequestContext ctx) {
    return categoryList(QStringLiteral("get_series_categories"), std::move(ctx));
}

QCoro::Task<XtreamApi::RawBody> XtreamApi::listBody(QString action, std::optional<QString> categoryId,
                                                    RequestContext ctx, BodySink* sink) {
    Params params;
    if (categoryId) params = param(QStringLiteral("category_id"), *categoryId);
    auto fetch = getRaw(requestUrl(action, params), kListTimeoutMs, kListAnswerLimit, std::move(ctx), sink);
    co_return co_await std::move(fetch);
}

template <typename T>
QCoro::Task<QList<T>> XtreamApi::readList(QString action, std::optional<QString> categoryId, RequestContext ctx,
                                          T (*reader)(simdjson::dom::object), QString failure) {
    StreamSink<json::ListStreamDecoder<T (*)(simdjson::dom::object)>> sink(reader);
    ParsedList<T> parsed;
    try {
        auto fetch = listBody(std::move(action), std::move(categoryId), std::move(ctx), &sink);
        RawBody body = co_await std::move(fetch);
        if (sink.keptWhole()) {
            body.bytes = sink.takeWhole();
            QFuture<ParsedList<T>> job = listOnWorker<T>(std::move(body), reader);
            parsed = co_await job;
        } else {
            const auto ended = sink.finish();
            parsed.failure = ended.failure;
            parsed.outOfMemory = ended.outOfMemory;
            // An empty answer means an empty list.
            if (!ended.failure && !ended.outOfMemory) parsed.items = sink.decoder().takeItems();
            // The answer's pieces are gone; what they took goes back to the system off this thread.
            const qint64 size = sink.fedBytes();
            if (size >= kReleaseAfterBytes) releaseOnWorker(size);
        }
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
    if (parsed.outOfMemory) throw outOfMemory();
    if (parsed.failure)
        throw XtreamException(XtreamErrorKind::parse, failure,
                              std::make_exception_ptr(std::runtime_error(parsed.failure->toStdString())));
    co_return std::move(parsed.items);
}

QCoro::Task<QList<LiveChannel>> XtreamApi::getLiveStreams(std::optional<QString> categoryId, RequestContext ctx) {
    auto list = readList<LiveChannel>(QStringLiteral("get_live_streams"), std::move(categoryId), std::move(ctx),
                                      &readLive, QStringLiteral("Invalid live list payload"));
    co_return co_await std::move(list);
}

QCoro::Task<QList<Movie>> XtreamApi::getVodStreams(std::optional<QString> categoryId, RequestContext ctx) {
    auto list = readList<Movie>(QStringLiteral("get_vod_streams"), std::move(categoryId), std::move(ctx), &readMovie,
                                QStringLiteral("Invalid VOD list payload"));
    co_return co_await std::move(list);
}

QCoro::Task<QList<Series>> XtreamApi::getSeries(std::optional<QString> categoryId, RequestContext ctx) {
    auto list = readList<Series>(QStringLiteral("get_series"), std::move(categoryId), std::move(ctx), &readSeries,
                                 QStringLiteral("Invalid series list payload"));
    co_return co_await std::move(list);
}

QCoro::Task<Series> XtreamApi::getSeriesInfo(QString seriesId, RequestContext ctx) {
    // A long series is tens of megabytes of episodes: they are read while they arrive, like the
    // lists, so the answer is never held whole and no tree of it is built.
    StreamSink<json::SeriesInfoStream> sink;
    std::optional<Series> series;
    try {
        auto fetch = getRaw(requestUrl(QStringLiteral("get_series_info"), param(QStringLiteral("series_id"), seriesId)),
                            kDefaultTimeoutMs, kDetailAnswerLimit, std::move(ctx), &sink);
        RawBody body = co_await std::move(fetch);
        if (sink.keptWhole()) {
            body.bytes = sink.takeWhole();
            QCoro::Task<std::optional<JsonDocument>> decoding = decodeJson(std::move(body));
            const std::optional<JsonDocument> doc = co_await std::move(decoding);
            // An empty answer reads as an empty object.
            if (!doc) series = Series::fromInfo(json::JsonValue(JsonDocument().root()), seriesId);
            else if (doc->isObject()) series = Series::fromInfo(json::JsonValue(doc->root()), seriesId);
        } else {
            const auto ended = sink.finish();
            if (ended.outOfMemory) throw outOfMemory();
            if (ended.failure)
                throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Invalid JSON body"),
                                      std::make_exception_ptr(std::runtime_error(ended.failure->toStdString())));
            // A blank answer never reached the decoder's end; it reads as an empty object.
            if (sink.decoder().onlyBlanks()) sink.decoder().finish();
            series = sink.decoder().takeSeries(seriesId);
        }
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
    if (!series) throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Malformed get_series_info response"));
    co_return std::move(*series);
}

QCoro::Task<Movie> XtreamApi::getVodInfo(QString vodId, RequestContext ctx) {
    QCoro::Task<JsonDocument> asking = getJson(QStringLiteral("get_vod_info"), param(QStringLiteral("vod_id"), vodId),
                                               std::move(ctx));
    const JsonDocument doc = co_await std::move(asking);
    // Anything but an object is a broken answer, not a film to remember as "Unknown".
    if (!doc.isObject())
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Malformed get_vod_info response"));
    co_return Movie::fromInfo(json::JsonValue(doc.root()));
}

QCoro::Task<QList<EpgProgramme>> XtreamApi::getShortEpg(QString streamId, RequestContext ctx) {
    Params params = param(QStringLiteral("stream_id"), streamId);
    params.emplace_back(QStringLiteral("limit"), QStringLiteral("6"));
    QCoro::Task<JsonDocument> asking = getJsonWithin(QStringLiteral("get_short_epg"), std::move(params),
                                                     kGuideAnswerLimit, std::move(ctx));
    co_return epgListings(co_await std::move(asking));
}

QCoro::Task<QList<EpgProgramme>> XtreamApi::getSimpleDataTable(QString streamId, RequestContext ctx) {
    QCoro::Task<JsonDocument> asking = getJsonWithin(QStringLiteral("get_simple_data_table"),
                                                     param(QStringLiteral("stream_id"), streamId), kGuideAnswerLimit,
                                                     std::move(ctx));
    co_return epgListings(co_await std::move(asking));
}

} // namespace tarvo
