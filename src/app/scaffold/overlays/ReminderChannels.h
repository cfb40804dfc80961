#pragma once

// The guide's side of a due reminder, over what this program has: the channel comes from the
// search index of the active playlist, else from the playlist's catalogue; a channel is hidden
// with its own id or its live category; adult channels are filtered out while adult content is
// hidden for the current profile (strictly for a kid profile).

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "data/domain/AdultContent.h"

#include <QString>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class ReminderChannels final : public GuideRemindersSeam {
public:
    // How long a reminder waits for the catalogue source to be built before giving up on it.
    static constexpr qint64 kSourceWaitMs = 10'000;

    explicit ReminderChannels(state::Container& container) : m_container(container) {}

    QCoro::Task<bool> channelHidden(QString playlistId, QString channelId, QSet<QString> hiddenChannels,
                                    QSet<QString> hiddenCategories) override;
    QCoro::Task<std::optional<LiveChannel>> findChannel(QString playlistId, QString channelId) override;
    QCoro::Task<bool> adultFilteredOut(LiveChannel channel) override;
    void remindersChanged() override;

private:
    state::Container& m_container;
};

} // namespace tarvo::app
