#pragma once

// Shared by the window screenshot tests: the app's real Main.qml loaded once per suite in the
// crimson palette (palette, language and QML singletons are process-wide), and pixel helpers.

#include "core/Preferences.h"
#include "core/theme/ThemeChoice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace tarvo::test {

inline QString screenshotDir() {
    const QString dir = QStringLiteral(TARVO_TEST_CACHE_DIR "/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Pixels of the item's area that differ clearly from the background colour: text was drawn.
inline int inkPixels(const QImage& shot, QQuickItem* item, QColor background) {
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    int ink = 0;
    for (int y = qMax(0, int(r.top())); y < int(r.bottom()) && y < shot.height(); ++y) {
        for (int x = qMax(0, int(r.left())); x < int(r.right()) && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                    qAbs(c.blue() - background.blue()) >
                120) {
                ++ink;
            }
        }
    }
    return ink;
}

class MainWindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        prefs = Preferences::inMemory().release();
        prefs->setValue(QStringLiteral("tarvo_theme_id"), QStringLiteral("crimson"));
        Preferences::setInstance(prefs);
        theme::loadThemeChoice(*prefs);
        engine = new QQmlApplicationEngine;
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/TarvoTV/App/Main.qml")));
        if (!engine->rootObjects().isEmpty()) window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    }
    static void TearDownTestSuite() {
        delete engine;
        Preferences::setInstance(nullptr);
    }

    static inline Preferences* prefs = nullptr;
    static inline QQmlApplicationEngine* engine = nullptr;
    static inline QQuickWindow* window = nullptr;
};

} // namespace tarvo::test
