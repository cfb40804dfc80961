#include "data/models/JsonReaders.h"

#include "data/models/JsonTestDoc.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarvo::json;
using tarvo::test::JsonDoc;

namespace {

// Each case is one JSON value under the key "v"; "missing" cases use a document without it.
struct IntCase {
    const char* json;
    std::optional<qint64> expected;
};

TEST(JsonReaders, ParseIntAcceptsNumbersFlagsAndNumericText)
{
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
        EXPECT_EQ(parseInt(doc.root()["v"]), c.expected) << c.json;
    }
}

TEST(JsonReaders, ParseDoubleTakesNumbersAndTextButNotFlags)
{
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

TEST(JsonReaders, ParseBoolIsTrueOnlyForNonZeroAndKnownWords)
{
    const struct {
        const char* json;
        bool expected;
    } cases[] = {
        {R"({"v": true})", true},     {R"({"v": false})", false},  {R"({"v": 2})", true},
        {R"({"v": 0})", false},       {R"({"v": 0.0})", false},    {R"({"v": -0.5})", true},
        {R"({"v": "1"})", true},      {R"({"v": " TRUE "})", true}, {R"({"v": "Yes"})", true},
        {R"({"v": "0"})", false},     {R"({"v": "on"})", false},   {R"({"v": "y"})", false},
        {R"({"v": null})", false},    {R"({})", false},            {R"({"v": ["1"]})", false},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseBool(doc.root()["v"]), c.expected) << c.json;
    }
}

TEST(JsonReaders, ParseStringTrimsTextAndWritesOtherValuesAsText)
{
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

TEST(JsonReaders, FirstStringAndBackdropTakeTheFirstPresentValue)
{
    const JsonDoc doc(R"({"a": "  ", "b": null, "c": 7, "d": "later",
                          "list": ["", null, " https://img/1.jpg ", "https://img/2.jpg"],
                          "empty": [null, ""], "text": "https://img/3.jpg"})");
    EXPECT_EQ(parseFirstString(doc.root(), {"missing", "a", "b", "c", "d"}), QStringLiteral("7"));
    EXPECT_EQ(parseFirstString(doc.root(), {"missing", "a"}), std::nullopt);
    EXPECT_EQ(parseFirstString(doc["list"], {"a"}), std::nullopt); // not a map
    EXPECT_EQ(parseBackdrop(doc["list"]), QStringLiteral("https://img/1.jpg"));
    EXPECT_EQ(parseBackdrop(doc["empty"]), std::nullopt);
    EXPECT_EQ(parseBackdrop(doc["text"]), QStringLiteral("https://img/3.jpg"));
    EXPECT_EQ(parseBackdrop(doc.root()["none"]), std::nullopt);
}

TEST(JsonReaders, ParseListReadsMapsOnly)
{
    const JsonDoc doc(R"({"one": {"id": "a"}, "mixed": [{"id": "x"}, "text", 3, null, [1], {"id": "y"}],
                          "text": "abc", "empty": []})");
    const auto idOf = [](simdjson::dom::object o) { return parseString(JsonValue(o)["id"]).value_or(QString()); };
    EXPECT_EQ(parseList(doc["one"], idOf), QList<QString>{QStringLiteral("a")});
    EXPECT_EQ(parseList(doc["mixed"], idOf), (QList<QString>{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(parseList(doc["text"], idOf).isEmpty());
    EXPECT_TRUE(parseList(doc["empty"], idOf).isEmpty());
    EXPECT_TRUE(parseList(doc.root()["missing"], idOf).isEmpty());
}

// A big list answer read item by item gives what the whole-tree reader gives, and refuses
// what is not JSON, wherever in the list the fault is.
TEST(JsonReaders, StreamedListReadsLikeTheWholeTreeAndRefusesBrokenAnswers)
{
    const auto idOf = [](simdjson::dom::object o) { return parseString(JsonValue(o)["id"]).value_or(QString()); };
    const struct {
        const char* json;
        QList<QString> ids;
    } good[] = {
        {R"([{"id": "x"}, "text", 3, null, [1, {"id": "no"}], {"id": "y", "n": {"id": "deep"}}])", {"x", "y"}},
        {" \n[ ]\r\n", {}},
        {R"({"id": "one"})", {"one"}},
        {R"("just text")", {}},
        {"7", {}},
        {R"([{"id": "a,]}"}, {"id": "b\"]"}])", {"a,]}", "b\"]"}},
        {R"([{"id": "\u00e9t\u00e9"}])", {QString::fromUtf8("\xc3\xa9t\xc3\xa9")}},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseListStreamed(QByteArray(c.json), idOf), c.ids);
    }
    const char* const broken[] = {
        R"([{"id": "x"}, {"id": )",       // cut off inside an item
        R"([{"id": "x"}, {"id": "y"})",  // no closing bracket
        R"([{"id": "x"}] [1])",           // more after the list
        R"([{"id": "x"} {"id": "y"}])",   // no comma between items
        R"([{"id": "x"}, nul])",          // a broken scalar item
        "[{\"id\": \"\xff\"}]",           // not UTF-8
        "",
    };
    for (const char* json : broken) {
        SCOPED_TRACE(json);
        EXPECT_THROW(static_cast<void>(parseListStreamed(QByteArray(json), idOf)), simdjson::simdjson_error);
    }
}

TEST(JsonReaders, HmsDurationsStayWithinTwelveHours)
{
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

TEST(JsonReaders, RuntimeSecondsAreBounded)
{
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"v": 43200})", 43'200}, {R"({"v": 43201})", std::nullopt}, {R"({"v": 0})", std::nullopt},
        {R"({"v": "5400"})", 5'400}, {R"({"v": 1})", 1},                {R"({"v": -60})", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(parseRuntimeSecs(doc.root()["v"]), c.expected) << c.json;
    }
}

TEST(JsonReaders, LookupsOnTheWrongShapeReadAsAbsent)
{
    const JsonDoc doc(R"([1, "two", {"k": 3}])");
    const JsonValue list(doc.root());
    EXPECT_TRUE(list.isArray());
    EXPECT_TRUE(list["k"].isAbsent());
    EXPECT_TRUE(list["k"]["deeper"].isAbsent());
    EXPECT_EQ(parseInt(list["k"]), std::nullopt);
    EXPECT_EQ(parseString(list["k"]), std::nullopt);
    EXPECT_FALSE(parseBool(list["k"]));
    EXPECT_TRUE(JsonValue().isAbsent());
}

} // namespace
