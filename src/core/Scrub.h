#pragma once

#include <QString>

namespace tarvo {

// Removes provider logins and other secrets from text before it is printed, logged or
// written to the crash log. IPTV addresses carry the user's login in their paths and
// query strings, so paths of foreign addresses go entirely; addresses on our own
// service keep their path (it is useful for diagnosis) but lose their secret values.
[[nodiscard]] QString scrubSecrets(const QString& text);

// Same, with the domain that counts as our own service given explicitly (tests).
[[nodiscard]] QString scrubSecrets(const QString& text, const QString& serviceDomain);

// The domain of our own web service, taken from the build's service base address
// (its last two host labels, so "api.example.com" gives "example.com").
[[nodiscard]] QString serviceDomain();

} // namespace tarvo
