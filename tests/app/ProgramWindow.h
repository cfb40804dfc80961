#pragma once

// The program started as its entry point starts it (the desktop's services and the start-up
// sequence run on them), with the window it opens under a window driver.

#include "app/WindowDriver.h"
#include "app/startup/AppRoot.h"
#include "app/startup/DesktopStartup.h"
#include "app/startup/StartupSequence.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>

#include <memory>

namespace tarvo::test {

class ProgramWindow : public WindowDriver {
protected:
    void start(app::LaunchOptions options = {}) {
        services = std::make_unique<app::DesktopStartup>(options);
        sequence = std::make_unique<app::StartupSequence>(*services);
        starting = std::make_unique<QCoro::Task<>>(sequence->run());
        ASSERT_TRUE(waitUntil([&] { return services->root() && services->root()->engine(); }, 20'000));
        findWindow();
    }
    // Waits for the window of the running app root (a new one after a restart) and activates it.
    void findWindow() {
        window = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                QQmlApplicationEngine* engine = services->root()->engine();
                const auto roots = engine ? engine->rootObjects() : QList<QObject*>();
                window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constFirst());
                return window != nullptr;
            },
            20'000));
        activate();
    }
    void stop() {
        sequence.reset();
        starting.reset();
        services.reset();
    }
    // Types a line's name, server address and login into the add-playlist form's Xtream fields.
    void fillXtreamForm(const QString& name, const QString& server, const QString& user, const QString& password) {
        typeInto(QStringLiteral("fieldName"), name);
        typeInto(QStringLiteral("fieldServer"), server);
        typeInto(QStringLiteral("fieldUsername"), user);
        typeInto(QStringLiteral("fieldPassword"), password);
    }
    [[nodiscard]] state::Container* cells() const {
        return services && services->root() ? services->root()->container() : nullptr;
    }

    std::unique_ptr<app::DesktopStartup> services;
    std::unique_ptr<app::StartupSequence> sequence;
    std::unique_ptr<QCoro::Task<>> starting;
};

} // namespace tarvo::test
