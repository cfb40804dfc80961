/*
 * Reads the stored resume position of a film or episode, and thins out the positions meant for the
 * history by remembering the last one let through.
 */
#include "state/resume/ResumeState.h"

namespace tarvo {

QCoro::Task<qint64> resolveResumeStart(HistoryRepository& history, ResumeRequest request) {
    if (!request.tracksHistory()) co_return 0;
    const QString type = request.kind == ResumeRequest::Kind::Episode ? QStringLiteral("episode")
                                                                      : QStringLiteral("movie");
    auto read = history.progressFor(request.contentId, type, request.playlistId);
    const auto row = co_await std::move(read);
    if (row && !row->completed && row->positionSeconds > 0) co_return row->positionSeconds;
    co_return 0;
}

bool HistoryThrottle::shouldSave(qint64 position, bool force) {
    if (position < 0) return false;
    bool save = false;
    // With 100 last saved, 105 waits while 110 and 90 pass; forced, 105 passes too, but 100 does
    // not.
    if (force) save = position != m_lastSaved;
    else save = m_lastSaved < 0 || position < m_lastSaved || position - m_lastSaved >= kMinStepSeconds;
    if (save) m_lastSaved = position;
    return save;
}

} // namespace tarvo
