/*
 * Pins down the plain records and code tables the player works with: equality and hashing, the
 * mapping of numeric codes to states and errors, the parameter JSON and the text forms. The tests
 * share no state, and the rules about types are checked while compiling, so breaking one stops the
 * build.
 */
#include "youtube_player/YoutubeValues.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <concepts>
#include <limits>

using namespace tarvo::youtube;

namespace {

// A record is equal only to one of exactly its class: none can be derived from, and none compares
// with another record type.
static_assert(std::is_final_v<YoutubePlayerValue> && std::is_final_v<YoutubeMetaData> &&
              std::is_final_v<FullScreenOption>);
static_assert(!std::equality_comparable_with<YoutubeMetaData, FullScreenOption>);
static_assert(!std::equality_comparable_with<YoutubePlayerValue, YoutubeMetaData>);

TEST(YoutubeValues, EqualityFieldByField) {
    const YoutubePlayerValue base;
    struct Case {
        const char* what;
        YoutubePlayerValue other;
        bool equal;
    };
    // Copies the default record and applies one change, so each row differs from the base in a
    // single field and a failure names the field that equality missed.
    auto with = [&](auto change) {
        YoutubePlayerValue v = base;
        change(v);
        return v;
    };
    const Case cases[] = {
        {"same fields", with([](auto&) {}), true},
        {"locked differs", with([](auto& v) { v.fullScreenOption.locked = true; }), false},
        {"enabled differs", with([](auto& v) { v.fullScreenOption.enabled = true; }), false},
        {"state differs", with([](auto& v) { v.playerState = PlayerState::paused; }), false},
        {"rate differs", with([](auto& v) { v.playbackRate = 1.5; }), false},
        {"quality set", with([](auto& v) { v.playbackQuality = QStringLiteral("hd720"); }), false},
        {"error differs", with([](auto& v) { v.error = YoutubeError::videoNotFound; }), false},
        {"duration differs", with([](auto& v) { v.metaData.durationMs = 1000; }), false},
    };
    for (const auto& c : cases) EXPECT_EQ(base == c.other, c.equal) << c.what;
}

TEST(YoutubeValues, NotANumberRateEqualsOnlyTheVeryObject) {
    YoutubePlayerValue value;
    value.playbackRate = std::numeric_limits<double>::quiet_NaN();
    const YoutubePlayerValue copy = value;
    // NaN is unequal to itself, so comparing fields alone would give false here. Equality must
    // accept the same object first; a copy has another address and fails on the rate, whichever
    // side it stands on.
    EXPECT_TRUE(value == value);
    EXPECT_FALSE(value == copy);
    EXPECT_FALSE(copy == value);
}

TEST(YoutubeValues, MetaDataWithSameIdButOtherDurationDiffers) {
    const YoutubeMetaData a{QStringLiteral("abcdefghijk"), QStringLiteral("T"), QStringLiteral("A"), 1000};
    YoutubeMetaData b = a;
    EXPECT_EQ(a, b);
    // Equal records must hash alike to work as keys. Once the duration changes, only inequality is
    // asked for, since different records may still share a hash.
    EXPECT_EQ(qHash(a), qHash(b));
    b.durationMs = 2000;
    EXPECT_NE(a, b);
}

TEST(YoutubeValues, FullScreenOptionHashIsTheFixedXor) {
    // True counts as 1231 and false as 1237, which gives 26 here; two equal fields cancel out to
    // 0.
    EXPECT_EQ(qHash(FullScreenOption{true, false}), size_t(1231 ^ 1237));
    EXPECT_EQ(qHash(FullScreenOption{false, false}), size_t(0));
}

TEST(YoutubeValues, StateAndErrorCodesMap) {
    // Code 4 lies in the gap between 3 and 5, and 99 is past the end; both must fall back to
    // unknown.
    const std::pair<int, PlayerState> states[] = {
        {-1, PlayerState::unStarted}, {0, PlayerState::ended}, {1, PlayerState::playing}, {2, PlayerState::paused},
        {3, PlayerState::buffering},  {5, PlayerState::cued},  {4, PlayerState::unknown}, {99, PlayerState::unknown}};
    for (auto [code, state] : states) EXPECT_EQ(playerStateFromCode(code), state) << code;
    // Zero means no error, while codes outside the table, such as 153 and -1, become unknown
    // instead of being dropped.
    const std::pair<int, YoutubeError> errors[] = {
        {0, YoutubeError::none},
        {2, YoutubeError::invalidParam},
        {5, YoutubeError::html5Error},
        {100, YoutubeError::videoNotFound},
        {101, YoutubeError::notEmbeddable},
        {105, YoutubeError::cannotFindVideo},
        {150, YoutubeError::sameAsNotEmbeddable},
        {152, YoutubeError::sameAsNotEmbeddable2},
        {153, YoutubeError::unknown},
        {-1, YoutubeError::unknown},
    };
    for (auto [code, error] : errors) EXPECT_EQ(youtubeErrorFromCode(code), error) << code;
}

TEST(YoutubeValues, ParamsJsonKeepsOrderAndIntegers) {
    // Compared as bytes because order counts: mute stands before cc_lang_pref, which a QJsonObject
    // would sort by name. Switches are written as 0 and 1, not as false and true.
    const QByteArray json = YoutubePlayerParams::shorts().toJson();
    EXPECT_EQ(json, QByteArray("{\"autoplay\":1,\"mute\":0,\"cc_lang_pref\":\"en\",\"cc_load_policy\":0,"
                               "\"color\":\"white\",\"controls\":0,\"disablekb\":1,\"enablejsapi\":1,\"fs\":0,"
                               "\"hl\":\"en\",\"iv_load_policy\":3,\"loop\":1,\"playsinline\":1,\"rel\":0}"));
    // Parsed here, as only single values matter. toInt gives 0 for anything but a number, so a
    // true or a quoted "1" would fail.
    const QJsonObject trailer = QJsonDocument::fromJson(YoutubePlayerParams::withControls().toJson()).object();
    EXPECT_EQ(trailer.value("controls").toInt(), 1);
    EXPECT_EQ(trailer.value("iv_load_policy").toInt(), 1);
    EXPECT_EQ(trailer.value("rel").toInt(), 1);
}

TEST(YoutubeValues, TextForms) {
    YoutubePlayerValue value;
    // 61'900 ms prints as 61 sec., so the part second is cut off, not rounded to 62.
    value.metaData = {QStringLiteral("abcdefghijk"), QStringLiteral("Title"), QStringLiteral("Me"), 61'900};
    EXPECT_EQ(value.metaData.toString(),
              QStringLiteral("YoutubeMetaData(videoId: abcdefghijk, title: Title, author: Me, duration: 61 sec.)"));
    // State and error were never set, so these are the defaults; only fragments are checked, which
    // leaves the rest of the text free to change.
    EXPECT_TRUE(value.toString().contains(QStringLiteral("playerState: PlayerState.unknown")));
    EXPECT_TRUE(value.toString().contains(QStringLiteral("error: YoutubeError.none")));
}

} // namespace
