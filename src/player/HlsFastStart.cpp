/*
 * Swaps the address of an HLS master playlist for that of one of its variants, so that a player
 * can open the variant directly. resolveHlsFastStart filters the address, looks in a process-wide
 * cache, and otherwise fetches the master, parses it and picks a variant. When the fetch fails or
 * no single variant can stand in for the master, the caller gets its own address back. Settled
 * outcomes are cached, including the decision to keep the master; those that could differ next
 * time are not.
 */
#include "player/HlsFastStart.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>

#include <QCoroSignal>

#include <memory>

namespace tarvo::player {

namespace {

// Maps the address asked for to the address to play; an entry equal to its key means the master
// itself is kept. No lock guards it, so callers must share one thread.
QHash<QString, QString>& memory() {
    static QHash<QString, QString> cache;
    return cache;
}

bool startsWithAny(const QString& s, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

// Gives nullopt both for a missing attribute and for text that is not a whole number, so a
// malformed rate counts as not stated.
std::optional<qint64> wholeNumber(const QMap<QString, QString>& attrs, const char* name) {
    const auto it = attrs.constFind(QLatin1String(name));
    if (it == attrs.constEnd()) return std::nullopt;
    bool ok = false;
    const qint64 v = it->trimmed().toLongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

// An attribute present but empty gives an empty string, not nullopt.
std::optional<QString> raw(const QMap<QString, QString>& attrs, const char* name) {
    const auto it = attrs.constFind(QLatin1String(name));
    return it == attrs.constEnd() ? std::nullopt : std::optional(*it);
}

QString optText(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString optText(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }

// What a fetch settled: the variant's address or, when the master must stay, the address asked
// for. A network failure or time-out has no FetchAnswer at all.
struct FetchAnswer {
    bool cacheable{false};
    QString address;
};

} // namespace

QStringList HlsVariant::codecList() const {
    QStringList out;
    for (const QString& c : codecs.value_or(QString()).split(QLatin1Char(','))) {
        const QString t = c.trimmed().toLower();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

bool HlsVariant::hasVideo() const {
    // These are optionals, so this asks whether a size was stated, not whether it is above zero.
    if (width || height) return true;
    for (const QString& c : codecList()) {
        if (startsWithAny(c, {"avc1", "avc3", "hvc1", "hev1", "dvh1", "dvhe", "dva1", "dvav", "av01", "vp09", "vp08",
                              "vp8", "vp9", "mp4v", "h264", "h265", "hevc"}))
            return true;
    }
    return false;
}

bool HlsVariant::audioOnly() const {
    if (hasVideo()) return false;
    const QStringList list = codecList();
    // Without codecs nothing is known: such a variant is neither video nor audio-only, and
    // pickHlsVariant keeps it as a second choice.
    if (list.isEmpty()) return false;
    for (const QString& c : list) {
        if (!startsWithAny(c, {"mp4a", "ac-3", "ec-3", "ac-4", "opus", "flac", "alac", "mp3", "dtsc", "dtse", "dtsh",
                               "dtsl", "vorbis"}))
            return false;
    }
    return true;
}

// The average rate wins over the peak when both are stated; 0 means neither is.
qint64 HlsVariant::rate() const { return avg ? *avg : bw.value_or(0); }

QString HlsVariant::toString() const {
    return QStringLiteral("HlsVariant(%1, bw=%2, avg=%3, %4x%5, codecs=%6)")
        .arg(uri, optText(bw), optText(avg), optText(width), optText(height), codecs.value_or(QStringLiteral("null")));
}

// True when a group the variant names has a playlist of its own: opening the variant alone would
// lose that sound, picture or subtitles. The keys must match the TYPE/GROUP-ID form that
// parseHlsMaster builds.
bool HlsMaster::needsMaster(const HlsVariant& v) const {
    return (v.audio && renditions.contains(QStringLiteral("AUDIO/") + *v.audio)) ||
           (v.video && renditions.contains(QStringLiteral("VIDEO/") + *v.video)) ||
           (v.subtitles && renditions.contains(QStringLiteral("SUBTITLES/") + *v.subtitles));
}

// Splits by hand because a quoted value may contain commas: CODECS="avc1,mp4a",BANDWIDTH=900 gives
// CODECS as avc1,mp4a and BANDWIDTH as 900. Names are upper-cased, and a repeated name keeps its
// last value.
QMap<QString, QString> parseHlsAttributes(const QString& text) {
    QMap<QString, QString> out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0) break;
        const QString name = text.mid(pos, eq - pos).trimmed().toUpper();
        QString value;
        const qsizetype start = eq + 1;
        if (start < text.size() && text[start] == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), start + 1);
            // An unclosed quote takes the rest of the line as its value and ends the loop.
            if (close < 0) {
                value = text.mid(start + 1);
                pos = text.size();
            } else {
                value = text.mid(start + 1, close - start - 1);
                const qsizetype comma = text.indexOf(QLatin1Char(','), close + 1);
                pos = comma < 0 ? text.size() : comma + 1;
            }
        } else {
            const qsizetype comma = text.indexOf(QLatin1Char(','), start);
            value = text.mid(start, comma < 0 ? -1 : comma - start).trimmed();
            pos = comma < 0 ? text.size() : comma + 1;
        }
        if (!name.isEmpty()) out.insert(name, value);
    }
    return out;
}

std::optional<HlsMaster> parseHlsMaster(const QString& input, const QUrl& base) {
    QString text = input;
    // A byte order mark would make the #EXTM3U test below fail.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    for (QString& l : lines) l = l.trimmed();
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("#EXTM3U"))) return std::nullopt;

