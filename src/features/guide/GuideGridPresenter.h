#pragma once

// The player's full guide page: pushes the page (title bar "Guide" with the clock, the EPG grid
// as its body, focused) on the root navigator and completes when it closes, with the play
// request of the channel chosen in the grid, or none. The app installs it over
// `state::guideGridSeamProvider`.

#include "EpgGridState.h"

#include "state/guide/GuideGridSeam.h"

#include <QObject>
#include <QQuickItem>

namespace tarvo::features::guide {

class GuideGridPresenter : public QObject, public state::GuideGridSeam {
    Q_OBJECT

public:
    explicit GuideGridPresenter(state::Container& container, QObject* parent = nullptr);

    QCoro::Task<std::optional<playback::Playable>> show(state::GuideGridRequest request) override;

Q_SIGNALS:
    // The page is up (tests and screenshots reach the grid through this).
    void shown(tarvo::features::guide::EpgGridState* grid, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::guide
