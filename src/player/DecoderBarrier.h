#pragma once

#include <QCoroTask>

#include <optional>

namespace tarvo::player {

// Spaces out the release of one decoder and the start of the next on small devices, whose
// hardware decoders fail when a new session starts before the old one is fully gone.

// The device's memory figure in MB, when measured (the desktop never measures it). Small
// devices also get smaller libmpv buffers.
void setPlayerDeviceMemoryMb(std::optional<int> mb);
[[nodiscard]] std::optional<int> playerDeviceMemoryMb();

// Completes when a new decoder may start.
QCoro::Task<> awaitDecoderRelease();
// Records that a decoder was released just now.
void markDecoderDisposed();

// Milliseconds awaitDecoderRelease() would wait now (0: none).
[[nodiscard]] qint64 decoderReleaseWaitMs();

} // namespace tarvo::player
