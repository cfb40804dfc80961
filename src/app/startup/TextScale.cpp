/*
 * Copies the saved scale into QmlType once and again on each stateChanged; the first copy is
 * needed because the signal reports only later changes.
 */
#include "TextScale.h"

#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"
#include "widgets/theme/QmlType.h"

namespace tarvo::app {

void bindTextScale(state::Container& container, QObject* context) {
    auto& scale = container.read(state::uiScaleProvider);
    ui::QmlType::setTextScale(scale.state());
    QObject::connect(&scale, &state::UiScaleNotifier::stateChanged, context,
                     [&scale] { ui::QmlType::setTextScale(scale.state()); });
}

} // namespace tarvo::app
