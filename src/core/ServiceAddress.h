#pragma once

#include <QString>

namespace tarvo {

// Names the service's base address at run time (a local stand-in of the service, a staging
// host); the build's address applies when it is unset or refused.
inline constexpr const char* kServiceUrlVariable = "TARVO_SERVICE_URL";

// Base address of our own web service ("https://host" without a trailing "/"). Every client
// of the service builds its addresses from here: a test's override first, then
// TARVO_SERVICE_URL, then the session's (demo mode), then the build setting.
[[nodiscard]] QString serviceBaseUrl();

// The base address a text names, without its trailing "/"; empty when it is not an https
// address, or an http one to this machine (the device key goes with every request), or it
// carries a login, query or fragment.
[[nodiscard]] QString serviceBaseUrlFrom(const QString& text);

// Points every service client somewhere else (tests use a loopback fake); an empty text
// restores the environment's or the build's address.
void setServiceBaseUrlOverride(const QString& baseUrl);

// What this session uses in place of the build's address (demo mode: the program's own loopback
// server, so a demo asks nothing of any outside host); a test's override and TARVO_SERVICE_URL
// still come first. An empty text restores the build's address.
void setSessionServiceBaseUrl(const QString& baseUrl);

} // namespace tarvo
