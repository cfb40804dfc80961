// The main() of every test executable: a Qt application (offscreen unless a platform is set)
// around GoogleTest, so tests can use the event loop, QNetworkAccessManager and Qt Quick.
#include <gtest/gtest.h>

#include "support/TestHome.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <clocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Every test process gets a home of its own: tests run side by side must not share the
    // preferences (the language among them), caches and databases of one profile on disk.
    const QTemporaryDir home;
    if (!tarvo::test::pointHomeInto(home)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
