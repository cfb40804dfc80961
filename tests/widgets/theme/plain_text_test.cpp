// Names and titles come from providers: markup in them shows as the characters it is. A text
// element left on Qt's automatic format would read "<b>" as bold and "<img src=…>" as a picture
// to fetch.
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using tarvo::test::QmlHarness;

namespace {

const QString kPlainTextScanDir = QStringLiteral(TARVO_TESTS_SOURCE_DIR "/../src");

TEST(PlainText, MarkupInAStyledTextShowsAsItsCharacters) {
    QmlHarness h({800, 200});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    property string name: "<b>News</b> <font size=\"7\">24</font>"
    StyledText { objectName: "styled"; text: parent.name }
    StyledText { objectName: "plain"; text: parent.name; textFormat: Text.PlainText }
    StyledText { objectName: "rich"; text: parent.name; textFormat: Text.RichText }
})")) << h.errors().toStdString();
    h.settle(50);
    const auto width = [&](const char* name) { return h.item(QString::fromLatin1(name))->implicitWidth(); };
    // The fixture tells the two readings apart, and the styled text reads it plainly.
    ASSERT_NE(width("plain"), width("rich"));
    EXPECT_EQ(width("styled"), width("plain"));
}

// Every text element under src/ says how it reads its text (StyledText says plain), so none is
// left on the automatic format.
TEST(PlainText, NoTextElementIsLeftOnTheAutomaticFormat) {
    static const QRegularExpression opens(QStringLiteral(R"(^\s*Text \{\s*$)"));
    static const QRegularExpression format(QStringLiteral(R"(^\s*textFormat\s*:)"));
    QStringList automatic;
    int elements = 0;
    QDirIterator it(kPlainTextScanDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!opens.match(lines[i]).hasMatch()) continue;
            ++elements;
            bool said = false;
            int depth = 1;
            for (qsizetype j = i + 1; j < lines.size() && depth > 0; ++j) {
                if (depth == 1 && format.match(lines[j]).hasMatch()) said = true;
                depth += int(lines[j].count(QLatin1Char('{'))) - int(lines[j].count(QLatin1Char('}')));
            }
            if (!said) automatic << QStringLiteral("%1:%2").arg(f.fileName()).arg(i + 1);
        }
    }
    EXPECT_GT(elements, 0) << "the scan found no text element at all";
    EXPECT_TRUE(automatic.isEmpty()) << automatic.join(u'\n').toStdString();
}

} // namespace