    HlsMaster master;
    // Attributes of the last stream tag, waiting for the address line they describe. Other tags
    // and blank lines in between leave them in place; an address with none waiting is ignored.
    std::optional<QMap<QString, QString>> pending;
    static const QLatin1String streamInf("#EXT-X-STREAM-INF:");
    static const QLatin1String media("#EXT-X-MEDIA:");
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty()) continue;
        if (line.startsWith(streamInf)) {
            pending = parseHlsAttributes(line.mid(streamInf.size()));
        } else if (line.startsWith(media)) {
            const auto a = parseHlsAttributes(line.mid(media.size()));
            // Only renditions with an address count. One without a URI is carried inside the
            // variant's own stream, so it does not tie the variant to the master.
            if (a.contains(QStringLiteral("TYPE")) && a.contains(QStringLiteral("GROUP-ID")) &&
                !a.value(QStringLiteral("URI")).isEmpty())
                master.renditions.insert(a.value(QStringLiteral("TYPE")).toUpper() + QLatin1Char('/') +
                                         a.value(QStringLiteral("GROUP-ID")));
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (pending) {
            const QUrl rel(line);
            const QUrl resolved = rel.isValid() ? base.resolved(rel) : QUrl();
            // An unusable address drops its attributes too, or they would be given to the next
            // address line.
            if (!resolved.isValid() || resolved.isRelative()) {
                pending.reset();
                continue;
            }
            HlsVariant v;
            v.uri = resolved.toString();
            const auto& a = *pending;
            if (auto res = raw(a, "RESOLUTION")) {
                const QStringList wh = res->toLower().split(QLatin1Char('x'));
                // 1280x720 gives width 1280 and height 720; a half that is not a number is left
                // unset.
                if (wh.size() == 2) {
                    bool okW = false, okH = false;
                    const int w = wh[0].trimmed().toInt(&okW);
                    const int h = wh[1].trimmed().toInt(&okH);
                    if (okW) v.width = w;
                    if (okH) v.height = h;
                }
            }
            v.bw = wholeNumber(a, "BANDWIDTH");
            v.avg = wholeNumber(a, "AVERAGE-BANDWIDTH");
            v.codecs = raw(a, "CODECS");
            v.audio = raw(a, "AUDIO");
            v.video = raw(a, "VIDEO");
            v.subtitles = raw(a, "SUBTITLES");
            master.variants << v;
            pending.reset();
        }
    }
    // A media playlist has no stream tags, so it ends here as well and its address is kept.
    if (master.variants.isEmpty()) return std::nullopt;
    return master;
}

