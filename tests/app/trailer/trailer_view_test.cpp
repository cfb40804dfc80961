// The trailer dialog's content over a fake player host: one controller for the video with the
// trailer's parameters, the first error turns it into the unavailable panel for good, and the
// controller is closed when the view goes; once the web view failed, trailers open in the browser.
#include "app/trailer/TrailerPresenter.h"
#include "app/trailer/TrailerViewState.h"

#include "core/YoutubeLinks.h"

#include "support/Async.h"
#include "youtube_player/FakeYoutubeHost.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// Puts a fake in place of the player host for the length of a test. The factory captures this
// object, so it is declared before the view and goes after it, and its destructor takes the
// factory out again.
struct FakeHostScope {
    // The host belongs to the parent it is given, so a guarded pointer is kept, which turns null
    // when that parent deletes it.
    QPointer<test::FakeYoutubeHost> host;
    FakeHostScope() {
        youtube::setYoutubeHostFactory([this](QObject* parent) {
            host = new test::FakeYoutubeHost(parent);
            return host.data();
        });
    }
    ~FakeHostScope() { youtube::setYoutubeHostFactory(nullptr); }
};

} // namespace

TEST(TrailerView, AnErrorOfThePlayerShowsTheUnavailablePanelForGood) {
    FakeHostScope hosts;
    auto view = std::make_unique<app::TrailerViewState>();
    view->setVideoId(u"dQw4w9WgXcQ"_s);
    // Guarded, so that the end of the test can see the controller being deleted.
    QPointer<youtube::YoutubePlayerController> controller = view->controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->initialVideoId(), u"dQw4w9WgXcQ"_s);
    const youtube::YoutubePlayerParams p = controller->params();
    EXPECT_TRUE(p.controlsOn);
    EXPECT_TRUE(p.annotationsOn);
    EXPECT_FALSE(p.captionsOn);
    EXPECT_FALSE(p.looping);
    EXPECT_FALSE(p.relatedSameChannel);
    // A second id does not replace the controller.
    view->setVideoId(u"AAAAAAAAAAA"_s);
    EXPECT_EQ(view->controller(), controller.data());

    // An ordinary state change must not count as a failure; the events are processed first so that
    // a queued reaction would show.
    controller->update({.playerState = youtube::PlayerState::playing});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->failed());
    controller->update({.error = youtube::YoutubeError::notEmbeddable});
    ASSERT_TRUE(waitUntil([&] { return view->failed(); }));
    // Clearing the error on the controller does not bring the player back: the view keeps its
    // failed state.
    controller->update({.error = youtube::YoutubeError::none});
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->failed());

    view.reset();
    ASSERT_TRUE(waitUntil([&] {
        // The controller is deleted through deleteLater, and those events are delivered by hand
        // here, or the pointer might never turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller.isNull();
    }));
}

TEST(TrailerOpening, OnceTheWebViewFailedTrailersGoToTheBrowser) {
    // The failure flag is global, so it is cleared before the test and again at its end to keep
    // other tests from seeing it.
    resetYoutubeLinksForTest();
    recordYoutubeWebViewFailure();
    QList<QUrl> opened;
    // Captured by reference, so that changing it later makes the same launcher report a failure.
    bool launches = true;
    setYoutubeLauncher([&](QUrl url) -> QCoro::Task<bool> {
        opened << url;
        co_return launches;
    });
    app::TrailerPresenter presenter;
    QStringList snacks;
    QObject::connect(&presenter, &app::TrailerPresenter::snack, [&](const QString& text) { snacks << text; });

    // Text without a video id opens nothing.
    test::await(presenter.showTrailer(u"no video here"_s));
    EXPECT_TRUE(opened.isEmpty());
    test::await(presenter.showTrailer(u"https://www.youtube.com/embed/dQw4w9WgXcQ"_s));
    ASSERT_EQ(opened.size(), 1);
    // The embed address is reduced to its id and rebuilt as a watch address.
    EXPECT_EQ(opened.first().toString(), u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s);
    EXPECT_TRUE(snacks.isEmpty());
    // From here the launcher reports that the browser did not open, which must reach the user as a
    // snack. A bare id is accepted as well as a full address.
    launches = false;
    test::await(presenter.showTrailer(u"dQw4w9WgXcQ"_s));
    EXPECT_EQ(snacks, QStringList{u"Could not open the browser."_s});
    setYoutubeLauncher(nullptr);
    resetYoutubeLinksForTest();
}
