// The My Files page off screen, on a scripted host: without access the prompt shows; with it the
// videos list with the host's picture of an item that has an id, and playing one puts it at the
// head of the recently played files.
#include "features/files/MyFilesState.h"

#include "core/Preferences.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::features::files;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Answers three methods and gives an invalid QVariant for anything else, including a thumbnail
// request for an id other than 5.
class PageChannel : public MediaChannel {
public:
    bool granted{false};
    QString picture;
    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override {
        if (method == u"hasPermission"_s) co_return QVariant(granted);
        // The first video has no id and the second has id 5. That difference decides below which
        // row gets a picture.
        if (method == u"listVideos"_s)
            co_return QVariant(QVariantList{QVariantMap{{u"path"_s, u"/Movies/clip.mp4"_s}, {u"size"_s, 2048}},
                                            QVariantMap{{u"id"_s, 5}, {u"path"_s, u"/Movies/pictured.mp4"_s}}});
        if (method == u"thumbnail"_s && arguments.value(u"id"_s).toInt() == 5) co_return QVariant(picture);
        co_return QVariant();
    }
};

} // namespace

TEST(MyFilesPage, ThePromptWithoutAccessTheListsWithIt) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    // Holds the picture file for both passes of the loop, and removes it when the test ends.
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(u"thumb.png"_s);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picturePath));
    // Each pass builds its own container, channel and page, but the preferences are shared. The
    // pass without access plays nothing, so the second one still starts with no recent files.
    for (const bool granted : {false, true}) {
        state::Container container;
        auto channel = std::make_shared<PageChannel>();
        channel->granted = granted;
        channel->picture = picturePath;
        // Put in place before the state is built from this container, so the state finds the
        // scripted host from the start.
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
        // The page root now owns the state. The harness is declared after the container and so is
        // destroyed first, which takes the state down while its container is still alive.
        files->setParent(h.root());
        // The answer about access arrives asynchronously, so the prompt is judged only after the
        // check has ended.
        ASSERT_TRUE(waitUntil([&] { return !files->checking(); }));
        QQuickItem* prompt = h.item(u"myFilesPrompt"_s);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->isVisible(), !granted);
        if (!granted) continue;
        ASSERT_TRUE(waitUntil([&] { return files->videoCount() == 2 && !files->loading(); }));
        // Only the item with an id asks for a picture; its row shows it instead of the icon.
        auto* videos = files->videos();
        // Looks the role number up by its name, so the test does not depend on the order of the
        // model's roles.
        const int thumbRole = videos->roleNames().key("thumb");
        ASSERT_TRUE(waitUntil([&] { return !videos->data(videos->index(1), thumbRole).toString().isEmpty(); }));
        EXPECT_TRUE(videos->data(videos->index(0), thumbRole).toString().isEmpty());
        // The row's item may not have been created yet, so it is looked up afresh on each poll and
        // a null counts as not ready.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* still = h.item(u"myFilesVideo_1"_s)
                                    ? h.item(u"myFilesVideo_1"_s)->findChild<QQuickItem*>(u"myFilesThumb"_s)
                                    : nullptr;
            return still && still->isVisible();
        }));
        // Row 0 is the clip without an id, so this also shows that playing and recording a file do
        // not need one.
        files->playVideo(0);
        ASSERT_TRUE(waitUntil([&] { return files->recentCount() == 1; }));
        // Read back from the preferences rather than from the state, to prove that the entry was
        // stored with its name and size.
        const auto stored = LocalFile::decodeList(prefs->stringValue(QString::fromLatin1(kRecentFilesKey)));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().name, u"clip.mp4"_s);
        EXPECT_EQ(stored.first().size, 2048);
        EXPECT_TRUE(h.errors().isEmpty()) << h.errors().toStdString();
    }
    Preferences::setInstance(nullptr);
}
