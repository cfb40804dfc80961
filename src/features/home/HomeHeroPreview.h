#pragma once

// The home hero's inline preview: one hero-mode live player for the channel of the slide in the
// preview slot, made once the channel's address is known and kept only while the preview is not
// suspended and Home is shown. HomeHero tells it which channel the slot shows.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"
#include "widgets/video/LivePreviewPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace tarvo::features::home {

class HomeHeroPreview : public QObject {
    Q_OBJECT
public:
    HomeHeroPreview(state::Container* container, QObject* parent);
    ~HomeHeroPreview() override;

    // The player while it runs, else null.
    [[nodiscard]] ui::LivePreviewPlayer* player() const { return m_player.get(); }

    // The preview slot shows `channel` of slide `slot`, or nothing: makes, restarts or removes the
    // player to match, together with the suspension and whether Home is shown.
    void show(const std::optional<QString>& slot, const LiveChannel& channel);
    void showNothing();
    // Sound on or off, kept in the hero's muted cell.
    void toggleMute();

Q_SIGNALS:
    void playerChanged();

private:
    void apply();
    void drop();
    QCoro::Task<> resolve(LiveChannel channel, QString key);

    QPointer<state::Container> m_container;
    // The channel shown ("slot:playlist:stream") and its resolved address, kept while the slot
    // shows that channel.
    QString m_key;
    std::optional<LiveChannel> m_channel;
    std::optional<QString> m_url;
    std::unique_ptr<ui::LivePreviewPlayer> m_player;
};

} // namespace tarvo::features::home