// Chooses the highest rate within the limits below, or nullopt when the master has to be played
// itself.
std::optional<HlsVariant> pickHlsVariant(const HlsMaster& master) {
    QList<const HlsVariant*> candidates;
    for (const auto& v : master.variants)
        if (v.hasVideo()) candidates << &v;
    if (candidates.isEmpty()) {
        // With no variant known to carry video, those that do not say what they carry are tried;
        // audio-only ones are never picked.
        for (const auto& v : master.variants)
            if (!v.audioOnly()) candidates << &v;
    }
    if (candidates.isEmpty()) return std::nullopt;

    auto best = [](const QList<const HlsVariant*>& list) -> const HlsVariant* {
        const HlsVariant* b = nullptr;
        for (const HlsVariant* v : list) {
            if (!b) {
                b = v;
                continue;
            }
            // Widened before multiplying so that large stated sizes cannot overflow an int. Area
            // only settles equal rates; if that is equal too, the earlier variant stays.
            const qint64 area = qint64(v->width.value_or(0)) * v->height.value_or(0);
            const qint64 bestArea = qint64(b->width.value_or(0)) * b->height.value_or(0);
            if (v->rate() > b->rate() || (v->rate() == b->rate() && area > bestArea)) b = v;
        }
        return b;
    };
    QList<const HlsVariant*> within;
    for (const HlsVariant* v : candidates) {
        // Unstated values pass. Of 3 Mbit/s at 720, 6 Mbit/s at 1080 and 12 Mbit/s at 2160, the
        // first two stay and the 6 Mbit/s one is chosen.
        const bool rateOk = !(v->avg || v->bw) || v->rate() <= 8'000'000;
        const bool heightOk = !v->height || *v->height <= 1088;
        if (rateOk && heightOk) within << v;
    }
    // When everything exceeds the limits, the highest rate of all candidates is taken, not the one
    // nearest the limits.
    const HlsVariant* chosen = best(within.isEmpty() ? candidates : within);
    // Checked after the choice: a lower variant is not tried in its place.
    if (master.needsMaster(*chosen)) return std::nullopt;
    return *chosen;
}

// Matches by path shape alone: /live/a/b/7.m3u8 has four segments and a known first one, and
// /a/b/7.m3u8 has three with a numeric file name. /a/b/index.m3u8 does not match.
bool looksLikeXtreamLine(const QStringList& segments) {
    static const QStringList kinds{QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"),
                                   QStringLiteral("timeshift")};
    if (segments.size() > 3 && kinds.contains(segments.first().toLower())) return true;
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\.m3u8$"));
    return segments.size() == 3 && numbered.match(segments.last()).hasMatch();
}

bool shouldResolveHls(const QString& address, bool enabled) {
    if (!enabled) return false;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) return false;
    // Only the path is tested, so a query after .m3u8 does not matter.
    if (!segments.last().toLower().endsWith(QLatin1String(".m3u8"))) return false;
    return !looksLikeXtreamLine(segments);
}

namespace hls_detail {
std::optional<QString> remembered(const QString& address) {
    const auto it = memory().constFind(address);
    return it == memory().constEnd() ? std::nullopt : std::optional(*it);
}
int rememberedCount() { return int(memory().size()); }
void remember(const QString& address, const QString& answer) {
    // A full cache is emptied whole rather than entry by entry; the cost is one new fetch for each
    // address asked for again.
    if (memory().size() >= kCacheLimit) memory().clear();
    memory().insert(address, answer);
}
void clearMemory() { memory().clear(); }
} // namespace hls_detail

// Makes the next resolve of this address fetch the master again.
void forgetHlsFastStart(const QString& address) { memory().remove(address); }

