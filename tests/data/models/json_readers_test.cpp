/*
 * Pins how loosely typed JSON is turned into C++ values, first for single values and then for
 * whole lists. The single-value tests are tables: each row's text is parsed, the value under "v"
 * goes to one reader, and the result must equal the expected one, with an empty optional meaning
 * that nothing usable was there. The list tests send the same answers through a whole-text reader
 * and through ListStreamDecoder, fed in many different cuts, and demand equal items or a thrown
 * error. A decoder is fed, then finished, and only then asked for its items; after an error it
 * needs a restart. The last test covers the step that replaces numbers the parser cannot hold.
 */
#include "data/models/JsonReaders.h"
#include "data/models/ListStreamDecoder.h"

#include "data/models/JsonTestDoc.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace tarvo::json;
using tarvo::test::JsonDoc;

namespace {

// Each case is one JSON value under the key "v"; "missing" cases use a document without it.
struct IntCase {
    const char* json;
    // An empty optional means the reader must report nothing at all, which callers can tell from a
    // real 0.
    std::optional<qint64> expected;
};

// Fractions are cut toward zero, in numbers and in text alike: "7.9" gives 7, "-3.7" gives -3 and
// -2.9 gives -2, so neither rounding nor flooring would pass.
TEST(JsonReaders, ParseIntAcceptsNumbersFlagsAndNumericText) {
    const IntCase cases[] = {
        {R"({"v": 42})", 42},
        {R"({"v": -7})", -7},
        {R"({"v": "7.9"})", 7},
        {R"({"v": "-3.7"})", -3},
        {R"({"v": " 12 "})", 12},
        {R"({"v": "+5"})", 5},
        {R"({"v": 1.5e9})", 1'500'000'000},
        {R"({"v": -2.9})", -2},
        {R"({"v": true})", 1},
        {R"({"v": false})", 0},
        {R"({"v": "abc"})", std::nullopt},
        {R"({"v": ""})", std::nullopt},
        {R"({"v": "   "})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({"v": []})", std::nullopt},
        {R"({"v": {"a": 1}})", std::nullopt},
        {R"({})", std::nullopt},
        // Out of 64-bit range: absent rather than a wrapped or undefined value.
        {R"({"v": 1e300})", std::nullopt},
        {R"({"v": 18446744073709551615})", std::nullopt},
        {R"({"v": "1e30"})", std::nullopt},
        {R"({"v": 9223372036854775807})", std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        // The rows share this one check, so the JSON text is added to the message to show which
        // row failed.
        EXPECT_EQ(parseInt(doc.root()["v"]), c.expected) << c.json;
    }
}

// Unlike parseInt, a flag is not a number here: true gives nothing rather than 1.0. The expected
// values are exact in binary, which is why plain equality is enough.
TEST(JsonReaders, ParseDoubleTakesNumbersAndTextButNotFlags) {
    const struct {
        const char* json;
        std::optional<double> expected;
    } cases[] = {
        {R"({"v": 7})", 7.0},
        {R"({"v": 3.25})", 3.25},
        {R"({"v": " 8.5 "})", 8.5},
        {R"({"v": "1e3"})", 1000.0},
        {R"({"v": true})", std::nullopt},
        {R"({"v": ""})", std::nullopt},
        {R"({"v": "n/a"})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({"v": [1]})", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseDouble(doc.root()["v"]), c.expected) << c.json;
    }
}

// The result is a plain bool, so a missing key, null and a list all read as false and cannot be
// told from a real false. Text is trimmed and compared without regard to case. The -0.5 row guards
// against testing the number after cutting it to an integer, which would make it 0 and therefore
// false.
TEST(JsonReaders, ParseBoolIsTrueOnlyForNonZeroAndKnownWords) {
    const struct {
        const char* json;
        bool expected;
    } cases[] = {
        {R"({"v": true})", true},  {R"({"v": false})", false}, {R"({"v": 2})", true},      {R"({"v": 0})", false},
        {R"({"v": 0.0})", false},  {R"({"v": -0.5})", true},   {R"({"v": "1"})", true},    {R"({"v": " TRUE "})", true},
        {R"({"v": "Yes"})", true}, {R"({"v": "0"})", false},   {R"({"v": "on"})", false},  {R"({"v": "y"})", false},
        {R"({"v": null})", false}, {R"({})", false},           {R"({"v": ["1"]})", false},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseBool(doc.root()["v"]), c.expected) << c.json;
    }
}

// Blank text counts as absent, so callers never get an empty string from these rows. A
// floating-point number keeps its mark when written out: 5 gives "5" but 5.0 gives "5.0", and
// 1.5e9 is spelled out without an exponent.
TEST(JsonReaders, ParseStringTrimsTextAndWritesOtherValuesAsText) {
    const struct {
        const char* json;
        std::optional<QString> expected;
    } cases[] = {
        {R"({"v": " Sky One "})", QStringLiteral("Sky One")},
        {R"({"v": "   "})", std::nullopt},
        {R"({"v": ""})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"v": 5})", QStringLiteral("5")},
        {R"({"v": 5.0})", QStringLiteral("5.0")},
        {R"({"v": 1.5e9})", QStringLiteral("1500000000.0")},
        {R"({"v": 0.25})", QStringLiteral("0.25")},
        {R"({"v": true})", QStringLiteral("true")},
        {R"({"v": "Zoë"})", QStringLiteral("Zoë")},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseString(doc.root()["v"]), c.expected) << c.json;
    }
}

TEST(JsonReaders, FirstStringAndBackdropTakeTheFirstPresentValue) {
    const JsonDoc doc(R"({"a": "  ", "b": null, "c": 7, "d": "later",
                          "list": ["", null, " https://img/1.jpg ", "https://img/2.jpg"],
                          "empty": [null, ""], "text": "https://img/3.jpg"})");
    // Keys are tried in the order given. "missing" is not there, "a" is blank after trimming and
    // "b" is null, so the number under "c" wins as the text "7" and "d" is not used.
    EXPECT_EQ(parseFirstString(doc.root(), {"missing", "a", "b", "c", "d"}), QStringLiteral("7"));
    EXPECT_EQ(parseFirstString(doc.root(), {"missing", "a"}), std::nullopt);
    EXPECT_EQ(parseFirstString(doc["list"], {"a"}), std::nullopt); // not a map
    // Within a list the empty text and the null are passed over, and the first real entry comes
    // back trimmed.
    EXPECT_EQ(parseBackdrop(doc["list"]), QStringLiteral("https://img/1.jpg"));
    EXPECT_EQ(parseBackdrop(doc["empty"]), std::nullopt);
    // A plain text in place of a list is taken as the picture itself.
    EXPECT_EQ(parseBackdrop(doc["text"]), QStringLiteral("https://img/3.jpg"));
    EXPECT_EQ(parseBackdrop(doc.root()["none"]), std::nullopt);
}

