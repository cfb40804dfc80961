#pragma once

// The player screen the app root opens, over fake engines: journeys that play something see what
// each engine was asked (`logs`, kept after the player closes) without decoding anything. An
// engine in `engines` lives only while its player is open.

#include "app/startup/PlayerScreenPresenter.h"
#include "features/player/FakePlayer.h"
#include "state/cells/Cell.h"
#include "state/playback/OpenPlayer.h"

#include <deque>
#include <memory>
#include <vector>

namespace tarvo::test {

struct FakeEnginePlayers {
    void install(state::Container& cells) {
        presenter = std::make_unique<app::PlayerScreenPresenter>(
            cells, [this](const player::MediaKitFlags&) -> std::unique_ptr<player::PlayerEngine> {
                auto engine = std::make_unique<FakeEngine>(logs.emplace_back());
                engines.push_back(engine.get());
                return engine;
            });
        cells.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(presenter.get()));
    }

    std::deque<EngineLog> logs;
    std::vector<FakeEngine*> engines;
    std::unique_ptr<app::PlayerScreenPresenter> presenter;
};

} // namespace tarvo::test
