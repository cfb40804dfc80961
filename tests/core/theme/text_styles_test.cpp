/*
 * Checks the text styles against a table, the typefaces they name, and the faces that draw
 * right-to-left text. A style is a value made at the call: it takes its colour from the
 * process-wide active palette and turns into a QFont through font(). Tests that switch the palette
 * therefore put navy back, and tests that listen to the log remove their sink.
 */
#include "core/theme/TarvoPalette.h"
#include "core/theme/TarvoType.h"
#include "core/utils/Log.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

using namespace tarvo::theme;

namespace {

// One expected style. The getter is kept as a function pointer so the style is fetched inside the
// test, after the palette is set, and not while this table is being built.
struct StyleCase {
    const char* name;
    TextStyle (*get)();
    const char* family;
    int size, weight, lineHeight;
    qreal spacing;
    bool bodyColour; // textSecondary of the palette; otherwise white
};
// Makes GoogleTest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

// The order matters: textTheme() is compared with these rows by index, so its nine styles come
// first, in its order, and mono stays last.
const StyleCase kStyles[] = {
    {"displayLarge", &TarvoType::displayLarge, "Manrope", 32, 800, 40, 0, false},
    {"displayMedium", &TarvoType::displayMedium, "Manrope", 24, 700, 32, 0, false},
    {"displaySmall", &TarvoType::displaySmall, "Manrope", 18, 700, 24, 0, false},
    {"titleLarge", &TarvoType::titleLarge, "Inter", 16, 600, 24, 0, false},
    {"titleMedium", &TarvoType::titleMedium, "Inter", 14, 600, 20, 0, false},
    {"bodyLarge", &TarvoType::bodyLarge, "Inter", 16, 400, 24, 0, true},
    {"bodyMedium", &TarvoType::bodyMedium, "Inter", 14, 400, 20, 0, true},
    {"bodySmall", &TarvoType::bodySmall, "Inter", 12, 500, 16, 0, true},
    {"labelSmall", &TarvoType::labelSmall, "Inter", 11, 600, 16, 0.5, false},
    {"mono", &TarvoType::mono, "JetBrains Mono", 12, 400, 16, 0, false},
};

class Styles : public ::testing::TestWithParam<StyleCase> {
protected:
    // Runs after a failed check too, so the next test does not inherit rose.
    void TearDown() override { TarvoColors::setActive(TarvoColors::byId(u"navy")); }
};

TEST_P(Styles, MatchTheStyleTable) {
    const auto& c = GetParam();
    // Rose is not the default, so a body style with its colour 0xFFE8CDD3 must have read the
    // palette active at the call.
    TarvoColors::setActive(TarvoColors::byId(u"rose"));
    const TextStyle s = c.get();
    EXPECT_EQ(s.family, QString::fromLatin1(c.family));
    EXPECT_EQ(s.pixelSize, c.size);
    EXPECT_EQ(s.weight, c.weight);
    EXPECT_EQ(s.lineHeightPx, c.lineHeight);
    EXPECT_DOUBLE_EQ(s.letterSpacing, c.spacing);
    EXPECT_EQ(s.color.rgba(), c.bodyColour ? 0xFFE8CDD3u : 0xFFFFFFFFu);
    // The size, weight and family must survive the step to QFont, which is what text is drawn
    // with.
    const QFont f = s.font();
    EXPECT_EQ(f.pixelSize(), c.size);
    EXPECT_EQ(int(f.weight()), c.weight);
    EXPECT_EQ(f.family(), QString::fromLatin1(c.family));
}
// The row name becomes the end of the test name, so it has to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Styles, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextTheme, GathersTheNineNonMonoStylesInOrder) {
    const auto theme = TarvoType::textTheme();
    // Fatal, because the loop runs to theme.size() and uses the same index in kStyles, which has
    // ten rows; a longer list would read past them.
    ASSERT_EQ(theme.size(), 9);
    for (qsizetype i = 0; i < theme.size(); ++i) {
        EXPECT_EQ(theme.at(i).first, QString::fromLatin1(kStyles[i].name));
        EXPECT_EQ(theme.at(i).second.pixelSize, kStyles[i].size);
    }
}