TEST(JsonReaders, ParseListReadsMapsOnly) {
    const JsonDoc doc(R"({"one": {"id": "a"}, "mixed": [{"id": "x"}, "text", 3, null, [1], {"id": "y"}],
                          "text": "abc", "empty": []})");
    // A map without a readable id would give an empty string, not vanish, so an item wrongly
    // passed to this callback would show up as an extra entry.
    const auto idOf = [](simdjson::dom::object o) { return parseString(JsonValue(o)["id"]).value_or(QString()); };
    // A lone map is read as a list of one.
    EXPECT_EQ(parseList(doc["one"], idOf), QList<QString>{QStringLiteral("a")});
    // The entries that are not maps are skipped and the order of the rest is kept. The extra
    // parentheses stop the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(parseList(doc["mixed"], idOf), (QList<QString>{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(parseList(doc["text"], idOf).isEmpty());
    EXPECT_TRUE(parseList(doc["empty"], idOf).isEmpty());
    EXPECT_TRUE(parseList(doc.root()["missing"], idOf).isEmpty());
}

// A big list answer read item by item, or decoded while it arrives in pieces of any size, gives
// what the whole-tree reader gives, and refuses what is not JSON, wherever in the list the fault is.
QString idOf(simdjson::dom::object o) { return parseString(JsonValue(o)["id"]).value_or(QString()); }

