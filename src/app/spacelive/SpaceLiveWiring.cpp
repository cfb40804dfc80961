/*
 * Replaces the space hub's live panel provider with a factory that builds a new SpaceLiveState
 * under the parent it is given and pairs it with the panel's QML.
 */
#include "app/spacelive/SpaceLiveWiring.h"

#include "app/spacelive/SpaceLiveState.h"
#include "features/space/SpaceLiveSeam.h"
#include "state/cells/Cell.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQuickWindow>

namespace tarvo::app {

void installSpaceLivePanel(state::Container& container, LiveVideoFactory makeVideo) {
    if (!makeVideo)
        makeVideo = [](const QString& id) -> std::unique_ptr<LiveVideo> {
            return std::make_unique<ControllerLiveVideo>(id);
        };
    container.overrideValue(features::space::spaceLivePanelProvider,
                            features::space::MakeSpaceLivePanel([makeVideo](QObject* parent) {
                                // The factory runs after this function has returned, so it holds
                                // makeVideo by value.
                                auto* live = new SpaceLiveState(makeVideo, &features::space::fetchLiveViews, parent);
                                // With no root navigator the panel is still built, only without a
                                // window to follow.
                                if (ui::RootNavigator* navigator = ui::RootNavigator::root())
                                    live->watchWindow(navigator->window());
                                return features::space::SpaceLivePanel{live, spaceLivePanelQml()};
                            }));
}

} // namespace tarvo::app
