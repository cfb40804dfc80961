/*
 * Runs the qml_shot program as a child process and judges it by what a caller sees: exit code,
 * printed text and the saved PNG. One test drives a sample page with keys and checks size, focus
 * and pixels; the other feeds it a page that cannot load. Output goes to a temporary folder per
 * test.
 */
#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString samplePage() { return QStringLiteral(TARVO_TESTS_SOURCE_DIR "/widgets/focus/qml/SamplePage.qml"); }

struct ShotRun {
    int exitCode{-1};
    QByteArray out;
    QByteArray err;
};

ShotRun qmlShot(const QStringList& args) {
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited value is replaced, so the run needs no display even where the tests themselves
    // use one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(TARVO_BIN_DIR "/qml_shot"), args);
    // A run that cannot start or exceeds a minute returns the default result, whose exit code of
    // -1 matches no exit code the tests expect.
    if (!proc.waitForFinished(60000)) return {};
    return {proc.exitCode(), proc.readAllStandardOutput(), proc.readAllStandardError()};
}
} // namespace

TEST(QmlShot, RendersAPageAfterKeysAndReportsTheFocus) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const ShotRun run = qmlShot({samplePage(), png, QStringLiteral("--keys"), QStringLiteral("Down,Right"),
                                 QStringLiteral("--size"), QStringLiteral("1024x600")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.out.contains("focus=poster_1")) << run.out.constData();
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(1024, 600));
    // The picture is the page after the keys: the white ring on the second poster, drawn zoomed
    // by 1.08 about its centre (the sample page's grid puts it at 210,140, 150x200), and none on
    // the first.
    const QRectF poster0(40, 140, 150, 200), poster1(210, 140, 150, 200);
    // 150x200 times 1.08 is 162x216, and half of that is 81x108. From the centre 285,240 the
    // zoomed frame therefore starts at 204,132.
    const QRectF zoomed(poster1.center() - QPointF(81, 108), QSizeF(162, 216));
    EXPECT_TRUE(tarvo::test::edgesShow(image, zoomed, Qt::white, 1.6));
    EXPECT_FALSE(tarvo::test::edgesShow(image, poster0, Qt::white));
}

TEST(QmlShot, FailsWithTheQmlErrorForABrokenPage) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("Broken.qml"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("import QtQuick\nItem { NoSuchType {} }\n");
    f.close();
    const ShotRun run = qmlShot({page, dir.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("NoSuchType")) << run.err.constData();
    // Loading fails before anything is grabbed, so no picture may be left behind for a caller to
    // mistake for a result.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.png"))));
}
