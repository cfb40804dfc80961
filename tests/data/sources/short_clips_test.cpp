/*
 * Checks how clip entries from a JSON feed are parsed, how their titles are tidied for display,
 * and how the service fetches the whole list. Parsing decides entry by entry, so one bad entry is
 * dropped without losing its neighbours. A feed that fails as a whole gives an empty list.
 */
#include "data/sources/ShortClips.h"

#include "fakes/FakeShortsService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

// An id must be text of exactly 11 letters, digits, dashes or underscores. The numeric, path and
// quote cases also have 11 digits or characters, so it is their type or content that fails them
// and not their length.
TEST(ShortClipParse, EntriesWithoutAPlainVideoIdAreDropped) {
    struct Case {
        const char* what;
        QJsonValue entry;
        std::optional<QString> id;
    };
    const std::vector<Case> cases{
        {"a valid id", QJsonObject{{u"id"_s, u"dQw4w9WgXcQ"_s}}, u"dQw4w9WgXcQ"_s},
        {"dash and underscore", QJsonObject{{u"id"_s, u"a-b_c-d_e-f"_s}}, u"a-b_c-d_e-f"_s},
        {"no id", QJsonObject{{u"title"_s, u"x"_s}}, std::nullopt},
        {"empty id", QJsonObject{{u"id"_s, u""_s}}, std::nullopt},
        {"numeric id", QJsonObject{{u"id"_s, 12345678901.0}}, std::nullopt},
        {"ten characters", QJsonObject{{u"id"_s, u"dQw4w9WgXc"_s}}, std::nullopt},
        {"twelve characters", QJsonObject{{u"id"_s, u"dQw4w9WgXcQQ"_s}}, std::nullopt},
        // An id is put into a page address and a picture address: nothing else may ride along.
        {"a path", QJsonObject{{u"id"_s, u"../../x?y=1"_s}}, std::nullopt},
        {"a quote", QJsonObject{{u"id"_s, u"abc'+alert("_s}}, std::nullopt},
        {"not an object", QJsonValue(u"dQw4w9WgXcQ"_s), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto clip = ShortClip::tryParse(c.entry);
        EXPECT_EQ(clip ? std::optional(clip->id) : std::nullopt, c.id) << c.what;
    }
}

TEST(ShortClipParse, TitlesChannelsAndLabels) {
    // Adds a valid id to its own copy of the entry, so tryParse is sure to return a clip and the
    // result can be dereferenced directly.
    const auto parse = [](QJsonObject entry) {
        entry.insert(u"id"_s, u"dQw4w9WgXcQ"_s);
        return *ShortClip::tryParse(entry);
    };
    const ShortClip untitled = parse({{u"title"_s, u"   "_s}, {u"channel"_s, 42}});
    EXPECT_EQ(untitled.title, u"Short"_s);
    EXPECT_EQ(untitled.channel, u""_s) << "a channel that is not text counts as none";

    // Words that begin with # are left out of the display title, and the double space inside it
    // shrinks to one.
    const ShortClip tagged = parse({{u"title"_s, u" Best  goal #football #shorts"_s}, {u"channel"_s, u" Club "_s}});
    EXPECT_EQ(tagged.displayTitle(), u"Best goal"_s);
    EXPECT_EQ(tagged.label(), u"Best goal"_s);
    EXPECT_EQ(tagged.channel, u"Club"_s);

    // The label falls back step by step: the display title, then the channel if only tags were
    // left, and then the title as it came if there is no channel either.
    const ShortClip onlyTags = parse({{u"title"_s, u"#a #b"_s}, {u"channel"_s, u"Club"_s}});
    EXPECT_EQ(onlyTags.displayTitle(), u""_s);
    EXPECT_EQ(onlyTags.label(), u"Club"_s);
    EXPECT_EQ(parse({{u"title"_s, u"#a #b"_s}}).label(), u"#a #b"_s);
    EXPECT_EQ(parse({{u"title"_s, u"mid#word stays"_s}}).displayTitle(), u"mid#word stays"_s);
    EXPECT_EQ(tagged.thumb(), u"https://i.ytimg.com/vi/dQw4w9WgXcQ/oardefault.jpg"_s);
}

TEST(ShortClipsFeed, KeepsTheGoodEntriesInOrderAndFailsToEmpty) {
    FakeShortsService fake;
    QNetworkAccessManager network;
    const ShortClipsService service(network, fake.baseUrl(), 3000);
    // The ids are deliberately not in alphabetical order, so a sorted result would fail. The
    // middle entry has a 3-character id and is dropped, and the last has no title and gets the
    // default one.
    fake.setClips(QJsonArray{QJsonObject{{u"id"_s, u"bbbbbbbbbbb"_s}, {u"title"_s, u"Two"_s}},
                             QJsonObject{{u"id"_s, u"bad"_s}}, QJsonObject{{u"id"_s, u"aaaaaaaaaaa"_s}}});
    const QList<ShortClip> clips = await(service.feed());
    ASSERT_EQ(clips.size(), 2);
    EXPECT_EQ(clips[0].id, u"bbbbbbbbbbb"_s);
    EXPECT_EQ(clips[1].title, u"Short"_s);
    const auto sent = fake.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("user-agent"), "TarvoTVPro/1.0");
    EXPECT_TRUE(sent[0].params.empty()) << "the feed request carries no parameters";

    // Three ways to fail: a bad status, a body that is not JSON, and valid JSON in which clips is
    // an object where a list is needed.
    for (FakeResponse bad : {FakeResponse{.status = 500, .body = "{}"}, FakeResponse{.body = "not json"},
                             FakeResponse{.body = R"({"clips": {"id": "aaaaaaaaaaa"}})"}}) {
        fake.answer(bad);
        EXPECT_TRUE(await(service.feed()).isEmpty()) << bad.body;
    }
}
