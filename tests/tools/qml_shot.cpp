// Renders one QML page headless, optionally after a few key presses, and saves a PNG:
//   qml_shot <page.qml> <out.png> [--keys Down,Down,Return] [--size 1280x720] [--wait ms]
// The page imports TarvoTV and brings its own fake data.
#include "support/QmlHarness.h"

#include <QGuiApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so this has to come
    // first. A value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // On Unix the application object takes over the user's locale, so the decimal point is put
    // back after it, not before.
    std::setlocale(LC_NUMERIC, "C");

    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: qml_shot <page.qml> <out.png> [--keys K1,K2] [--size WxH] [--wait ms]\n");
        return 2;
    }
    QString keys;
    QSize size(1280, 720);
    int waitMs = 400;
    // Options come in pairs after the two paths; a last option without its value ends the loop and
    // is ignored.
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--keys")) {
            keys = args[i + 1];
        } else if (args[i] == QLatin1String("--size")) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            // A value that does not split into exactly two parts leaves the size at 1280x720.
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QLatin1String("--wait")) {
            waitMs = args[i + 1].toInt();
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }

    tarvo::test::QmlHarness harness(size);
    if (!harness.loadFile(args[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(harness.errors()));
        return 1;
    }
    // Settling before the keys lets the page finish its start, and settling after them lets the
    // change they cause reach the picture.
    harness.settle(waitMs);
    harness.pressKeys(keys, 60);
    harness.settle(waitMs);
    const QImage image = harness.grab();
    if (image.isNull() || !image.save(args[2], "PNG")) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(args[2]));
        return 1;
    }
    std::printf("%s focus=%s\n", qPrintable(args[2]), qPrintable(harness.focusedName()));
    return 0;
}