// The answer fed in pieces ending at `cuts` (offsets into it), then finished.
QList<QString> decodeInPieces(const QByteArray& json, const std::vector<qsizetype>& cuts,
                              InvalidUtf8 invalid = InvalidUtf8::fail) {
    // One decoder sees all the pieces, because an item may start in one piece and end in a later
    // one.
    ListStreamDecoder decoder(&idOf, invalid);
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        // Cuts must rise and stay within the answer, as sliced() needs a valid range. For {3, 20}
        // the pieces are bytes 0 to 2, bytes 3 to 19 and then the rest.
        decoder.feed(QByteArrayView(json).sliced(from, cut - from));
        from = cut;
    }
    decoder.feed(QByteArrayView(json).sliced(from));
    // Some faults show only at the end: "[12" holds no wrong byte, it merely stops too soon.
    // Finishing before taking the items is what lets such an answer be refused.
    decoder.finish();
    return decoder.takeItems();
}

// Every way of reading a list answer: the walker, one piece, one byte at a time, random pieces.
std::vector<std::pair<std::string, std::function<QList<QString>(const QByteArray&)>>> listRoads() {
    std::vector<std::pair<std::string, std::function<QList<QString>(const QByteArray&)>>> roads;
    roads.emplace_back("walker", [](const QByteArray& json) { return parseListStreamed(json, idOf); });
    roads.emplace_back("one piece", [](const QByteArray& json) { return decodeInPieces(json, {}); });
    roads.emplace_back("byte by byte", [](const QByteArray& json) {
        std::vector<qsizetype> cuts;
        // Cutting before every byte but the first splits escapes, multi-byte characters and
        // numbers at each possible place.
        for (qsizetype i = 1; i < json.size(); ++i) cuts.push_back(i);
        return decodeInPieces(json, cuts);
    });
    for (unsigned seed = 1; seed <= 20; ++seed) {
        roads.emplace_back("random pieces " + std::to_string(seed), [seed](const QByteArray& json) {
            // The standard fixes the output of mt19937 for a given seed, so a failing road can be
            // run again with the same cuts. The plain remainder below keeps that true, where a
            // library distribution could differ between platforms.
            std::mt19937 random(seed);
            std::vector<qsizetype> cuts;
            for (qsizetype at = 0; json.size() > 1;) {
                // Odd seeds step 1 to 5 bytes and even seeds 1 to 40, so both tiny pieces and
                // pieces holding whole items occur. The added 1 keeps every step moving forward.
                at += 1 + qsizetype(random() % (seed % 2 ? 5 : 40));
                // Stopping before the end leaves at least one byte for the last piece. This is
                // also the way out of the loop, since its condition does not change.
                if (at >= json.size()) break;
                cuts.push_back(at);
            }
            return decodeInPieces(json, cuts);
        });
    }
    return roads;
}

