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

// While one of these lives, every connection the program makes through Qt's network classes to a
// host that is not this machine fails at once (it is sent to a proxy that is not there) and its host
// is logged: the demo, and every test process, reach nothing outside. When the last one goes, Qt's
// own choice of proxy is back. Made and ended on the main thread.
class LoopbackOnly {
public:
    LoopbackOnly();
    ~LoopbackOnly();
    LoopbackOnly(const LoopbackOnly&) = delete;
    LoopbackOnly& operator=(const LoopbackOnly&) = delete;
};

} // namespace tarvo
