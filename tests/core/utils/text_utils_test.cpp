/*
 * Checks two kinds of text for display: HTML turned into plain lines, and durations and time slots
 * written in short forms.
 */
#include "core/utils/TextUtils.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

TEST(HtmlToText, ParagraphsBreaksAndEntities) {
    // Entities are decoded after tags are removed, and twice: &amp;lt; becomes &lt; and then <, so
    // the resulting "<tag>" survives. Malformed references stay as written, as does &#x110000;,
    // which lies past the last Unicode code point 10FFFF. A run of empty paragraphs shrinks to one
    // blank line.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>Hello&nbsp;<b>world</b> !</p><p>Bye</p>", "Hello world!\nBye"},
        {"A<br>B<BR />C", "A\nB\nC"},
        {"<p>a</p><p></p><p></p><p></p><p>b</p>", "a\n\nb"},
        {"&amp;lt;tag&amp;gt;", "<tag>"},
        {"caf&#233; caf&#xE9; caf&#XE9; &#23a;", "café café caf&#XE9; &#23a;"},
        {"&#x110000; stays", "&#x110000; stays"},
        {"Tom &amp; Jerry&hellip; &ldquo;hi&rdquo; , ok", "Tom & Jerry… “hi”, ok"},
        {"<div>x</div>\t\t<li>y</li>", "x\ny"},
        {"", ""},
        {"<unclosed", "<unclosed"},
    };
    for (const auto& c : cases) EXPECT_EQ(htmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(DurationFormatter, CompactRemainingAndClock) {
    const struct {
        // Units are cut off, not rounded: 7199 s is 119 whole minutes, so "1h 59m". Hours do not
        // roll into days, and a missing or negative value reads "0m".
        std::optional<qint64> secs;
        const char* compact;
    } compactCases[] = {
        {45, "45s"},          {90, "1m"}, {3'600, "1h"}, {3'660, "1h 1m"}, {7'199, "1h 59m"},
        {std::nullopt, "0m"}, {0, "0m"},  {-5, "0m"},    {59, "59s"},      {90'000, "25h"},
    };
    for (const auto& c : compactCases)
        EXPECT_EQ(DurationFormatter::compact(c.secs), QString::fromLatin1(c.compact)) << c.compact;
    EXPECT_EQ(DurationFormatter::remaining(-5), u"0m left");
    EXPECT_EQ(DurationFormatter::remaining(600), u"10m left");
    EXPECT_EQ(DurationFormatter::remaining(std::nullopt), u"0m left");

    const struct {
        qint64 secs;
        // Only the units after the first are padded: 3723 s is 1 h, 2 min and 3 s, so "1:02:03",
        // while 65 s is "1:05".
        const char* clock;
    } clockCases[] = {{0, "0:00"}, {65, "1:05"}, {3'723, "1:02:03"}, {-3, "0:00"}, {245, "4:05"}, {36'000, "10:00:00"}};
    for (const auto& c : clockCases)
        EXPECT_EQ(DurationFormatter::clock(c.secs), QString::fromLatin1(c.clock)) << c.clock;
}

TEST(DurationFormatter, SlotUsesTheAppClockFormat) {
    const QDateTime start(QDate(2024, 5, 1), QTime(20, 30));
    const QDateTime end(QDate(2024, 5, 1), QTime(21, 5));
    // The caller's function formats both ends, so slot itself decides only how they are joined.
    EXPECT_EQ(
        DurationFormatter::slot(start, end, [](const QDateTime& t) { return t.toString(QStringLiteral("HH:mm")); }),
        u"20:30 - 21:05");
}

} // namespace
