// The title look-up: keys and LIKE terms, the bounded index sweep, and the franchise siblings
// from the related-titles feed (a loopback fake).

#include "state/search/TitleLookup.h"

#include "fakes/FakeRelatedTitlesService.h"
#include "state/hidden/HiddenKeys.h"
#include "state/search/SearchTestUtil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Takes the name of either kind through one generic visitor and keeps the order, so tests can
// compare mixed lists of films and series.
QStringList tlNames(const QList<CatalogueTitle>& titles) {
    QStringList out;
    for (const CatalogueTitle& t : titles) out.append(std::visit([](const auto& item) { return item.name(); }, t));
    return out;
}

Series tlSeries(const QString& id, const QString& name) {
    Series::Data d;
    d.seriesId = id;
    d.name = name;
    return Series(d);
}

TEST(TitleLookup, KeysAndTerms) {
    // Four keys from two choices: with or without the leading article, and with the ampersand
    // dropped or read as "and". Without an ampersand, as in the next case, only the article choice
    // is left.
    EXPECT_EQ(titleKeysOf(u"The Matrix & Co"_s),
              (QStringList{u"thematrixco"_s, u"matrixco"_s, u"thematrixandco"_s, u"matrixandco"_s}));
    EXPECT_EQ(titleKeysOf(u"The Thing"_s), (QStringList{u"thething"_s, u"thing"_s}));
    EXPECT_EQ(titleKeysOf(u"Them"_s), QStringList{u"them"_s}) << "not longer than 6: no short form";
    EXPECT_EQ(titleMatchKey(u"Heat (1995)"_s), u"heat"_s);

    // The term is one piece of the title, not all of it: the hyphen ends "spider", and the year
    // and the single letters around "quiet place" are left out. A short title such as "Up" is used
    // whole, and letters outside Latin are kept.
    const struct {
        const char16_t* title;
        const char16_t* term;
    } terms[] = {
        {u"Spider-Man: No Way Home", u"spider"},
        {u"The Lord of the Rings", u"the rings"},
        {u"Heat (1995)", u"heat"},
        {u"A Quiet Place b", u"quiet place"},
        {u"Up", u"up"},
        {u"Леон", u"леон"},
    };
    for (const auto& t : terms)
        EXPECT_EQ(indexLikeTerm(QString::fromUtf16(t.title)), QString::fromUtf16(t.term))
            << QString::fromUtf16(t.title).toStdString();
}

