#pragma once

// How the full-screen player shows the EPG grid as a page of its own: it asks `show` with the
// channel group and the channel to start on and gets back the play request of the channel the
// user chose in the grid, or none when the page was closed without a choice. The guide feature
// provides the app's page; until it is wired the default shows nothing and completes at once.

#include "data/playback/Playable.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarvo::state {

struct GuideGridRequest {
    std::optional<QString> categoryId; // none: every channel
    QString startChannelId;            // the content id of the channel the cursor starts on
    bool autofocus{true};
};

class GuideGridSeam {
public:
    virtual ~GuideGridSeam() = default;
    // Pushes the guide page (title bar "Guide" with the clock, the grid as its body) and completes
    // when it closes; the result is the request the grid built for the chosen channel.
    virtual QCoro::Task<std::optional<playback::Playable>> show(GuideGridRequest request) {
        (void)request;
        co_return std::nullopt;
    }
};

inline GuideGridSeam* noGuideGrid() {
    static GuideGridSeam none;
    return &none;
}

extern const Provider<GuideGridSeam*> guideGridSeamProvider;

} // namespace tarvo::state
