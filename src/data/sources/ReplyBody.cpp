#include "data/sources/ReplyBody.h"

#include "data/sources/Completion.h"

#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
#include <coroutine>

namespace tarvo {

namespace {

constexpr qint64 kReadAheadRoom = 64;

// One turn of the event loop, independent of any clock: nothing here waits for time.
struct EventLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::resumeLater(h); }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<QByteArray> readReplyBody(QNetworkReply* reply, qint64 slice) {
    const qint64 total = reply->bytesAvailable();
    if (total <= slice) co_return reply->readAll();
    QPointer<QNetworkReply> watched(reply);
    // Room past the end for the JSON reader, which reads ahead of the text, so the answer is
    // never copied to make it.
    QByteArray body;
    body.reserve(total + kReadAheadRoom);
    body.resize(total);
    qint64 got = 0;
    while (got < total) {
        const qint64 n = watched->read(body.data() + got, std::min(slice, total - got));
        if (n <= 0) break;
        got += n;
        if (got < total) {
            EventLoopTurn turn;
            co_await turn;
            if (!watched) break;
        }
    }
    body.truncate(got);
    // Anything that arrived after the size was taken (a finished reply adds nothing, but a
    // reply still running may).
    if (watched && watched->bytesAvailable() > 0) body.append(watched->readAll());
    co_return body;
}

} // namespace tarvo
