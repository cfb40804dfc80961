// Qt 6.4 makes a list or grid view's header, footer and highlight in a context of its own, and a
// component bound to its file ("pragma ComponentBehavior: Bound") refuses any context but its
// own: the part is never made, with only "Component is not ready" in the log. A category page
// lost its Back button and first focus that way, and a collection page its retry button.
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using tarvo::test::QmlHarness;

namespace {

const QString kBoundPartsScanDir = QStringLiteral(TARVO_TESTS_SOURCE_DIR "/../src");

QByteArray boundViewPage(bool bound) {
    QByteArray qml = bound ? "pragma ComponentBehavior: Bound\n" : "";
    qml += R"(import QtQuick
ListView {
    objectName: "view"
    width: 400; height: 300
    model: 3
    header: Item { objectName: "head"; width: 400; height: 40 }
    delegate: Item { required property int index; width: 400; height: 40 }
})";
    return qml;
}

TEST(BoundViewParts, ABoundFileLosesItsViewsHeaderOnThisQt) {
    for (const bool bound : {false, true}) {
        QmlHarness h({400, 300});
        ASSERT_TRUE(h.loadData(boundViewPage(bound))) << h.errors().toStdString();
        h.settle(30);
        const bool made = h.root()->property("headerItem").value<QObject*>() != nullptr;
        // When a newer Qt makes it, the scan below can go.
        EXPECT_EQ(made, !bound) << (bound ? "bound" : "unbound");
    }
}

// So no file under src/ both binds its components and gives a view an inline header, footer,
// highlight or section delegate.
TEST(BoundViewParts, NoBoundFileGivesAViewAnInlinePart) {
    static const QRegularExpression part(
        QStringLiteral(R"(^\s*(header|footer|highlight)\s*:\s*[A-Z][\w.]*\s*\{|^\s*section\.delegate\s*:)"));
    QStringList found;
    int boundFiles = 0;
    QDirIterator it(kBoundPartsScanDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.contains(QStringLiteral("pragma ComponentBehavior: Bound"))) continue;
        ++boundFiles;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (part.match(lines[i]).hasMatch()) found << QStringLiteral("%1:%2").arg(f.fileName()).arg(i + 1);
    }
    EXPECT_GT(boundFiles, 0) << "the scan found no bound file at all";
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
