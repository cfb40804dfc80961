/*
 * Holds one process-wide slot for the active lookups, with a permanent null object behind it that
 * also carries the `replaced` signal, so a connection to it outlasts every installed set.
 */
#include "widgets/cards/PosterLookups.h"

#include <QPointer>

namespace tarvo::ui {

namespace {

NullPosterLookups& nullLookups() {
    static NullPosterLookups* lookups = new NullPosterLookups; // process lifetime
    return *lookups;
}

QPointer<PosterLookups>& installed() {
    // Clears itself when the installed object is destroyed, so instance() falls back to the null
    // object.
    static QPointer<PosterLookups> lookups;
    return lookups;
}

} // namespace

std::optional<QString> NullPosterLookups::current(const Query& query) {
    Q_UNUSED(query);
    return std::nullopt;
}

PosterLookups& PosterLookups::instance() {
    if (PosterLookups* lookups = installed().data()) return *lookups;
    return nullLookups();
}

PosterLookups& PosterLookups::installNotifier() { return nullLookups(); }

void PosterLookups::install(PosterLookups* lookups) {
    installed() = lookups;
    Q_EMIT nullLookups().replaced();
}

} // namespace tarvo::ui
