#include "YoutubeSetup.h"

#include "WebEngineHost.h"

#include <QByteArray>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace tarvo::youtube {

void prepareWebEngine() {
    // Videos start without a click, and the keyboard's media keys stay with the program's own
    // key handling rather than the web view's.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray& flag : {QByteArrayLiteral("--autoplay-policy=no-user-gesture-required"),
                                   QByteArrayLiteral("--disable-features=HardwareMediaKeyHandling")}) {
        if (!flags.contains(flag)) flags += (flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QtWebEngineQuick::initialize();
}

void installYoutubePlayer() { WebEngineHost::install(); }

} // namespace tarvo::youtube
