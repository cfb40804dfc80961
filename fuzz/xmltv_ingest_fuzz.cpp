// Any bytes through the guide reader: the gzip check, the streamed inflate and the XML parse
// with the window and the limits. Besides not crashing: the rows are the same whether the body
// arrives at once or in small pieces; every row has a trimmed lower-case channel, ends no
// earlier than it starts and touches the window; batches keep to their size and the limits
// hold; a narrower window gives a subset of the rows, in the same order. The raw-UTF-8 time
// reading agrees with the text one.

#include "data/sources/XmltvStream.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 kWideStart = 946'684'800; // 2000-01-01
constexpr qint64 kWideEnd = 2'208'988'800; // 2040-01-01
constexpr tarvo::XmltvLimits kLimits{1 << 20, 200, 16};

struct Run {
    std::vector<tarvo::EpgRow> rows;
    bool ok{false};
    bool failed{false};
    qint64 programmes{0};
    qint64 inflated{0};
};

Run ingest(const QByteArray& body, qint64 windowStart, qint64 windowEnd, qsizetype piece) {
    Run run;
    tarvo::XmltvIngestStream stream(windowStart, windowEnd, kLimits, [&](std::vector<tarvo::EpgRow>&& batch) {
        if (batch.empty() || qsizetype(batch.size()) > kLimits.batchSize) std::abort();
        for (auto& row : batch) run.rows.push_back(std::move(row));
    });
    for (qsizetype at = 0; at < body.size(); at += piece) {
        stream.append(body.mid(at, piece));
        stream.pump();
    }
    run.ok = stream.finish();
    run.failed = stream.failed();
    run.programmes = stream.programmes();
    run.inflated = stream.inflatedBytes();
    if (run.ok == run.failed || (run.failed && stream.errorText().isEmpty())) std::abort();
    return run;
}

void checkRows(const Run& run, qint64 windowStart, qint64 windowEnd) {
    if (qint64(run.rows.size()) > kLimits.programmeLimit) std::abort();
    if (run.ok && (qint64(run.rows.size()) != run.programmes || run.inflated > kLimits.byteLimit)) std::abort();
    for (const auto& row : run.rows) {
        if (row.channelId.isEmpty() || row.channelId != row.channelId.trimmed().toLower()) std::abort();
        if (row.stop < row.start || row.stop < windowStart || row.start > windowEnd) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));

    const Run whole = ingest(body, kWideStart, kWideEnd, qMax<qsizetype>(1, body.size()));
    checkRows(whole, kWideStart, kWideEnd);
    const Run pieces = ingest(body, kWideStart, kWideEnd, 1 + qsizetype(size % 7));
    if (pieces.failed != whole.failed || pieces.rows != whole.rows) std::abort();

    if (!whole.rows.empty()) {
        // Two days inside the wide window from the first row's start: every row kept is one of
        // the wide rows, in order.
        const qint64 from = std::max(whole.rows.front().start, kWideStart);
        const qint64 to = std::min(from + 2 * 86'400, kWideEnd);
        const Run narrow = ingest(body, from, to, qMax<qsizetype>(1, body.size()));
        checkRows(narrow, from, to);
        if (!whole.failed) {
            std::size_t next = 0;
            for (const auto& row : narrow.rows) {
                while (next < whole.rows.size() && !(whole.rows[next] == row)) ++next;
                if (next == whole.rows.size()) std::abort();
                ++next;
            }
        }
    }

    // The start of the input read as a time, both ways.
    const QByteArray head = body.left(40);
    if (head.isValidUtf8()) {
        const auto seconds = tarvo::XmltvParser::parseXmltvSeconds(
            std::string_view(head.constData(), std::size_t(head.size())));
        const auto time = tarvo::XmltvParser::parseXmltvTime(QString::fromUtf8(head));
        if (seconds.has_value() != time.has_value() || (time && time->toSecsSinceEpoch() != *seconds)) std::abort();
    }
    return 0;
}
