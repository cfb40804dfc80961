/*
 * Checks that a series-detail answer read in pieces ends up as the same Series as one parsed
 * whole. Each answer goes down both roads, the two results are flattened into text by the same
 * helper, and the texts are compared, so the table needs no expected values of its own. The
 * streamed road feeds every piece, finishes, and then takes the series. A second test requires
 * malformed answers to throw.
 */
#include "data/models/SeriesInfoStream.h"

#include "data/models/JsonReaders.h"
#include "data/models/Series.h"
#include "data/sources/XtreamTypes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <string>

using namespace tarvo;
using namespace tarvo::json;

namespace {

// What a series shows, as one text: its fields and every episode in season order.
std::string shown(const std::optional<Series>& s) {
    // Two absent results compare as equal, which is what the row that is not an object relies on.
    if (!s) return "none";
    // A missing field prints as a dash, so a missing plot and an empty one do not look the same.
    QStringList out{s->seriesId(), s->name(), s->plot().value_or(u"-"_qs), s->cover().value_or(u"-"_qs)};
    for (auto it = s->episodes().cbegin(); it != s->episodes().cend(); ++it) {
        // The map key is written as well as each episode's own season, because ep2 names season 3
        // while being listed under "1", and a difference in either place should show.
        out << QStringLiteral("season %1:").arg(it.key());
        for (const Episode& e : it.value())
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(e.id(), e.title().value_or(u"-"_qs), QString::number(e.season()),
                            e.episodeNum() ? QString::number(*e.episodeNum()) : u"-"_qs)
                << e.plot().value_or(u"-"_qs);
    }
    return out.join(u'|').toStdString();
}

// As the client read a whole answer: numbers beyond 64 bits cost their field, a blank answer is
// an empty object.
std::optional<Series> wholeReading(const std::string& text) {
    const JsonDocument doc = text.empty() ? JsonDocument() : JsonDocument::parse(QByteArray::fromStdString(text));
    if (!doc.isObject()) return std::nullopt;
    // Both roads must pass the same id, since the series id is part of the compared text.
    return Series::fromInfo(JsonValue(doc.root()), QStringLiteral("7"));
}

// The piece size must be above zero or the loop would not advance. With 12 bytes and a size of 5
// the feeds are 5, 5 and 2, and an empty answer goes straight to finishing without any feed.
std::optional<Series> streamedReading(const std::string& text, size_t piece) {
    SeriesInfoStream stream;
    for (size_t at = 0; at < text.size(); at += piece)
        stream.feed(QByteArrayView(text.data() + at, qsizetype(std::min(piece, text.size() - at))));
    stream.finish();
    return stream.takeSeries(QStringLiteral("7"));
}

// Read while it arrives, in pieces of any size, a series-detail answer gives what the reading of
// the whole answer gives, whatever shape its episodes take.
TEST(SeriesInfoStream, GivesWhatTheWholeAnswerGivesInPiecesOfAnySize) {
    // The plot holds an escaped quote followed by closing brackets, so a reader that counted
    // brackets inside strings would end the episode too early.
    const std::string ep1 = R"({"id":"11","episode_num":1,"title":"One","info":{"plot":"a \"}]\" b"}})";
    const std::string ep2 = R"({"id":"12","episode_num":"2","title":"Two","season":3})";
    const struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"seasons as a map", R"({"seasons":[{"season_number":1}],"info":{"name":"Show","plot":"P"},"episodes":{"1":[)" +
                                 ep1 + "," + ep2 + R"(],"02":[)" + ep1 + R"(]},"series_id":"9"})"},
        {"episodes before the info", R"( {"episodes":{"1":[)" + ep1 + R"(]} , "info" : {"name":"Late"}} )"},
        {"seasons as lists", R"({"info":{"name":"L"},"episodes":[[)" + ep1 + R"(],[],[)" + ep2 + "," + ep1 + "]]}"},
        {"a season named twice", R"({"info":{"name":"D"},"episodes":{"1":[)" + ep1 + R"(],"1":[)" + ep2 + "]}}"},
        {"a season that is one map", R"({"info":{"name":"M"},"episodes":{"4":)" + ep1 + ",\"5\":null}}"},
        {"an unreadable season key", R"({"info":{"name":"K"},"episodes":{"first":[)" + ep1 + "]}}"},
        {"episodes twice", R"({"info":{"name":"T"},"episodes":{"1":[)" + ep1 + R"(]},"episodes":{"2":[)" + ep2 + "]}}"},
        {"episodes null first", R"({"episodes":null,"info":{"name":"N"},"episodes":{"2":[)" + ep2 + "]}}"},
        {"no episodes", R"({"info":{"name":"None","cover":"c.jpg"}})"},
        {"a number beyond 64 bits", std::string(R"({"info":{"name":"Big","rating":1e400},"episodes":{"1":[)") +
                                        R"({"id":"1","episode_num":123456789012345678901234567890}]}})"},
        {"a mark before the answer", "\xEF\xBB\xBF"
                                     R"({"info":{"name":"Caf\u00e9"}})"},
        {"an empty answer", ""},
        {"not an object", R"([{"info":{}}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is found by its label, so renaming it in the table means renaming it here too.
        const std::string text = std::string(c.what) == std::string("a mark before the answer")
                                     ? c.text.substr(3) // the whole-answer road drops the mark first
                                     : c.text;
        const std::string expected = shown(wholeReading(text));
        // One byte at a time splits every token, five splits at shifting places, and a size beyond
        // the length hands the answer over in one feed.
        for (const size_t piece : {size_t(1), size_t(5), c.text.size() + 1}) {
            SCOPED_TRACE(piece);
            // An exception left to escape would end the test at the first refused answer. Catching
            // it records the failure and lets the other sizes and rows run.
            try {
                EXPECT_EQ(shown(streamedReading(c.text, piece)), expected);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "refused: " << e.what();
            }
        }
    }
}

TEST(SeriesInfoStream, RefusesWhatIsNotJson) {
    // The first text is valid up to where it stops, so only finishing can refuse it. The others
    // have something wrong within them: extra text after the end, a comma with nothing behind it,
    // a missing colon or a missing value.
    for (const std::string text : {R"({"info":{"name":"Cut"},"episodes":{"1":[{"id":"1"})", R"({"info":{}} x)",
                                   R"({"info":{},})", R"({"episodes":{"1":[{"id":"1"},]}})",
                                   R"({"episodes":{"1":[],}})", R"({"info" {}})", R"({"episodes":{"1":[{"id":}]}})"}) {
        SCOPED_TRACE(text);
        for (const size_t piece : {size_t(1), text.size()}) {
            // Both extremes are tried, as a fault must be found whether its surroundings arrive
            // together or byte by byte.
            EXPECT_THROW(static_cast<void>(streamedReading(text, piece)), simdjson::simdjson_error);
        }
    }
}

} // namespace
