// Avatar tokens: how a name and a colour become a token, and what the profile editor and the
// profile picture read back from a stored one.
#include "widgets/profile/AvatarToken.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using tarvo::ui::AvatarChoice;
using tarvo::ui::AvatarLook;
using tarvo::ui::AvatarToken;

TEST(AvatarToken, LetterAndIconTokens) {
    struct Case {
        QString name;
        int colour;
        QString token;
    };
    const Case cases[] = {
        {u"  \u00e9va"_qs, 13, u"letter:\u00c9:1"_qs}, // leading spaces, accented letter, colour past the end
        {u"jamie"_qs, 5, u"letter:J:5"_qs},
        {u""_qs, 0, u"letter:?:0"_qs},
        {u"   "_qs, -1, u"letter:?:11"_qs},                 // negative colours wrap too
        {u"\u00dfen"_qs, 24, u"letter:\u00df:0"_qs},        // stays one character
        {u"\U0001D49Cda"_qs, 2, u"letter:\U0001D49C:2"_qs}, // a letter outside the basic plane stays whole
    };
    for (const Case& c : cases) EXPECT_EQ(AvatarToken::letterToken(c.name, c.colour), c.token) << c.name.toStdString();
    EXPECT_EQ(AvatarToken::iconToken(u"rocket"_qs, 12), u"icon:rocket:0"_qs);
    EXPECT_EQ(AvatarToken::iconToken(u"crown"_qs, -13), u"icon:crown:11"_qs);
}

TEST(AvatarToken, TwelveColoursAndIconsInPickerOrder) {
    ASSERT_EQ(AvatarToken::colours().size(), 12u);
    EXPECT_EQ(AvatarToken::colours()[0], QColor(0x0064D2));
    EXPECT_EQ(AvatarToken::colours()[11], QColor(0x34495E));
    // The pickers' models hold the same tables in the same order.
    const AvatarToken qml;
    QStringList names;
    for (const auto& row : qml.iconModel()->rows()) {
        names << row.name;
        EXPECT_EQ(row.material, AvatarToken::materialIcon(row.name));
    }
    ASSERT_EQ(qml.colourModel()->count(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(qml.colourModel()->at(i).colour, AvatarToken::colours()[size_t(i)]);
    EXPECT_EQ(names, (QStringList{u"star"_qs, u"fox"_qs, u"rocket"_qs, u"heart"_qs, u"bolt"_qs, u"movie"_qs,
                                  u"music"_qs, u"game"_qs, u"kid"_qs, u"ghost"_qs, u"crown"_qs, u"globe"_qs}));
    EXPECT_EQ(AvatarToken::materialIcon(u"fox"_qs), u"pets"_qs);
    EXPECT_EQ(AvatarToken::materialIcon(u"unicorn"_qs), u"person"_qs);
}

TEST(AvatarToken, EditorReadsStoredTokens) {
    struct Case {
        QString token;
        bool useIcon;
        QString icon;
        int colour;
    };
    const Case cases[] = {
        {u"letter:D:0"_qs, false, u"star"_qs, 0},     {u"icon:crown:7"_qs, true, u"crown"_qs, 7},
        {u"icon:unicorn:3"_qs, false, u"star"_qs, 3}, // unknown icon: letter mode, colour kept
        {u"letter:D"_qs, false, u"star"_qs, 0},       // two parts: nothing taken
        {u"letter:x:abc"_qs, false, u"star"_qs, 0},   // a colour that is no number
        {u"letter:x:13"_qs, false, u"star"_qs, 1},
    };
    for (const Case& c : cases) {
        const AvatarChoice got = AvatarToken::choiceFrom(c.token);
        EXPECT_EQ(got.useIcon, c.useIcon) << c.token.toStdString();
        EXPECT_EQ(got.icon, c.icon) << c.token.toStdString();
        EXPECT_EQ(got.colour, c.colour) << c.token.toStdString();
    }
    // Fewer than three parts leave the current choice alone.
    AvatarChoice current{true, u"bolt"_qs, 4};
    EXPECT_EQ(AvatarToken::choiceFrom(u"icon:heart"_qs, current).icon, u"bolt"_qs);
}

TEST(AvatarToken, PictureReadsTokens) {
    // Stored tokens as a picture draws them: index past the end or negative, empty letter, an
    // unknown icon, too few parts, an index that is no number.
    struct Case {
        QString token;
        AvatarLook::Kind kind;
        QString letter, icon;
        int colour;
    };
    const Case cases[] = {
        {u"letter:x:13"_qs, AvatarLook::Kind::letter, u"x"_qs, {}, 1},
        {u"letter::2"_qs, AvatarLook::Kind::letter, u"?"_qs, {}, 2},
        {u"letter:Q:-1"_qs, AvatarLook::Kind::letter, u"Q"_qs, {}, 11},
        {u"letter:Q:blue"_qs, AvatarLook::Kind::letter, u"Q"_qs, {}, 0},
        {u"icon:unicorn:3"_qs, AvatarLook::Kind::icon, {}, u"unicorn"_qs, 3},
        {u"letter:D"_qs, AvatarLook::Kind::other, {}, {}, 0},
    };
    for (const Case& c : cases) {
        const AvatarLook look = AvatarToken::look(c.token);
        EXPECT_EQ(look.kind, c.kind) << c.token.toStdString();
        EXPECT_EQ(look.colour, c.colour) << c.token.toStdString();
        if (c.kind == AvatarLook::Kind::letter) {
            EXPECT_EQ(look.letter, c.letter) << c.token.toStdString();
        }
        if (c.kind == AvatarLook::Kind::icon) {
            EXPECT_EQ(look.icon, c.icon) << c.token.toStdString();
        }
    }
    const AvatarLook letter = AvatarToken::look(u"letter::4"_qs);
    EXPECT_EQ(letter.kind, AvatarLook::Kind::letter);
    EXPECT_EQ(letter.letter, u"?"_qs);
    EXPECT_EQ(letter.colour, 4);
    const AvatarToken qml;
    EXPECT_EQ(qml.describe(u"icon:unicorn:2"_qs).value(u"icon"_qs).toString(), u"person"_qs);
    EXPECT_EQ(qml.describe(u"icon:ghost:2"_qs).value(u"icon"_qs).toString(), u"face"_qs);
    EXPECT_EQ(qml.describe(u"icon:ghost:2"_qs).value(u"colour"_qs).value<QColor>(), QColor(0xE53935));
    EXPECT_EQ(qml.describe(u"a2"_qs).value(u"kind"_qs).toString(), u"other"_qs);
    EXPECT_EQ(qml.describe(u"smiley:x:1"_qs).value(u"kind"_qs).toString(), u"other"_qs);
}