// Only maps directly in the list count as items: "no" sits in an inner list and "deep" inside
// another item, so neither may appear. A lone text or number is valid JSON and gives an empty
// list, while an empty or blank answer is refused. Brackets and escaped quotes inside texts are
// there to catch a scanner that loses track of where a string ends.
TEST(JsonReaders, StreamedListReadsLikeTheWholeTreeAndRefusesBrokenAnswers) {
    const struct {
        const char* json;
        QList<QString> ids;
    } good[] = {
        {R"([{"id": "x"}, "text", 3, null, [1, {"id": "no"}], {"id": "y", "n": {"id": "deep"}}])", {"x", "y"}},
        {" \n[ ]\r\n", {}},
        {R"({"id": "one"})", {"one"}},
        {R"(  {"id": "one"}  )", {"one"}},
        {R"("just text")", {}},
        {"7", {}},
        {R"([{"id": "a,]}"}, {"id": "b\"]"}])", {"a,]}", "b\"]"}},
        {R"([{"id": "\u00e9t\u00e9"}])", {QString::fromUtf8("\xc3\xa9t\xc3\xa9")}},
        {R"(["a\\", -1.5e3,true,false,{"id":"z\\"}])", {"z\\"}},
        {R"([{"id": "0123456789 \"quoted]}\" and a long tail \\", "more": "{[{[ 0123456789abcdef"}, {"id": "b"}])",
         {R"(0123456789 "quoted]}" and a long tail \)", "b"}},
        {"[{\"id\": \"\xc3\xa9\"}]", {QString::fromUtf8("\xc3\xa9")}},
    };
    const char* const broken[] = {
        R"([{"id": "x"}, {"id": )",     // cut off inside an item
        R"([{"id": "x"}, {"id": "y"})", // no closing bracket
        R"([{"id": "x"}] [1])",         // more after the list
        R"([{"id": "x"}] ])",           // a second closing bracket
        R"([{"id": "x"} {"id": "y"}])", // no comma between items
        R"([{"id": "x"}, nul])",        // a broken scalar item
        R"([1 2])",                     // scalars without a comma
        R"([1,])",                      // a comma before the end
        R"([,1])",                      // a comma before the first item
        R"([1,,2])",                    // two commas
        R"([{"id": "x"]])",             // brackets that do not match
        R"([{"id": "x"}, "open)",       // a text that never ends
        R"([12)",                       // a number, and the list never closed
        R"({"id": "x"} {"id": "y"})",   // two lone maps
        "[{\"id\": \"\xff\"}]",         // not UTF-8
        "[\"\xc3\"]",                   // a cut-off UTF-8 sequence in a text item
        "",
        " \n ",
    };
    for (const auto& [road, decode] : listRoads()) {
        SCOPED_TRACE(road);
        for (const auto& c : good) {
            SCOPED_TRACE(c.json);
            QList<QString> ids;
            // The list is declared outside so that it can be compared afterwards. If decoding
            // throws, it stays empty, and for rows that expect no items only this check would
            // notice.
            EXPECT_NO_THROW(ids = decode(QByteArray(c.json)));
            EXPECT_EQ(ids, c.ids);
        }
        for (const char* json : broken) {
            SCOPED_TRACE(json);
            // Several of these answers begin with a good item, so the error must come even when
            // something has already been read. It may be thrown while feeding or when finishing;
            // both happen inside the call.
            EXPECT_THROW(static_cast<void>(decode(QByteArray(json))), simdjson::simdjson_error);
        }
    }
}

// Bytes that are not UTF-8 inside an item: an error, Latin-1 from then on, or U+FFFD, as asked.
// A fault keeps failing, and a restarted decoder reads a new answer from its start.
TEST(JsonReaders, StreamedListReadsBadUtf8AsToldAndRestarts) {
    const QByteArray latin = "[{\"id\": \"a\"}, {\"id\": \"\xe9t\xe9\"}, {\"id\": \"\xfc\"}]";
    // The cut at 3 falls inside the first key and the cut at 20 just after the second item's
    // colon, so the first bad byte, at offset 22, arrives in the last piece, after a whole good
    // item.
    EXPECT_THROW(static_cast<void>(decodeInPieces(latin, {3, 20})), simdjson::simdjson_error);
    EXPECT_EQ(decodeInPieces(latin, {3, 20}, InvalidUtf8::latin1),
              (QList<QString>{"a", QString::fromUtf8("\xc3\xa9t\xc3\xa9"), QString::fromUtf8("\xc3\xbc")}));
    // Each bad byte becomes one replacement character and its neighbour survives: the byte e9
    // could open a three-byte sequence, yet the "t" after it must not be swallowed.
    EXPECT_EQ(decodeInPieces(latin, {3, 20}, InvalidUtf8::replace),
              (QList<QString>{"a", QString(QChar(0xFFFD)) + "t" + QChar(0xFFFD), QString(QChar(0xFFFD))}));

    ListStreamDecoder decoder(&idOf);
    decoder.feed("[{\"id\": \"x\"}, ");
    // After the comma an item has to begin, so a closing brace is a fault as soon as it arrives.
    EXPECT_THROW(decoder.feed("}"), simdjson::simdjson_error);
    // This text would have completed the list properly, but after a fault the decoder must go on
    // refusing.
    EXPECT_THROW(decoder.feed("{\"id\": \"y\"}]"), simdjson::simdjson_error);
    EXPECT_THROW(decoder.finish(), simdjson::simdjson_error);
    decoder.restart();
    // The item "x" read before the fault must not leak into the next answer.
    EXPECT_TRUE(decoder.takeItems().isEmpty());
    // The three-byte UTF-8 mark is split over two feeds, so the decoder has to hold back its
    // decision until the third byte is there.
    decoder.feed("\xEF\xBB");
    decoder.feed("\xBF[{\"id\": \"z\"}]");
    decoder.finish();
    EXPECT_EQ(decoder.takeItems(), QList<QString>{"z"});
    // The count includes the mark and starts anew at the restart: 3 bytes of mark and 13 of list
    // make 16.
    EXPECT_EQ(decoder.fedBytes(), 16);
}