TEST(TitleLookup, KeyMatchAllowsShortNoiseTailsOnly) {
    const QSet<QString> heat{u"heat"_s};
    // A candidate may go on after the wanted key only with a tail that reads as noise: a year, a
    // quality mark or a season. "FRENCH" and the "ed" of "Heated" are no such tails. "Up HD" fails
    // although its tail is fine, because the wanted key "up" is too short to be matched with a
    // tail.
    const struct {
        const char16_t* candidate;
        QSet<QString> wanted;
        std::optional<QString> match;
    } cases[] = {
        {u"Heat 1995", heat, u"heat"_s},      {u"Heat HD", heat, u"heat"_s},  {u"Heat (1995)", heat, u"heat"_s},
        {u"Heat FRENCH", heat, std::nullopt}, {u"Heat S02", heat, u"heat"_s}, {u"Up HD", {u"up"_s}, std::nullopt},
        {u"Heated", heat, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchedWantKey(titleKeysOf(QString::fromUtf16(c.candidate)), c.wanted), c.match)
            << QString::fromUtf16(c.candidate).toStdString();

    EXPECT_TRUE(sameTitleKeys(titleKeysOf(u"Heat 4K"_s), {u"heat"_s}));
    EXPECT_TRUE(sameTitleKeys(titleKeysOf(u"Up HD"_s), {u"up"_s})) << "no minimum length for the excluded key";
    // A bare "2" is not noise, so a sequel is not taken for the title itself. The exclusion of
    // siblings depends on this.
    EXPECT_FALSE(sameTitleKeys(titleKeysOf(u"Heat 2"_s), {u"heat"_s}));
}

// An index in which each copy of Ronin fails for a reason of its own: film 4 is in the adult
// category 9, film 6 is in the hidden category 7, and film 5 is a 4K copy. Heat has two plain
// copies and a sequel, and "Heat Wave" exists only as a series.
struct TlIndexed : SearchFixture {
    TlIndexed() {
        repo->vod = {Category(u"1"_s, u"Films"_s), Category(u"9"_s, u"XXX"_s)};
        fx.prefs->setValue(hiddenSetKey(kHiddenVodCategories, u"p1"_s), QJsonArray{u"7"_s});
        index(u"p1"_s, QList<Movie>{filmIn(u"1"_s, u"Heat (1995)"_s, u"1"_s), filmIn(u"2"_s, u"Heat HD"_s, u"1"_s),
                                    filmIn(u"3"_s, u"Heat 2"_s, u"1"_s), filmIn(u"4"_s, u"Ronin"_s, u"9"_s),
                                    filmIn(u"5"_s, u"Ronin 4K"_s, u"1"_s), filmIn(u"6"_s, u"Ronin FHD"_s, u"7"_s),
                                    filmIn(u"7"_s, u"Collateral"_s, u"1"_s)});
        index(u"p1"_s, QList<Series>{tlSeries(u"s1"_s, u"Heat Wave"_s)});
    }
    // Waits for the result with the arguments that no test varies held fixed. By default films are
    // swept before series and both share the term cap.
    QList<CatalogueTitle> owned(QStringList titles, int termCap = 10, OwnedMatchOptions options = {},
                                bool seriesFirst = false) {
        return await(ownedTitleMatches(QPointer<Container>(&fx.container), {}, 12, termCap, seriesFirst,
                                       std::move(titles), std::move(options)));
    }
};

TEST(TitleLookup, OwnedMatchesFilterAndCountPerTitle) {
    TlIndexed f;
    const QStringList found = tlNames(f.owned({u"Heat"_s, u"Ronin"_s, u"Collateral"_s}));
    ASSERT_EQ(found.size(), 2) << "one copy per title; adult, hidden and high-resolution copies of Ronin left out";
    // Either copy will do, since both match the same wanted title and only one is taken.
    EXPECT_TRUE(found[0] == u"Heat (1995)"_s || found[0] == u"Heat HD"_s) << found[0].toStdString();
    EXPECT_EQ(found[1], u"Collateral"_s);
    OwnedMatchOptions two;
    two.perTitle = 2;
    QStringList both = tlNames(f.owned({u"Heat"_s}, 10, two));
    // Sorted because the order of two copies of one title is not what is tested.
    both.sort();
    EXPECT_EQ(both, (QStringList{u"Heat (1995)"_s, u"Heat HD"_s}));
    OwnedMatchOptions notHeat;
    notHeat.excludeKeys = titleKeysOf(u"Heat"_s);
    // Excluding the keys of Heat removes both of its copies though the title is asked for, while
    // "Heat 2" has a key of its own and stays.
    EXPECT_EQ(tlNames(f.owned({u"Heat"_s, u"Heat 2"_s}, 10, notHeat)), QStringList{u"Heat 2"_s});
    EXPECT_EQ(tlNames(f.owned({u"Heat Wave"_s})), QStringList{u"Heat Wave"_s}) << "the other kind is swept too";
    // With a cap of 1 the only term goes to the films, which have no "Heat Wave", and none is left
    // for the series that has it.
    EXPECT_TRUE(f.owned({u"Heat Wave"_s}, 1).isEmpty()) << "the term cap was spent on the films";
    OwnedMatchOptions oneKind;
    oneKind.crossKind = false;
    EXPECT_TRUE(f.owned({u"Heat Wave"_s}, 10, oneKind).isEmpty());
    EXPECT_TRUE(f.owned({u"Up"_s, u"  "_s}).isEmpty()) << "too short to ask";
}

TEST(TitleLookup, AnEmptyIndexOwnsNothing) {
    SearchFixture f;
    // Makes a playlist active for which nothing was indexed; the lookup must end with an empty
    // list, not wait or fail.
    f.fx.setPlaylists({playlistRow(u"empty"_s, true)});
    EXPECT_TRUE(
        await(ownedTitleMatches(QPointer<Container>(&f.fx.container), {}, 12, 10, false, {u"Heat"_s})).isEmpty());
}

struct TlSiblings : TlIndexed {
    FakeRelatedTitlesService service;
    QNetworkAccessManager network;
    // The provider is overridden before anything reads it, so that the siblings are asked of the
    // loopback service.
    TlSiblings() {
        fx.container.overrideValue(relatedTitlesServiceProvider,
                                   std::shared_ptr<const RelatedTitlesService>(
                                       std::make_shared<RelatedTitlesService>(network, service.baseUrl(), 2000)));
    }
};

TEST(TitleLookup, FranchiseSiblingsComeFromTheFeedAndLeaveTheTitleOut) {
    TlSiblings f;
    // Besides good entries the answer holds the title itself, a bare text in place of an object, a
    // two-letter title and one padded with spaces. None of them may spoil the rest, and the padded
    // one must still match.
    f.service.answer("Heat", R"({"attribution":" From Wikipedia ","titles":[{"title":"Heat"},{"title":"Heat 2"},)"
                             R"("Ronin",{"title":"ab"},{"title":" Collateral "}]})");
    auto& c = f.fx.container;
    const FranchiseSiblings siblings = c.read(franchiseSiblingsProvider);
    EXPECT_EQ(tlNames(await(siblings(u"1"_s, u"Heat (1995)"_s, false))), (QStringList{u"Heat 2"_s, u"Collateral"_s}))
        << "other copies of Heat are the title itself";
    ASSERT_EQ(f.service.requests().size(), 1u);
    const RecordedRequest asked = f.service.requests().front();
    // The year is cut from the name and sent as a parameter of its own. The series parameter is
    // sent only for a series; a film leaves it out altogether.
    EXPECT_EQ(asked.param("title"), "Heat");
    EXPECT_EQ(asked.param("year"), "1995");
    EXPECT_FALSE(asked.params.count("series"));
    // Fetching the siblings also stores the feed's attribution, trimmed, so it can be read only
    // after that answer.
    EXPECT_EQ(c.read(wikipediaAttributionProvider), u"From Wikipedia"_s);

    // The body is well formed and names an owned title, so only the 404 status can make the result
    // empty and keep "Other" from being stored.
    f.service.answerAll(FakeResponse::json(R"({"attribution":"Other","titles":[{"title":"Heat 2"}]})", 404));
    EXPECT_TRUE(await(siblings(u"1"_s, u"Heat"_s, true)).isEmpty());
    EXPECT_EQ(f.service.requests().back().param("series"), "1");
    EXPECT_EQ(c.read(wikipediaAttributionProvider), u"From Wikipedia"_s) << "a failed answer changes nothing";
}

} // namespace
