// Any bytes through the streamed series-detail reader, once whole and once in pieces whose size
// the first byte chooses. Besides not crashing: both roads end alike (the same failure, or the
// same series with the same episodes in the same seasons).

#include "data/models/SeriesInfoStream.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

using tarvo::Episode;
using tarvo::Series;
using tarvo::json::SeriesInfoStream;

struct Reading {
    bool failed{false};
    QString shown;
};

QString shownOf(const std::optional<Series>& s) {
    if (!s) return QStringLiteral("none");
    QStringList out{s->seriesId(), s->name(), s->plot().value_or(QString())};
    for (auto it = s->episodes().cbegin(); it != s->episodes().cend(); ++it) {
        out << QString::number(it.key());
        for (const Episode& e : it.value())
            out << e.id() << e.title().value_or(QString()) << QString::number(e.season())
                << (e.episodeNum() ? QString::number(*e.episodeNum()) : QString());
    }
    return out.join(u'|');
}

Reading read(QByteArrayView bytes, qsizetype piece) {
    Reading r;
    SeriesInfoStream stream;
    try {
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            stream.feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        stream.finish();
        r.shown = shownOf(stream.takeSeries(QStringLiteral("7")));
    } catch (const std::exception&) {
        r.failed = true;
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Reading whole = read(body, qMax<qsizetype>(1, body.size()));
    const Reading pieces = read(body, piece);
    if (whole.failed != pieces.failed || whole.shown != pieces.shown) std::abort();
    return 0;
}
