/*
 * Binds the role names the lists read to row fields; the id has no role and is reached through
 * key().
 */
#include "features/audio/AudioRows.h"

namespace tarvo::features::audio {

std::vector<state::RowRole<AudioChipRow>> AudioChipRow::roles() {
    return {{"label", &AudioChipRow::label}, {"selected", &AudioChipRow::selected}};
}

std::vector<state::RowRole<AudioItemRow>> AudioItemRow::roles() {
    return {{"title", &AudioItemRow::title},
            {"line", &AudioItemRow::line},
            {"image", &AudioItemRow::image},
            {"number", &AudioItemRow::number}};
}

} // namespace tarvo::features::audio
