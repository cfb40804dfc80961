#pragma once

// A series-detail answer decoded while it arrives.
//
// The answer is one object whose bulk is "episodes": an object of season arrays (or an array of
// them). Each season's episodes are decoded item by item as their bytes come, with the list
// decoder, and everything else of the answer (the "info" map, the season list: small) is kept as
// text and read once the answer is complete. Neither the answer nor a tree of it is ever held
// whole: memory holds one episode, the small rest and the results. The result is what
// Series::fromInfo makes of the whole answer; text that is not JSON throws
// simdjson::simdjson_error, at the latest from finish().

#include "data/models/ListStreamDecoder.h"
#include "data/models/Series.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::json {

class SeriesInfoStream {
public:
    explicit SeriesInfoStream(InvalidUtf8 invalid = InvalidUtf8::fail);
    SeriesInfoStream(const SeriesInfoStream&) = delete;
    SeriesInfoStream& operator=(const SeriesInfoStream&) = delete;

    void feed(QByteArrayView chunk);
    // The answer is complete: checks it and builds the series (see takeSeries).
    void finish();
    // Back to an answer not yet begun (a retried request).
    void restart();
    // How bytes that are not UTF-8 are read; set before the first byte is fed.
    void setInvalidUtf8(InvalidUtf8 invalid);

    // After finish(): the series (`seriesId` where the answer names none), or none when the
    // answer is not an object. A blank answer reads as an empty object.
    [[nodiscard]] std::optional<Series> takeSeries(const QString& seriesId);

    [[nodiscard]] qint64 fedBytes() const { return m_fed; }
    [[nodiscard]] bool onlyBlanks() const { return m_onlyBlanks; }

private:
    // Reads the episodes of the season being decoded.
    struct EpisodeReader {
        const qint64* season;
        Episode operator()(simdjson::dom::object item) const;
    };

    // Where the next byte belongs.
    enum class Where : unsigned char { start, top, episodes, lone, done };
    // Inside an object or array: what comes next.
    enum class Phase : unsigned char { key, inKey, colon, value, inValue, next };

    // One value's extent, byte by byte: nesting, texts and bare scalars.
    struct ValueScan {
        int depth{0};
        bool text{false};
        bool escape{false};
        bool scalar{false};
        // Takes `c`; answers whether the value ended. A bare scalar ends before a byte that is not
        // its own (`c` then belongs to what follows: `taken` is false).
        bool step(char c, bool& taken);
    };

    // Each takes bytes from `p` until its part of the answer ends; answers where it stopped.
    const char* feedTop(const char* p, const char* end);
    const char* feedEpisodes(const char* p, const char* end);
    bool memberKeyStep(char c, const char*& p);
    void beginSeason();
    void endSeason();
    [[noreturn]] void fail();

    InvalidUtf8 m_invalid;
    Where m_where{Where::start};
    Phase m_phase{Phase::key};
    bool m_episodesArray{false};
    bool m_episodesSeen{false};
    // The value under way goes nowhere (a second "episodes").
    bool m_skipping{false};
    // A comma was the last thing read: a close now would be a trailing comma.
    bool m_afterComma{false};
    bool m_onlyBlanks{true};
    bool m_failed{false};
    qint64 m_fed{0};
    // How many bytes of a UTF-8 mark were skipped at the start.
    qint64 m_markAt{0};
    int m_members{0};
    qint64 m_position{0};
    qint64 m_season{0};
    QByteArray m_key;
    ValueScan m_scan;
    // The answer without its episodes, as JSON text.
    QByteArray m_rest;
    ListStreamDecoder<EpisodeReader> m_decoder;
    Series::Seasons m_seasons;
    simdjson::dom::parser m_restParser;
    simdjson::dom::element m_restRoot;
    bool m_finished{false};
};

} // namespace tarvo::json
