#include "YoutubeSetup.h"

#include "WebEngineHost.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace tarvo::youtube {

void prepareWebEngine() { QtWebEngineQuick::initialize(); }

void installYoutubePlayer() { WebEngineHost::install(); }

} // namespace tarvo::youtube
