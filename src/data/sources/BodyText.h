#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarvo {

// An answer's body as UTF-8 bytes. A charset named in the content type is used when it is known;
// without one, a byte-order mark says UTF-8, UTF-16 LE or UTF-16 BE; otherwise the body is read
// as UTF-8 when it is valid UTF-8 and as Latin-1 when it is not (panels and list hosts rarely
// name a charset, and both are common). Valid UTF-8 comes back without a copy.
[[nodiscard]] QByteArray bodyAsUtf8(const QByteArray& body, QByteArrayView contentType);
// The same rules on a body the caller gives up: UTF-8 stays in its buffer, and Latin-1 is widened
// to UTF-8 inside it, so a big answer is never held twice; other charsets are converted.
[[nodiscard]] QByteArray bodyAsUtf8(QByteArray&& body, QByteArrayView contentType);

} // namespace tarvo
