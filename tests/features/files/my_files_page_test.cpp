// The My Files page off screen, on a scripted host: without access the prompt shows; with it the
// videos list, and playing one puts it at the head of the recently played files.
#include "features/files/MyFilesState.h"

#include "core/Preferences.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using namespace tarvo;
using namespace tarvo::features::files;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

class PageChannel : public MediaChannel {
public:
    bool granted{false};
    QCoro::Task<QVariant> invoke(QString method, QVariantMap) override {
        if (method == u"hasPermission"_s) co_return QVariant(granted);
        if (method == u"listVideos"_s)
            co_return QVariant(QVariantList{QVariantMap{{u"path"_s, u"/Movies/clip.mp4"_s}, {u"size"_s, 2048}}});
        co_return QVariant();
    }
};

} // namespace

TEST(MyFilesPage, ThePromptWithoutAccessTheListsWithIt) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    for (const bool granted : {false, true}) {
        state::Container container;
        auto channel = std::make_shared<PageChannel>();
        channel->granted = granted;
        container.overrideValue(mediaChannelProvider, std::shared_ptr<MediaChannel>(channel));
        auto* files = new MyFilesState(&container);
        test::QmlHarness h(QSize(1280, 720));
        ASSERT_TRUE(h.loadData(R"(
import QtQuick
import TarvoTV
import TarvoTV.Files
MyFilesScreen { width: 1280; height: 720 }
)",
                               QUrl(u"qrc:/harness/Page.qml"_s), {{u"files"_s, QVariant::fromValue(files)}}))
            << h.errors().toStdString();
        files->setParent(h.root());
        ASSERT_TRUE(waitUntil([&] { return !files->checking(); }));
        QQuickItem* prompt = h.item(u"myFilesPrompt"_s);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->isVisible(), !granted);
        if (!granted) continue;
        ASSERT_TRUE(waitUntil([&] { return files->videoCount() == 1 && !files->loading(); }));
        files->playVideo(0);
        ASSERT_TRUE(waitUntil([&] { return files->recentCount() == 1; }));
        const auto stored = LocalFile::decodeList(prefs->stringValue(QString::fromLatin1(kRecentFilesKey)));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().name, u"clip.mp4"_s);
        EXPECT_EQ(stored.first().size, 2048);
        EXPECT_TRUE(h.errors().isEmpty()) << h.errors().toStdString();
    }
    Preferences::setInstance(nullptr);
}