TEST(TextTheme, AStyleFetchedBeforeAPaletteChangeKeepsItsColour) {
    TarvoColors::setActive(TarvoColors::byId(u"navy"));
    const TextStyle before = TarvoType::bodyMedium();
    TarvoColors::setActive(TarvoColors::byId(u"amber"));
    const TextStyle after = TarvoType::bodyMedium();
    EXPECT_EQ(before.color.rgba(), 0xFFC5D1E0u);
    EXPECT_EQ(after.color.rgba(), 0xFFE6DCC4u);
    // No fixture resets the palette here, so the test does it itself.
    TarvoColors::setActive(TarvoColors::byId(u"navy"));
}

class Typefaces : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        tarvo::log::setSink([this](const QString& l) { lines.append(l); });
    }
    void TearDown() override { tarvo::log::setSink(nullptr); }
    QStringList lines;
};

// The set-up script installs the three faces; this fails on a machine that lacks them.
TEST_F(Typefaces, TheThreeFamiliesResolveWithoutFallback) {
    // Without an argument the check covers the program's own three families.
    const auto checks = checkTypefaces();
    ASSERT_EQ(checks.size(), 3);
    for (const auto& c : checks) {
        EXPECT_TRUE(c.available) << c.family.toStdString() << " resolved to " << c.resolved.toStdString();
    }
    // A family that is found logs nothing; only a fallback writes a line.
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

TEST_F(Typefaces, AMissingFamilyLogsItsFallback) {
    const auto checks = checkTypefaces({QStringLiteral("Inter"), QStringLiteral("Nonexistent Face 123")});
    ASSERT_EQ(checks.size(), 2);
    EXPECT_TRUE(checks.at(0).available);
    EXPECT_FALSE(checks.at(1).available);
    ASSERT_EQ(lines.size(), 1);
    // Only the start of the line is compared, because the face that steps in depends on the
    // machine.
    EXPECT_TRUE(
        lines.first().startsWith(QStringLiteral("THEME typeface=\"Nonexistent Face 123\" status=fallback resolved=")))
        << lines.first().toStdString();
}

} // namespace

namespace {

// The faces the text of `style` is drawn with: one per run of glyphs from one font.
QStringList facesDrawing(const QString& text, const TextStyle& style) {
    // A layout has no glyph runs until a line has been created between beginLayout and endLayout.
    // No width is set, so the one line takes the whole text.
    QTextLayout layout(text, style.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString face = run.rawFont().familyName();
        // One face can draw several runs, for example on both sides of a space, and is listed
        // once.
        if (!faces.contains(face)) faces.append(face);
    }
    return faces;
}

// Words of the right-to-left languages are drawn from one face, so their letters join: a letter
// the first fallback face lacks must not come from another face in the middle of a word.
TEST(ScriptFaces, RightToLeftWordsAreDrawnFromOneFace) {
    useScriptFaces();
    const struct {
        const char* language;
        const char* text;
    } words[] = {
        {"ur",
         "\u06C1\u0648\u0645 \u06CC\u06C1 \u062D\u0635\u06C1 \u0627\u0628\u06BE\u06CC \u062F\u0633\u062A\u06CC\u0627\u0628 \u0646\u06C1\u06CC\u06BA"},
        {"fa", "\u0641\u0647\u0631\u0633\u062A \u067E\u062E\u0634 \u06AF\u0632\u06CC\u0646\u0647\u200C\u0647\u0627"},
        {"ar", "\u0627\u0644\u0642\u0646\u0648\u0627\u062A \u0627\u0644\u0645\u0628\u0627\u0634\u0631\u0629"},
    };
    for (const auto& w : words) {
        // One style is in Inter and the other in Manrope, so the fallback is tried from both
        // families.
        for (const TextStyle& style : {TarvoType::bodyMedium(), TarvoType::displayMedium()}) {
            // The style's own face draws the spaces; the letters come from one other face.
            QStringList faces = facesDrawing(QString::fromUtf8(w.text), style);
            faces.removeAll(style.family);
            // Two or more faces mean that the letters are split between fonts; none means that the
            // style's own face drew them all.
            EXPECT_EQ(faces.size(), 1) << w.language << " in " << style.family.toStdString() << ": drawn from "
                                       << faces.join(u", ").toStdString();
        }
    }
}

} // namespace
