#pragma once

namespace tarvo::youtube {

// Must run before the QGuiApplication exists: Qt WebEngine shares the OpenGL context it needs.
void prepareWebEngine();
// Makes the WebEngine host the embedded player's host and its probe the YouTube links' probe.
void installYoutubePlayer();

} // namespace tarvo::youtube
