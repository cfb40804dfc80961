#pragma once

// How a settings page state follows the cells it shows: each change of a cell calls the page's
// refresh; the cell is read (so built) once here, so that its later changes are told.

#include "state/cells/Cell.h"

#include <QObject>

namespace tarvo::features::settings {

template <typename Fn, typename... Providers>
void followCells(QObject* context, state::Container& container, Fn refresh, const Providers&... providers) {
    (
        [&] {
            auto& cell = container.cell(providers);
            (void)container.read(providers);
            QObject::connect(&cell, &state::CellBase::changed, context, refresh);
        }(),
        ...);
}

// Follows a notifier cell's object: its state changes call refresh.
template <typename Fn, typename N>
void followNotifier(QObject* context, state::Container& container, const state::NotifierProvider<N>& provider,
                    Fn refresh) {
    QObject::connect(&container.read(provider), &state::Notifier::stateChanged, context, refresh);
}

} // namespace tarvo::features::settings
