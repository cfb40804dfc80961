#pragma once

// Where films and episodes resume, and which playback positions the player writes to the history.

#include "data/repositories/HistoryRepository.h"

#include <QHashFunctions>
#include <QString>

#include <QCoroTask>

namespace tarvo {

// The key of one film's history row (content type always "movie").
struct ResumeKey {
    QString contentId;
    QString playlistId;

    [[nodiscard]] static QString contentType() { return QStringLiteral("movie"); }
    bool operator==(const ResumeKey& o) const { return contentId == o.contentId && playlistId == o.playlistId; }
    auto operator<=>(const ResumeKey& o) const {
        if (auto c = contentId.compare(o.contentId); c != 0) return c <=> 0;
        return playlistId.compare(o.playlistId) <=> 0;
    }
};

inline size_t qHash(const ResumeKey& k, size_t seed = 0) {
    return qHashMulti(seed, ResumeKey::contentType(), k.contentId, k.playlistId);
}

// What the resume rule needs of a play request.
struct ResumeRequest {
    enum class Kind : std::uint8_t { Live, Vod, Episode };
    Kind kind{Kind::Vod};
    QString contentId;
    QString playlistId;

    // Only requests that write history resume.
    [[nodiscard]] bool tracksHistory() const {
        return kind != Kind::Live && !contentId.isEmpty() && !playlistId.isEmpty();
    }
};

// The start position in seconds: the stored position of an unfinished row, else 0.
QCoro::Task<qint64> resolveResumeStart(HistoryRepository& history, ResumeRequest request);

// Per player screen: lets a position through when it moved at least 10 s forwards, went
// backwards, or is forced and differs from the last saved one.
class HistoryThrottle {
public:
    static constexpr qint64 kMinStepSeconds = 10;

    [[nodiscard]] bool shouldSave(qint64 positionSeconds, bool force = false);
    void reset() { m_lastSaved = -1; }
    [[nodiscard]] qint64 lastSaved() const { return m_lastSaved; }

private:
    qint64 m_lastSaved{-1};
};

} // namespace tarvo
