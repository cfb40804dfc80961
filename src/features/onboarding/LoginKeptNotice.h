#pragma once

// Raised when a playlist's login was saved while no keyring answered: it lives in memory until
// the program closes, and the user is told so wherever the save came from.

#include "state/cells/Cell.h"

#include <QString>

namespace tarvo::ui {

struct LoginKeptNotice {
    QString playlistName;
    int serial{0}; // one more for every such save, so the same name twice is told twice
    bool operator==(const LoginKeptNotice&) const = default;
};

extern const state::StateProvider<LoginKeptNotice> loginKeptNoticeProvider;

} // namespace tarvo::ui
