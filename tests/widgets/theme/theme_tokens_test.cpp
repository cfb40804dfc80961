// Views take colours, corner radii and spacing from the theme singletons: no QML file under src/
// writes a colour of its own, and the tokens that replaced the old literals draw what they drew.
#include "core/theme/TarvoPalette.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using tarvo::test::QmlHarness;
using tarvo::theme::TarvoColors;

namespace {

// The macro is a string literal set by the build and joins with the literal after it, giving the
// src directory beside the tests.
const QString kSourceDir = QStringLiteral(TARVO_TESTS_SOURCE_DIR "/../src");

// A colour written out in a QML line: a "#RGB"/"#ARGB"/"#RRGGBB"/"#AARRGGBB" string, or Qt.rgba
// over number literals that are not plain black or white (those read as "black at alpha a").
// Comment lines are not code.
bool writesAColour(const QString& line) {
    // Skips a line only if it begins with the comment sign; a line of code with a comment behind
    // it is still searched.
    if (line.trimmed().startsWith(QLatin1String("//"))) return false;
    // Both quotes are part of the pattern, so the number of digits must fit exactly: "#fff"
    // matches, while "#channelList" fails at its second letter. The raw string needs its own
    // delimiter because the pattern contains a closing parenthesis followed by a quote, which
    // would end a plain one.
    static const QRegularExpression hex(QStringLiteral(R"re("#(?:[0-9A-Fa-f]{3,4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})")re"));
    if (hex.match(line).hasMatch()) return true;
    // Captures the first three arguments and requires a comma after them. The alpha is not
    // captured, as it plays no part in the decision.
    static const QRegularExpression rgba(QStringLiteral(R"re(Qt\.rgba\(\s*([^,()]+),\s*([^,()]+),\s*([^,()]+),)re"));
    // Accepts digits, hex digits, x, dots, slashes and spaces, so "0xE5 / 255" counts as a number.
    // "TarvoColors.accent.r" has other letters and does not.
    static const QRegularExpression number(QStringLiteral(R"re(^[0-9A-Fa-fx.\s/]+$)re"));
    // Goes through every call on the line, so a harmless black one in front does not hide a
    // written colour behind it.
    auto it = rgba.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString r = m.captured(1).trimmed(), g = m.captured(2).trimmed(), b = m.captured(3).trimmed();
        // One argument that is not a literal is enough to pass the call over, since its colour
        // then comes from somewhere else.
        if (!number.match(r).hasMatch() || !number.match(g).hasMatch() || !number.match(b).hasMatch()) continue;
        // Compares the arguments as text: (0, 0, 0) and (1, 1, 1) are let through at any alpha,
        // while (0.9, 0.22, 0.21) is reported.
        const bool grey = r == g && g == b && (r == QLatin1String("0") || r == QLatin1String("1"));
        if (!grey) return true;
    }
    return false;
}

} // namespace

// Tries the scan on known lines first, so that an empty result from the real sources means
// something. The cases cover hex strings, numeric Qt.rgba calls, tokens, plain black and white, a
// comment line and an object name that begins with a hash.
TEST(ThemeTokens, TheScanTellsAWrittenColourFromATokenOne) {
    const struct {
        const char* line;
        bool flagged;
    } cases[] = {
        {R"(    color: "#66000000")", true},
        {R"(    border.color: focused ? "white" : "#2a2f36")", true},
        {R"(GradientStop { position: 0; color: "#1d4ed8" })", true},
        {R"(    color: "#fff")", true},
        {R"(    color: Qt.rgba(0xE5 / 255, 0x39 / 255, 0x35 / 255, 0.12))", true},
        {R"(    border.color: Qt.rgba(0.9, 0.22, 0.21, 0.55))", true},
        {R"(    color: TarvoColors.fillOnArt)", false},
        {R"(    color: TarvoColors.withAlpha(TarvoColors.error, 0.18))", false},
        {R"(    color: Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, 0.28))", false},
        {R"(    color: Qt.rgba(0, 0, 0, 0.6))", false},
        {R"(    color: Qt.rgba(1, 1, 1, 0.12))", false},
        {R"(        // Black at alpha 0xC4, as "#c4000000" was)", false},
        {R"(    objectName: "#channelList")", false},
    };
    for (const auto& c : cases) EXPECT_EQ(writesAColour(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(ThemeTokens, NoQmlFileUnderSrcWritesAColourOfItsOwn) {
    // A wrong directory would give no files and thus no hits, which would look like success; this
    // check and the file count below rule that out.
    ASSERT_TRUE(QDir(kSourceDir).exists()) << kSourceDir.toStdString();
    QStringList hits;
    int files = 0;
    QDirIterator it(kSourceDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Each line is judged on its own, and the index plus one gives the line number as an
        // editor shows it.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (writesAColour(lines[i]))
                hits << QDir(kSourceDir).relativeFilePath(f.fileName()) + QLatin1Char(':') + QString::number(i + 1);
        }
    }
    EXPECT_GT(files, 50); // the scan really walked the sources
    EXPECT_EQ(hits, QStringList()) << "take these colours from TarvoColors";
}

// Each token against the literal it replaced, both evaluated by QML: the screens draw the same.
TEST(ThemeTokens, ColourTokensDrawWhatTheLiteralsDrew) {
    // Both columns are QML expressions pasted into a page, so a hex colour keeps its own quotes
    // inside the raw string. Eight digits put the alpha first: "#F20A1929" is the colour 0A1929 at
    // alpha F2, which is why its token is heroScrim with 0xF2 / 255.
    const struct {
        const char* literal;
        const char* token;
    } cases[] = {
        {R"("#ffb020")", "TarvoColors.ratingStar"},
        {R"("#66000000")", "TarvoColors.fillOnArt"},
        {R"("#66000000")", "TarvoColors.shadow"},
        {R"("#99000000")", "TarvoColors.shadowStrong"},
        {"Qt.rgba(0, 0, 0, 0.6)", "TarvoColors.scrim"},
        {R"("#c4000000")", "TarvoColors.backdropVeil"},
        {R"("#80000000")", "TarvoColors.slideVeil"},
        {R"("#F20A1929")", "TarvoColors.withAlpha(TarvoColors.heroScrim, 0xF2 / 255)"},
        {R"("#990A1929")", "TarvoColors.withAlpha(TarvoColors.heroScrim, 0x99 / 255)"},
        {R"("#CC0A1929")", "TarvoColors.withAlpha(TarvoColors.heroScrim, 0xCC / 255)"},
        {R"("#CC000000")", "TarvoColors.progressTrack"},
        {R"("#E60E141F")", "TarvoColors.posterBadge"},
        {R"("#1A0F14")", "TarvoColors.adultPlaceholder"},
        {R"("#cc0b0f14")", "TarvoColors.playlistMarkFill"},
        {R"("#22ffffff")", "TarvoColors.menuDivider"},
        {R"("#10141c")", "TarvoColors.tickerStandIn"},
        {R"("#0f7a3d")", "TarvoColors.tickerSportsBand"},
        {R"("#c62828")", "TarvoColors.tickerNewsBand"},
        {R"("#06122b")", "TarvoColors.bannerBase"},
        {R"("#2606122b")", "TarvoColors.withAlpha(TarvoColors.bannerBase, 0x26 / 255)"},
        {R"("#d9061229")", "TarvoColors.withAlpha(TarvoColors.bannerFade, 0xD9 / 255)"},
        {R"("#73061229")", "TarvoColors.withAlpha(TarvoColors.bannerFade, 0x73 / 255)"},
        {R"("#00061229")", "TarvoColors.withAlpha(TarvoColors.bannerFade, 0)"},
        {R"("#00040b1c")", "TarvoColors.withAlpha(TarvoColors.bannerFloor, 0)"},
        {R"("#cc040b1c")", "TarvoColors.withAlpha(TarvoColors.bannerFloor, 0xCC / 255)"},
        {R"("#cc0a1730")", "TarvoColors.logoPanel"},
        {R"("#f2f4f6fa")", "TarvoColors.logoBacking"},
        {R"("#1d4ed8")", "TarvoColors.channelFallbackStart"},
        {R"("#0b1e3f")", "TarvoColors.channelFallbackEnd"},
        {R"("#553b82f6")", "TarvoColors.withAlpha(TarvoColors.initialsGlow, 0x55 / 255)"},
        {R"("#ff3b30")", "TarvoColors.liveDot"},
        {R"("#44ff3b30")", "TarvoColors.withAlpha(TarvoColors.liveDot, 0x44 / 255)"},
        {R"("#55000000")", "TarvoColors.liveBadgeFill"},
        {R"("#15181c")", "TarvoColors.tvFrame"},
        {R"("#2a2f36")", "TarvoColors.tvFrameBorder"},
        {R"("#33000000")", "TarvoColors.tvFrameShadow"},
        {R"("#262b31")", "TarvoColors.tvStand"},
        {R"("#0a1017")", "TarvoColors.watchPillInk"},
        {R"("#3A171B")", "TarvoColors.recordingChip"},
        {"Qt.rgba(0xE5 / 255, 0x39 / 255, 0x35 / 255, 0.12)", "TarvoColors.withAlpha(TarvoColors.error, 0.12)"},
        {"Qt.rgba(0.898, 0.224, 0.208, 0.18)", "TarvoColors.withAlpha(TarvoColors.error, 0.18)"},
        {"Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, 0.55 / 3)",
         "TarvoColors.withAlpha(TarvoColors.accent, 0.55 / 3)"},
    };
    // Puts all pairs into one page as colour properties, so a single load evaluates the whole
    // table.
    QByteArray page = "import QtQuick\nimport TarvoTV\nItem {\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index links the page to the table: row 0 becomes literal0 and token0, and the loop
        // below reads them back under the same names.
        page += "    property color literal" + QByteArray::number(qulonglong(i)) + ": " + cases[i].literal + "\n";
        page += "    property color token" + QByteArray::number(qulonglong(i)) + ": " + cases[i].token + "\n";
    }
    page += "}\n";

    // The shared colours are the same under every palette, and a palette colour's translucent
    // form follows it: try a light-accent palette too.
    for (const char* palette : {"navy", "black"}) {
        // The palette is made active before the page is created, so all its bindings are first
        // evaluated under it.
        TarvoColors::setActive(TarvoColors::byId(QString::fromLatin1(palette)));
        QmlHarness h({50, 50});
        ASSERT_TRUE(h.loadData(page)) << h.errors().toStdString();
        for (size_t i = 0; i < std::size(cases); ++i) {
            // The string built here is a temporary that lives to the end of the statement, long
            // enough for property() to read the name.
            const QColor literal = h.root()->property(("literal" + std::to_string(i)).c_str()).value<QColor>();
            const QColor token = h.root()->property(("token" + std::to_string(i)).c_str()).value<QColor>();
            // An absent property gives an invalid QColor, and two invalid colours have equal rgba
            // values, so without this check a missing pair could pass.
            ASSERT_TRUE(token.isValid()) << cases[i].token;
            // Compares 8 bits per channel, so rounding in the literals does no harm: 0.898, 0.224
            // and 0.208 come to 229, 57 and 53, which are E5, 39 and 35 in hex.
            EXPECT_EQ(token.rgba(), literal.rgba())
                << palette << ": " << cases[i].token << " draws " << token.name(QColor::HexArgb).toStdString() << ", "
                << cases[i].literal << " drew " << literal.name(QColor::HexArgb).toStdString();
        }
    }
    // The active palette is shared by the whole process, and the loop leaves it on "black".
    TarvoColors::setActive(TarvoColors::byId(u"navy"));
}

// Loads one small page per token and reads the value back from the item's geometry, which shows
// that the singletons can be reached from QML and give numbers an item accepts.
TEST(ThemeTokens, RadiiAndSpacingReachQml) {
    const struct {
        const char* token;
        int px;
    } cases[] = {
        // The theme's shapes: chips 4, cards 8, filled buttons 24.
        {"TarvoRadii.chip", 4},  {"TarvoRadii.card", 8},  {"TarvoRadii.popup", 16},
        {"TarvoRadii.pill", 24}, {"TarvoSpacing.xs", 4},  {"TarvoSpacing.sm", 8},
        {"TarvoSpacing.md", 12}, {"TarvoSpacing.lg", 16}, {"TarvoSpacing.xl", 24},
    };
    for (const auto& c : cases) {
        // A new harness for each case keeps a failed load or an old box from affecting the next
        // token.
        QmlHarness h({100, 100});
        // Used the way views use them: as the geometry of an item.
        ASSERT_TRUE(h.loadData(QByteArray("import QtQuick\nimport TarvoTV\nItem {\n"
                                          "    Rectangle { objectName: \"box\"; width: ") +
                               c.token + "; height: 10; radius: " + c.token + " }\n}\n"))
            << c.token << ": " << h.errors().toStdString();
        auto* box = h.item(QStringLiteral("box"));
        ASSERT_TRUE(box) << c.token;
        // The token is used for both width and radius. The smallest expected value is 4, so a
        // token that gave no value would leave the width at 0 and fail.
        EXPECT_EQ(box->width(), c.px) << c.token;
        EXPECT_EQ(box->property("radius").toReal(), c.px) << c.token;
    }
}
