#pragma once

// The program as its app root builds it (container, window, real cells and services) on a
// profile folder of its own, a keyring of the test's, an Xtream panel on loopback and a local
// stand-in for the maker's service.

#include "app/TestProfile.h"
#include "app/WindowDriver.h"
#include "app/startup/AppRoot.h"
#include "core/DesktopExit.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "core/ServiceAddress.h"
#include "core/utils/Clock.h"
#include "core/utils/ThreadOwners.h"
#include "data/database/AppDatabase.h"
#include "fakes/FakeSecureBackend.h"
#include "fakes/FakeTarvonetService.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/recordings/pc/PcRecorder.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace tarvo::test {

using namespace Qt::StringLiterals;

class AppRootFixture : public ::testing::Test, protected WindowDriver {
protected:
    AppRootFixture() { drive.sameWindowOnly = false; }
    // A panel with a catalogue of that size and shape.
    explicit AppRootFixture(PanelCatalogue catalogue) : panel(catalogue) { drive.sameWindowOnly = false; }
    void SetUp() override {
        ASSERT_TRUE(pointHomeInto(home));
        DesktopExit::reset();
        pinLanguageStore();
        Preferences::setInstance(prefs.get());
        prefs->setValue(u"seen_disclaimer_v1"_s, true);
        SerialSecureStorage::setDefaultBackend(keyring);
        panel.setCredentials("viewer", "secret");
        // The maker's service is a local fake too, the whole service in memory.
        setServiceBaseUrlOverride(service.baseUrl());
    }
    void TearDown() override {
        // The recorder lives for the process, as in the program; what a case recorded ends with
        // the case, as the exit step ends it, and the next case restores from its own store.
        QCoro::waitFor(recordings::PcRecorder::instance().dispose());
        root.reset();
        SerialSecureStorage::setDefaultBackend(nullptr);
        Preferences::setInstance(nullptr);
        DesktopExit::reset();
        setServiceBaseUrlOverride(QString());
    }

    void start() {
        // A new start after a root of this case went waits for that root's database to close: a
        // task of the old root still holding it kept the file open while the new root opened it,
        // and an opening that meets the old one's last writes fails ("database is locked").
        if (m_startedBefore) (void)drainThreadOwners(10'000);
        m_startedBefore = true;
        root = std::make_unique<app::AppRoot>(std::nullopt);
        ASSERT_TRUE(root->start());
        window = qobject_cast<QQuickWindow*>(root->engine()->rootObjects().value(0));
        ASSERT_NE(window, nullptr);
    }
    state::Container& cells() { return *root->container(); }
    // Writes a case left in flight (history among them) land before the program's services go:
    // two round trips through the database's one worker see them and their follow-ups answered.
    void finishDatabaseWrites() {
        if (!root) return;
        auto database = cells().read(state::appDatabaseProvider);
        for (int i = 0; database && i < 2; ++i) (void)await(database->run([](db::Connection&) { return 0; }));
    }
    // Adds the panel's line the way the add-playlist screen does and waits for the scaffold.
    void addPanelPlaylist() {
        auto repo = cells().read(state::playlistRepositoryProvider);
        (void)await(repo->addXtream(u"Home"_s, panel.base(), u"viewer"_s, u"secret"_s));
        ASSERT_TRUE(waitUntil([&] { return shown(u"mainScaffold"_s); }, 20'000)) << "the gate never moved on";
    }
    // The program started with the panel's line added, at 1280x720 with focus on the bar.
    void openWithPanel() {
        start();
        activate();
        addPanelPlaylist();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    // The badge text of a bar button ("" without a badge).
    [[nodiscard]] QString badgeOf(const QString& button) const {
        QQuickItem* b = item(button);
        auto* badge = b ? b->findChild<QQuickItem*>(u"navBadge"_s) : nullptr;
        auto* text = b ? b->findChild<QQuickItem*>(u"navBadgeText"_s) : nullptr;
        return badge && text && badge->isVisible() ? text->property("text").toString() : QString();
    }
    static std::string epochSecondsFromNow(qint64 seconds) {
        return '"' + std::to_string(Clock::instance().nowSeconds() + seconds) + '"';
    }

    QTemporaryDir home;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    std::shared_ptr<FakeSecureBackend> keyring = std::make_shared<FakeSecureBackend>();
    FakeXtreamPanel panel;
    FakeTarvonetService service;
    std::unique_ptr<app::AppRoot> root;
    bool m_startedBefore{false};
};

} // namespace tarvo::test
