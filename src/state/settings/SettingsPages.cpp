/*
 * Gives the playlist form, legal notice and restart providers do-nothing functions, so that code
 * reading them before the app installs its own can still call or await the result.
 */
#include "state/settings/SettingsPages.h"

namespace tarvo::state {

namespace {

// co_return makes these coroutines, so awaiting one finishes at once.
QCoro::Task<> noForm(QString, QString) { co_return; }
QCoro::Task<> noPage() { co_return; }

} // namespace

const Provider<OpenPlaylistForm> openPlaylistFormProvider{"openPlaylistFormProvider",
                                                          [](Ref&) { return OpenPlaylistForm(noForm); }};
const Provider<OpenSettingsPage> openLegalNoticeProvider{"openLegalNoticeProvider",
                                                         [](Ref&) { return OpenSettingsPage(noPage); }};
const Provider<RestartProgram> restartProgramProvider{"restartProgramProvider",
                                                      [](Ref&) { return RestartProgram([] {}); }};

} // namespace tarvo::state