namespace {

// One GET of the master and the choice of a variant. Throws nothing; `failed` marks an outcome
// that must not be remembered (network failure, time limit).
QCoro::Task<std::optional<FetchAnswer>> fetchAndPick(QNetworkAccessManager* client, QString address,
                                                     QMap<QString, QString> headers, QString agent) {
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(hls_detail::kMaxRedirects);
    request.setTransferTimeout(int(hls_detail::kBudgetMs));
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // The agent set above wins over one in the headers, whatever its letter case.
        if (it.key().compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0) continue;
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }

    QPointer<QNetworkReply> reply = client->get(request);
    int redirects = 0;
    bool oversize = false;
    bool timedOut = false;
    // The flags captured by reference live in the coroutine frame, so they stay valid while it is
    // suspended below.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&redirects] { ++redirects; });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Nothing is read before the reply finishes, so bytesAvailable is the whole body so far
        // and an endless stream is cut off early.
        if (status == 200 && reply->bytesAvailable() > hls_detail::kMaxBodyBytes) {
            oversize = true;
            reply->abort();
        }
    });
    // The transfer timeout above restarts whenever data arrives; this timer limits the fetch as a
    // whole, so a slow trickle cannot hold up playback.
    const Clock::TimerId budget = Clock::instance().callLater(hls_detail::kBudgetMs, reply, [&timedOut, reply] {
        timedOut = true;
        if (reply) reply->abort();
    });
    // A reply that has already finished will not emit finished again, so it must not be waited
    // for.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.data(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    Clock::instance().cancel(budget);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order of these tests matters: both aborts leave an error on the reply, so the flags must
    // be read before the status and error checks.
    if (timedOut) co_return std::nullopt;
    if (oversize) co_return FetchAnswer{true, address};
    if (status == 0) co_return std::nullopt; // never got an answer: a network failure
    // An HTTP error may pass, so the master's address is returned but not remembered.
    if (status != 200) co_return FetchAnswer{false, address};
    // The cookie stays with this fetch's own client, so a variant that depends on it might not
    // open elsewhere; the master is kept.
    if (reply->hasRawHeader("Set-Cookie")) co_return FetchAnswer{true, address};
    if (reply->error() != QNetworkReply::NoError) co_return std::nullopt;
    const QByteArray body = reply->readAll();
    // Catches a body whose last part arrived without the readyRead check stopping it.
    if (body.size() > hls_detail::kMaxBodyBytes) co_return FetchAnswer{true, address};
    // The address after redirects, as relative variant addresses resolve against where the master
    // was really found.
    const QUrl base = reply->url();
    const auto master = parseHlsMaster(QString::fromUtf8(body), base);
    if (!master) co_return FetchAnswer{true, address};
    const auto variant = pickHlsVariant(*master);
    if (!variant) co_return FetchAnswer{true, address};
    // The variant's address comes from the server: only web addresses may replace the master.
    const QString scheme = QUrl(variant->uri).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) co_return FetchAnswer{true, address};
    // A redirect may lead elsewhere next time, so a variant found through one is used once and not
    // cached.
    co_return FetchAnswer{redirects == 0, variant->uri};
}

} // namespace

// Takes its arguments by value because the coroutine can outlive the caller's strings. Two calls
// for one address that overlap each fetch it, since the cache is filled only at the end.
QCoro::Task<QString> resolveHlsFastStart(QString address, QString userAgent, QMap<QString, QString> headers,
                                         bool enabled) {
    if (!shouldResolveHls(address, enabled)) co_return address;
    if (auto hit = hls_detail::remembered(address)) co_return *hit;

    auto client = std::make_unique<QNetworkAccessManager>();
    QCoro::Task<std::optional<FetchAnswer>> fetching = fetchAndPick(client.get(), address, headers, userAgent);
    const auto answer = co_await std::move(fetching);
    // Also deletes the reply, which the client owns, so this must wait until the fetch has
    // completed.
    client.reset();
    // Nothing is remembered here, so the next call tries the network again.
    if (!answer) co_return address;
    if (answer->cacheable) hls_detail::remember(address, answer->address);
    co_return answer->address;
}

} // namespace tarvo::player
