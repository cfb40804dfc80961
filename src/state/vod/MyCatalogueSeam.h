#pragma once

// The page that tells the user how much the catalogue holds (live channels, films and series, in
// total and per category). The settings pages open it; the films feature installs the real page,
// and until then the default opens nothing.

#include "state/cells/Cell.h"

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// Pushes the page and completes when it closes.
using OpenMyCatalogue = std::function<QCoro::Task<>()>;

extern const Provider<OpenMyCatalogue> openMyCatalogueProvider;

} // namespace tarvo::state
