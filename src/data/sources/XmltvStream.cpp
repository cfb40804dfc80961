/*
 * Turns a downloaded guide body, plain or gzip, into batches of rows. Bytes queued by append() are
 * taken piece by piece in pump(), which settles the format once, inflates if needed and feeds the
 * parser; the parser calls back into onProgramme(), which fills the batch. finish() must come
 * last, because it settles a body too short to classify and sends the final partial batch. The
 * first error sticks, empties the queue and stops further work.
 */
#include "data/sources/XmltvStream.h"

#include <zlib.h>

#include <cmath>

namespace tarvo {

namespace {
constexpr qsizetype kPlainSlice = 256 * 1024;
constexpr std::size_t kInflateOut = 256 * 1024;
// Keeps the narrowing to zlib's 32-bit avail_in lossless, however much is queued.
constexpr uInt kInflateInMax = 1 << 20;
} // namespace

QString xmltvTooBigText(qint64 bytes) {
    // Rounds to whole MiB, so a body one byte over the default limit (157286401) reads as 150MB.
    const auto mb = std::llround(double(bytes) / 1048576.0);
    return QStringLiteral("Too big for a TV (%1MB). Use a single-country guide, not an all-countries one.").arg(mb);
}

QString xmltvTooManyProgrammesText(qint64 limit) {
    return QStringLiteral(
               "Too big for a TV (over %1 programmes). Use a single-country guide, not an all-countries one.")
        .arg(limit);
}

struct XmltvIngestStream::Inflater {
    z_stream z{};
    // Stays true until another member starts; finish() uses it to tell a complete body from a
    // cut-off one.
    bool memberEnded{false};
    // After a member came something that is no member: the rest of the body is ignored, as
    // gzip ignores trailing garbage, however it arrives.
    bool trailing{false};
    std::vector<char> out = std::vector<char>(kInflateOut);

    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // wrapper.
    Inflater() { inflateInit2(&z, 16 + MAX_WBITS); }
    ~Inflater() { inflateEnd(&z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

XmltvIngestStream::XmltvIngestStream(qint64 windowStart, qint64 windowEnd, XmltvLimits limits, BatchFn onBatch)
    : m_windowStart(windowStart), m_windowEnd(windowEnd), m_limits(limits), m_onBatch(std::move(onBatch)),
      m_parser([this](const XmltvElement& e) { return onProgramme(e); }) {
    m_batch.reserve(std::size_t(std::max(1, m_limits.batchSize)));
}

// Defined here because the unique_ptr needs the complete Inflater to delete it.
XmltvIngestStream::~XmltvIngestStream() = default;

// The text must not be empty: failed() tests only whether m_error holds anything.
void XmltvIngestStream::fail(const QString& text) {
    if (m_error.isEmpty()) m_error = text;
    m_pending.clear();
    m_pendingOffset = 0;
}

bool XmltvIngestStream::hasPendingInput() const { return m_pendingOffset < m_pending.size(); }

void XmltvIngestStream::append(const QByteArray& bytes) {
    if (failed() || bytes.isEmpty()) return;
    m_wireBytes += bytes.size();
    if (m_wireBytes > m_limits.byteLimit) {
        fail(xmltvTooBigText(m_wireBytes));
        return;
    }
    if (!hasPendingInput()) {
        m_pending = bytes;
    } else {
        // Drops the part already read while joining: 10 bytes with offset 6 plus 5 new ones leave
        // 9, read from offset 0.
        m_pending = m_pending.mid(m_pendingOffset) + bytes;
    }
    m_pendingOffset = 0;
}

// Needs two bytes to decide. A single byte stays undecided until finish() passes atEnd, and then
// counts as plain.
void XmltvIngestStream::decideMode(bool atEnd) {
    if (m_mode != Mode::Undecided) return;
    const qsizetype avail = m_pending.size() - m_pendingOffset;
    if (avail >= 2) {
        const auto* p = reinterpret_cast<const unsigned char*>(m_pending.constData() + m_pendingOffset);
        m_mode = (p[0] == 0x1F && p[1] == 0x8B) ? Mode::Gzip : Mode::Plain;
    } else if (atEnd) {
        m_mode = Mode::Plain;
    }
    if (m_mode == Mode::Gzip) m_inflater = std::make_unique<Inflater>();
}

// The parser also stops when onProgramme() returns false; the error is already recorded then, so
// only the parser's own failure is copied here.
bool XmltvIngestStream::feedXml(const char* data, std::size_t size) {
    if (!m_parser.feed(data, size)) {
        if (m_parser.failed()) fail(m_parser.errorText());
    }
    return !failed();
}

bool XmltvIngestStream::onProgramme(const XmltvElement& element) {
    auto row = xmltvRowFromElement(element, m_windowStart, m_windowEnd);
    if (!row) return true;
    // With a limit of 5 and batches of 2, rows 1 to 4 are sent, and row 6 discards the waiting row
    // 5 and ends the stream. Elements that gave no row are not counted.
    if (++m_count > m_limits.programmeLimit) {
        // What was already handed on stays; the unsent remainder is dropped.
        m_count = m_limits.programmeLimit;
        m_batch.clear();
        m_overLimit = true;
        fail(xmltvTooManyProgrammesText(m_limits.programmeLimit));
        return false;
    }
    m_batch.push_back(std::move(*row));
    if (int(m_batch.size()) >= m_limits.batchSize) {
        std::vector<EpgRow> full;
        // Swapping leaves m_batch empty before the callback gets the rows.
        full.swap(m_batch);
        m_batch.reserve(std::size_t(m_limits.batchSize));
        m_onBatch(std::move(full));
    }
    return true;
}

void XmltvIngestStream::pump(const std::function<bool()>& pause) {
    while (!failed()) {
        decideMode(false);
        if (m_mode == Mode::Undecided) return;
        const qsizetype avail = m_pending.size() - m_pendingOffset;
        if (avail <= 0) {
            m_pending.clear();
            m_pendingOffset = 0;
            return;
        }
        const char* in = m_pending.constData() + m_pendingOffset;
        if (m_mode == Mode::Plain) {
            const qsizetype n = std::min(avail, kPlainSlice);
            m_pendingOffset += n;
            if (!feedXml(in, std::size_t(n))) return;
        } else {
            Inflater& inf = *m_inflater;
            if (inf.trailing) {
                m_pendingOffset = m_pending.size();
                continue;
            }
            if (inf.memberEnded) {
                // After a gzip member: either another member follows or trailing junk, which
                // gzip itself ignores too.
                const auto* p = reinterpret_cast<const unsigned char*>(in);
                if (avail >= 2 && p[0] == 0x1F && p[1] == 0x8B) {
                    // Reuses the allocated zlib state for the next member. m_inflatedBytes is not
                    // reset, so the limit covers all members together.
                    inflateReset(&inf.z);
                    inf.memberEnded = false;
                } else if (avail == 1 && p[0] == 0x1F) {
                    // The byte stays queued, and append() joins the next ones to it. If none come,
                    // finish() still succeeds, as memberEnded is true.
                    return; // maybe the start of a member: wait for the next byte
                } else {
                    inf.trailing = true;
                    m_pendingOffset = m_pending.size();
                    continue;
                }
            }
            const uInt inLen = uInt(std::min<qsizetype>(avail, kInflateInMax));
            inf.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
            inf.z.avail_in = inLen;
            inf.z.next_out = reinterpret_cast<Bytef*>(inf.out.data());
            inf.z.avail_out = uInt(inf.out.size());
            const int ret = inflate(&inf.z, Z_NO_FLUSH);
            const qsizetype consumed = qsizetype(inLen - inf.z.avail_in);
            const std::size_t produced = inf.out.size() - inf.z.avail_out;
            // inflate() may stop early on a full output buffer or a member's end; what it left is
            // read in the next round.
            m_pendingOffset += consumed;
            if (ret == Z_STREAM_END) {
                inf.memberEnded = true;
            } else if (ret == Z_BUF_ERROR) {
                // No progress means zlib needs more input, which is not an error.
                if (consumed == 0 && produced == 0) return;
            } else if (ret != Z_OK) {
                fail(QStringLiteral("Guide download is not valid gzip data"));
                return;
            }
            m_inflatedBytes += qint64(produced);
            // Checked before parsing, so a small download that expands hugely stops within one
            // output buffer of the limit.
            if (m_inflatedBytes > m_limits.byteLimit) {
                fail(xmltvTooBigText(m_inflatedBytes));
                return;
            }
            if (produced > 0 && !feedXml(inf.out.data(), produced)) return;
        }
        // Asked only after a piece is done, so a pump() call with usable input advances even if
        // pause() is always true.
        if (pause && pause()) return;
    }
}

bool XmltvIngestStream::finish() {
    if (failed()) return false;
    // No body at all is an empty guide, not a broken one.
    if (m_wireBytes == 0) return true;
    decideMode(true);
    pump();
    if (failed()) return false;
    // Tested before the parser's end check, so a truncated download is reported as such and not as
    // broken XML.
    if (m_mode == Mode::Gzip && !m_inflater->memberEnded) {
        fail(QStringLiteral("Guide download ended early: its gzip data is cut off"));
        return false;
    }
    // If the document ends badly, rows still in m_batch are not sent; earlier batches have already
    // gone out.
    if (!m_parser.finish()) {
        if (m_parser.failed()) fail(m_parser.errorText());
        return false;
    }
    if (!m_batch.empty()) {
        std::vector<EpgRow> last;
        last.swap(m_batch);
        m_onBatch(std::move(last));
    }
    return !failed();
}

} // namespace tarvo
