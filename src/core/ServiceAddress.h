#pragma once

#include <QString>

namespace tarvo {

// Base address of our own web service ("https://host" without a trailing "/"). Every client
// of the service builds its addresses from here, so one build setting moves them all.
[[nodiscard]] QString serviceBaseUrl();

// Points every service client somewhere else (tests use a loopback fake); an empty text
// restores the build's address.
void setServiceBaseUrlOverride(const QString& baseUrl);

} // namespace tarvo
