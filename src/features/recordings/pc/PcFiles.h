#pragma once

// Where recordings go and what their files are called. A recording is one or more transport-
// stream parts in the recordings folder: "{stem}_{stamp}.ts", then "{stem}_{stamp}_part2.ts" and
// on. Every path is made by `pcJoinPath`, so the separator and the folder's form are decided in
// one place.

#include <QString>

#include <optional>

namespace tarvo::recordings {

// The file-name stem of a title: ASCII letters, digits, "_", "-", "." and blanks only (a run of
// white space becomes one blank), no leading dots and no run of dots, at most 120 characters,
// trimmed; "Recording" when nothing is left. Titles in other scripts lose those letters. The
// adult stamp of recordings keys titles by the same stem.
[[nodiscard]] QString recordingNamePrefix(const QString& title);

// The local start as "yyyy-MM-dd_HHmm".
[[nodiscard]] QString pcRecordingStamp(qint64 startAtMs);

// The file name of a part: index 0 is "{stem}_{stamp}.ts", index k > 0 "{stem}_{stamp}_part{k+1}.ts".
[[nodiscard]] QString pcPartName(const QString& title, qint64 startAtMs, int index);
// The part's full path in `folder`.
[[nodiscard]] QString pcPartPath(const QString& folder, const QString& title, qint64 startAtMs, int index);

// A folder in one form: "/" separators, no repeated or trailing separator, "." and ".." resolved;
// the root stays "/".
[[nodiscard]] QString pcNormaliseFolder(const QString& path);
// `name` directly in `folder`.
[[nodiscard]] QString pcJoinPath(const QString& folder, const QString& name);

// "<videos folder>/TarvoTV": the folder named by XDG_VIDEOS_DIR when it is set to an absolute
// path, else the user's videos folder as the desktop reports it (normally ~/Videos); none when
// neither gives a folder.
[[nodiscard]] std::optional<QString> pcDefaultRecordingsFolder();

// True only for a file directly in `folder`: not the folder itself, not "." or "..", nothing in
// a subfolder, and not a look-alike folder that merely begins with the same letters. Paths are
// compared as given (case matters on these file systems).
[[nodiscard]] bool pcIsInsideFolder(const QString& folder, const QString& path);

// Whether an address is an HLS playlist: its path, before any "?" or "#", ends in ".m3u8" in
// any case.
[[nodiscard]] bool pcIsHls(const QString& url);

} // namespace tarvo::recordings
