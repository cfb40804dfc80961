#pragma once

#include <QString>

#include <cstdint>

namespace tarvo::state {

// Who on this device uses a provider line, strongest claim first: the declaration order is the
// rank the line arbiter compares.
enum class LineUser : std::uint8_t { Recording, Playback, Preview };

// "recording", "playback", "preview": the name the line's log lines print.
[[nodiscard]] QString lineUserName(LineUser user);

} // namespace tarvo::state