// Parts are counted from the right, so "90:00" is 90 minutes, the same 5400 seconds as "01:30:00",
// and " 1 : 02 : 03 " is 3600 + 120 + 3. The upper limit of 43200 is included, whereas 13 hours,
// or 46800, reads as absent, and so does zero. A whole number is taken as seconds, but 600.0 is
// not.
TEST(JsonReaders, HmsDurationsStayWithinTwelveHours) {
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"v": "01:30:00"})", 5'400},
        {R"({"v": "90:00"})", 5'400},
        {R"({"v": " 1 : 02 : 03 "})", 3'723},
        {R"({"v": "45"})", 45},
        {R"({"v": 600})", 600},
        {R"({"v": "0"})", std::nullopt},
        {R"({"v": "00:00:00"})", std::nullopt},
        {R"({"v": "1:2:3:4"})", std::nullopt},
        {R"({"v": "1:-5"})", std::nullopt},
        {R"({"v": "1:xx"})", std::nullopt},
        {R"({"v": "13:00:00"})", std::nullopt},
        {R"({"v": "12:00:00"})", 43'200},
        {R"({"v": "99999999999999999:00"})", std::nullopt},
        {R"({"v": ""})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({"v": 600.0})", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseHmsSecs(doc.root()["v"]), c.expected) << c.json;
    }
}

// The accepted range runs from 1 to 43200 with both ends included. Values outside it are dropped,
// not clamped to the nearest limit.
TEST(JsonReaders, RuntimeSecondsAreBounded) {
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"v": 43200})", 43'200},
        {R"({"v": 43201})", std::nullopt},
        {R"({"v": 0})", std::nullopt},
        {R"({"v": "5400"})", 5'400},
        {R"({"v": 1})", 1},
        {R"({"v": -60})", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseRuntimeSecs(doc.root()["v"]), c.expected) << c.json;
    }
}

TEST(JsonReaders, LookupsOnTheWrongShapeReadAsAbsent) {
    const JsonDoc doc(R"([1, "two", {"k": 3}])");
    const JsonValue list(doc.root());
    EXPECT_TRUE(list.isArray());
    EXPECT_TRUE(list["k"].isAbsent());
    // A lookup on an absent value is absent again, so callers can chain keys without checking each
    // step.
    EXPECT_TRUE(list["k"]["deeper"].isAbsent());
    EXPECT_EQ(parseInt(list["k"]), std::nullopt);
    EXPECT_EQ(parseString(list["k"]), std::nullopt);
    EXPECT_FALSE(parseBool(list["k"]));
    EXPECT_TRUE(JsonValue().isAbsent());
}

} // namespace

// The limits are those of the parser: integers up to 18446744073709551615 stay, as does 1e30,
// which fits a double, while 1e400 does not. Only the number itself is replaced, and the text
// around it must come through unchanged.
TEST(JsonReaders, OnlyNumbersTheDecoderCannotHoldBecomeNull) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"a":123456789012345678901234567890,"b":2})", R"({"a":null,"b":2})"},
        {R"([-99999999999999999999,9223372036854775807,18446744073709551615])",
         R"([null,9223372036854775807,18446744073709551615])"},
        {R"({"r":1e400,"s":-2.5e-3,"t":1e30})", R"({"r":null,"s":-2.5e-3,"t":1e30})"},
        // Numbers inside strings, escaped quotes included, stay as written.
        {R"({"n":"123456789012345678901234567890","q":"say \"1e400\"","x":1e999})",
         R"({"n":"123456789012345678901234567890","q":"say \"1e400\"","x":null})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvo::json::withOversizedNumbersAsNull(c.in), c.out) << c.in;
        // What comes out is JSON the decoder takes.
        simdjson::dom::parser parser;
        // A single number out of range makes the parser refuse the whole document, so a
        // replacement that missed one would fail here.
        EXPECT_EQ(parser.parse(tarvo::json::withOversizedNumbersAsNull(c.in)).error(), simdjson::SUCCESS) << c.in;
    }
}
