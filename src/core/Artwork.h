#pragma once

// Judging provider content before it reaches the screen: channel logos that are blank,
// flat or shattered, and titles whose video is too high-resolution for low-memory devices.

#include "core/DeviceFacts.h"

#include <QByteArrayView>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace tarvo {

// RGBA buffers: 4 bytes a pixel, rows top to bottom, each exactly width × 4 bytes.
// A pixel is visible when its alpha is over 24.

// Almost fully transparent, or opaque in (nearly) one brightness.
[[nodiscard]] bool rgbaLooksBlank(QByteArrayView rgba);
// Where the drawn part of a logo lies (with a small margin), or nothing worth cropping.
// The rectangle is in pixels of the buffer (QRect: x, y, width, height).
[[nodiscard]] std::optional<QRect> logoContentRect(QByteArrayView rgba, int width, int height);
// Ink broken into more than 40 specks with no dominant shape (bad scaling).
[[nodiscard]] bool logoLooksShattered(QByteArrayView rgba, int width, int height);

// Superscript digits and modifier capitals (ᵁᴴᴰ, ⁴ᴷ) read as plain ones.
[[nodiscard]] QString foldSuperscript(const QString& title);
[[nodiscard]] bool looksHighRes(const QString& title);
[[nodiscard]] bool looksDefinitelyNotHighRes(const QString& title);

// On a low-memory device, the items whose title does not look high-resolution; otherwise all.
template <class T, class TitleOf>
[[nodiscard]] QList<T> hideHighResVod(const QList<T>& items, TitleOf&& titleOf,
                                      bool lowRamDevice = DeviceTier::isLowRam()) {
    if (!lowRamDevice) return items;
    QList<T> kept;
    kept.reserve(items.size());
    for (const T& item : items) {
        if (!looksHighRes(titleOf(item))) kept.append(item);
    }
    return kept;
}

// Whether a low-memory device will refuse the title: high-resolution markers win over
// low-resolution ones; `unmarked` answers for titles with neither.
[[nodiscard]] bool willRefuseToPlay(const QString& title, bool unmarked, bool lowRamDevice = DeviceTier::isLowRam());

} // namespace tarvo
