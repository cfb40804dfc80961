// The main() of every test executable: a Qt application (offscreen unless a platform is set)
// around GoogleTest, so tests can use the event loop, QNetworkAccessManager and Qt Quick.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <clocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
