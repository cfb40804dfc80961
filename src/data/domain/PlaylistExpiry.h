#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tarvo {

// The expiry label of a provider account, shown on the main screen and in playlist settings.
struct PlaylistExpiry {
    QString label;
    std::optional<qint64> daysLeft;
    bool expired{false};
};

// The label for an account whose "exp_date" read as `expiryEpoch` (seconds; absent when missing
// or unreadable), in the given interface language, at the clock's current time.
[[nodiscard]] PlaylistExpiry expiryFromEpoch(QStringView languageCode, const std::optional<qint64>& expiryEpoch);

// None without an account. `Account` offers `expiryEpoch()` (the tolerant integer of "exp_date").
template <class Account>
[[nodiscard]] std::optional<PlaylistExpiry> playlistExpiry(QStringView languageCode, const Account* account) {
    if (!account) return std::nullopt;
    return expiryFromEpoch(languageCode, account->expiryEpoch());
}

} // namespace tarvo
