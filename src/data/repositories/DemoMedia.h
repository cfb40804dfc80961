#pragma once

#include <QString>

namespace tarvo {

// The demo catalogue's clips and pictures ship inside the program (resources under
// ":/tarvo/demo/"). libmpv cannot read Qt resources and the player only opens network
// addresses, so a small HTTP server on the loopback interface hands them out: demo mode then
// plays and draws its artwork with no outside host, offline included.
//
// The server starts on the first call, on the calling (main) thread, and lives as long as the
// application object. It first tries one fixed port, so addresses kept in the watch history and
// favourites of an earlier run usually still work, and otherwise takes any free one.
//
// The address of a shipped file ("bbb.mp4"): "http://127.0.0.1:<port>/demo/<file>"; empty when
// the loopback interface cannot be listened on.
[[nodiscard]] QString demoMediaUrl(const QString& file);

// "http://127.0.0.1:<port>", the same server as the base of the web service while the demo runs:
// it answers nothing but the shipped files, so what the demo would ask of the service comes back
// empty at once rather than going to a host outside this machine. Empty when it cannot listen.
[[nodiscard]] QString demoServiceBaseUrl();

// The bytes of a shipped file; empty for a name that is not one.
[[nodiscard]] QByteArray demoMediaBytes(const QString& file);

} // namespace tarvo
