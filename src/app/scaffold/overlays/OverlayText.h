#pragma once

#include <QString>
#include <QtGlobal>

namespace tarvo::app {

// The text of a key in the interface language.
[[nodiscard]] QString overlayTr(const char* key);
// `text` with the first `marker` replaced by `value` (later ones are left as they are).
[[nodiscard]] QString fillFirst(QString text, const QString& marker, const QString& value);
// Elapsed time of a recording: "07:05" below one hour, "1:02:09" from one hour on; a negative
// span (a start a moment in the future) counts as zero.
[[nodiscard]] QString recordingElapsed(qint64 elapsedMs);

} // namespace tarvo::app
