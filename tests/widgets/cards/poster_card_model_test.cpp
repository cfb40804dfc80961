/*
 * Checks how a poster card chooses its picture address, and when its rating chip, playlist mark
 * and title text show, without loading any QML. The first test calls the resolver directly with a
 * table of answers and compares both the result and the questions asked on the way. The second
 * drives a live card through lookups installed for the whole process, which is why the fixture
 * clears them after each test. The last sets card properties and reads the derived ones back.
 */
#include "widgets/cards/PosterCardModel.h"
#include "widgets/cards/PosterLookups.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>
#include <vector>

using namespace tarvo::ui;
using L = PosterLookups::Lookup;

namespace {

// Answers from a table and remembers what was asked, in order.
class TableLookups final : public PosterLookups {
public:
    // The question is recorded before the table is searched, so unanswered lookups count too. A
    // lookup missing from the table answers nullopt, just like one stored as nullopt.
    std::optional<QString> current(const Query& q) override {
        asked.push_back(q.lookup);
        const auto it = answers.find(q.lookup);
        return it == answers.end() ? std::nullopt : it->second;
    }
    std::map<L, std::optional<QString>> answers;
    std::vector<L> asked;
};

// Rows are filled by position, so the field order matters. An empty `asked` means the resolver
// must not ask anything at all.
struct Case {
    const char* name;
    QString poster;
    QString fallbackId;
    bool series;
    QString shareTitle;
    bool adult;
    QString title;
    std::map<L, std::optional<QString>> answers;
    QString expected;
    std::vector<L> asked;
};

class PosterCardModelTest : public ::testing::Test {
protected:
    // The lookups are a local of the test body, so the installed pointer must be dropped before
    // another test builds a card.
    void TearDown() override { PosterLookups::install(nullptr); }
};

} // namespace

TEST_F(PosterCardModelTest, ResolvesThePosterInTheFallbackOrder) {
    // Both nullopt and an empty answer pass the question on. In the row without an id, the info
    // lookup is skipped, the series title match gives "", and the external lookup then supplies
    // "ext". A share title ends the search after its one lookup, even when title matches exist.
    const std::vector<Case> cases = {
        {"own poster wins",
         "http://p/own.jpg",
         "7",
         false,
         "",
         false,
         "Up",
         {{L::MovieFallback, "x"}},
         "http://p/own.jpg",
         {}},
        {"film info cover",
         "",
         "7",
         false,
         "",
         false,
         "Up",
         {{L::MovieFallback, "cover"}},
         "cover",
         {L::MovieFallback}},
        {"series info cover", "", "9", true, "", false, "Up", {{L::SeriesFallback, "sc"}}, "sc", {L::SeriesFallback}},
        {"info still loading, title match",
         "",
         "7",
         false,
         "",
         false,
         "Up",
         {{L::CatalogMovieByTitle, "match"}},
         "match",
         {L::MovieFallback, L::CatalogMovieByTitle}},
        {"no id: title lookups only",
         "",
         "",
         true,
         "",
         false,
         "Up",
         {{L::CatalogSeriesByTitle, ""}, {L::External, "ext"}},
         "ext",
         {L::CatalogSeriesByTitle, L::External}},
        {"shared: only the share lookup",
         "",
         "7",
         false,
         "Shared Up",
         false,
         "Up",
         {{L::Share, std::nullopt}, {L::CatalogMovieByTitle, "m"}, {L::External, "e"}},
         "",
         {L::Share}},
        {"shared with a match", "", "7", true, "Shared Up", false, "Up", {{L::Share, "s"}}, "s", {L::Share}},
        {"adult never matches by title",
         "",
         "7",
         false,
         "",
         true,
         "Up",
         {{L::CatalogMovieByTitle, "m"}, {L::External, "e"}},
         "",
         {L::MovieFallback}},
        {"no title, nothing to match", "", "", false, "", false, "", {{L::External, "e"}}, "", {}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so `asked` holds that case's questions only.
        TableLookups lookups;
        lookups.answers = c.answers;
        EXPECT_EQ(PosterCardModel::resolve(lookups, c.poster, c.fallbackId, c.series, c.shareTitle, c.adult, c.title),
                  c.expected)
            << c.name;
        EXPECT_EQ(lookups.asked, c.asked) << c.name;
    }
}

TEST_F(PosterCardModelTest, FollowsTheLookupsAsTheyAnswerAndWhenInstalled) {
    PosterCardModel card;
    card.setFallbackId(QStringLiteral("42"));
    card.setTitle(QStringLiteral("Heat"));
    EXPECT_TRUE(card.address().isEmpty()); // nothing is known before the app installs lookups

    TableLookups lookups;
    // Attached after the id and title are set, so it counts only changes from the install onwards.
    QSignalSpy spy(&card, &PosterCardModel::addressChanged);
    lookups.answers[L::CatalogMovieByTitle] = QStringLiteral("by-title");
    PosterLookups::install(&lookups);
    EXPECT_EQ(card.address(), QStringLiteral("by-title"));

    // The film's information arrives later and takes precedence.
    lookups.answers[L::MovieFallback] = QStringLiteral("info-cover");
    // Changing the table tells the card nothing; this signal makes it resolve again.
    Q_EMIT lookups.changed();
    EXPECT_EQ(card.address(), QStringLiteral("info-cover"));
    // One change from empty to "by-title", one from there to "info-cover".
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(PosterCardModelTest, BadgesFollowTheirRules) {
    PosterCardModel card;
    struct R {
        const char* rating;
        bool chip;
    };
    // Spaces around a rating are ignored and a numeric zero hides the chip, while text that is not
    // a number still shows it.
    for (const R r : {R{"0", false}, R{"", false}, R{" 0.0 ", false}, R{"7.4", true}, R{"PG", true}}) {
        card.setRating(QString::fromLatin1(r.rating));
        EXPECT_EQ(card.showsRating(), r.chip) << r.rating;
    }
    card.setShowPlaylistMark(true);
    // An id of spaces counts as no id, even though the mark is asked for.
    card.setPlaylistId(QStringLiteral("   "));
    EXPECT_FALSE(card.showsPlaylistMark());
    card.setPlaylistId(QStringLiteral("pl1"));
    EXPECT_TRUE(card.showsPlaylistMark());

    card.setTitle(QStringLiteral("NF - Up"));
    EXPECT_EQ(card.titleText(), QStringLiteral("Netflix - Up"));
    // A shown title replaces the expanded one as it stands, although the title is still set.
    card.setShownTitle(QStringLiteral("Up (shared)"));
    EXPECT_EQ(card.titleText(), QStringLiteral("Up (shared)"));
}
