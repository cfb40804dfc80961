#pragma once

// The live views from orbit play in the embedded YouTube player, which only the app links: the
// app hands the space hub its live panel through this cell. Until it does, the hub leaves the
// entry out.

#include "state/cells/Cell.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace tarvo::features::space {

// One visit of the live entry: its state, owned by the parent it was made with, and the panel's
// QML file, which the stage loads with the state as its "live" property.
struct SpaceLivePanel {
    QObject* state{nullptr};
    QUrl qml;
};
// Makes the panel's state afresh for each visit (its player goes with it).
using MakeSpaceLivePanel = std::function<SpaceLivePanel(QObject* parent)>;
// Empty (no live panel) until the app fills it.
extern const state::Provider<MakeSpaceLivePanel> spaceLivePanelProvider;

} // namespace tarvo::features::space
