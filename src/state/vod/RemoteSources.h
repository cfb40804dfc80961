#pragma once

// The web service's feature switches ("tvmaze", …). The service's sources document sets them
// when it loads; until then, and for an id the document lacks, a source counts as on.

#include "state/cells/Cell.h"

#include <QHash>
#include <QString>

namespace tarvo::state {

struct RemoteSources {
    QHash<QString, bool> switches;

    [[nodiscard]] bool on(const QString& id) const { return switches.value(id, true); }
    bool operator==(const RemoteSources&) const = default;
};

extern const StateProvider<RemoteSources> remoteSourcesProvider;

} // namespace tarvo::state
