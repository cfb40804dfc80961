/*
 * Runs a table of typed strings through queryText and compares each result with the text a search
 * should look for, covering control characters, outer blanks and the length limit.
 */
#include "data/search/SearchText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using tarvo::search::kQueryMaxChars;
using tarvo::search::queryText;

TEST(SearchText, ControlCharactersGoAndLongTextIsCutWhole) {
    // A leading "a" puts each face at an odd offset, so an even limit falls inside a pair;
    // dropping that half leaves 1 + 2 * (kQueryMaxChars / 2 - 1) units, one under the limit.
    const QString face = u"\U0001F600"_s; // two UTF-16 units
    struct Case {
        const char* name;
        QString typed;
        QString looked;
    };
    const Case cases[] = {
        {"a lone NUL is no text", QString(QChar(u'\0')), QString()},
        {"controls inside are dropped", u"op\u0000e\u0007n\u001b"_s, u"open"_s},
        {"tabs and newlines go, blanks at the ends too", u"  \tdune\n part two "_s, u"dune part two"_s},
        {"letters of every script stay", u"Ночь 日本 ليلة"_s, u"Ночь 日本 ليلة"_s},
        {"long text is cut", QString(60'000, u'x'), QString(kQueryMaxChars, u'x')},
        {"the cut never splits a pair", u"a"_s + face.repeated(kQueryMaxChars),
         u"a"_s + face.repeated(kQueryMaxChars / 2 - 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(queryText(c.typed), c.looked) << c.name;
}
