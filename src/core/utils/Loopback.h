#pragma once

// Addresses of this machine, the two questions asked of them, each answered in one place.

#include <QString>

namespace tarvo {

// Whether a host names this machine: "localhost" in any case, or any loopback IP address
// (127.0.0.0/8, ::1). Plain HTTP to the web service, and the probe that says nothing of them.
[[nodiscard]] bool isLoopbackHost(const QString& host);

// Whether a URL is one of this program's own servers (the recorder's relay, shipped files):
// host 127.0.0.1, localhost or ::1. Other loopback addresses count as another machine's, like
// any stream the player opens from a provider.
[[nodiscard]] bool isOwnServerUrl(const QString& url);

} // namespace tarvo
