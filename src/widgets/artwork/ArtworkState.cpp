/*
 * Works out the source string an artwork element loads, and moves it along when loads fail. Every
 * setter ends in rebuild() when its change matters, which derives the source from the address, the
 * flags, the device facts and the attempt number, and signals only a real change. loadFailed()
 * raises the attempt, after a delay between loader tries and at once for the step to the fallback
 * decoder.
 */
#include "widgets/artwork/ArtworkState.h"

#include "core/DeviceFacts.h"
#include "widgets/artwork/ArtworkCache.h"
#include "widgets/artwork/ArtworkImageProvider.h"

#include <optional>

namespace tarvo::ui {

namespace {

struct Facts {
    int ramMb;
    bool fewer;
    int maxAttempts;
};

std::optional<Facts>& deviceOverride() {
    static std::optional<Facts> facts;
    return facts;
}

// Read anew on each call, so an override takes effect at the next rebuild; artworks that already
// exist are not told of it.
Facts facts() {
    if (deviceOverride()) return *deviceOverride();
    return {DeviceTier::ramMb(), DeviceTier::holdsFewerImages(), artworkMaxAttempts()};
}

} // namespace

void ArtworkState::setDeviceFacts(int ramMb, bool holdsFewerImages, int maxAttempts) {
    deviceOverride() = Facts{ramMb, holdsFewerImages, maxAttempts};
}

void ArtworkState::resetDeviceFacts() { deviceOverride().reset(); }

ArtworkState::ArtworkState(QObject* parent) : QObject(parent) {}

ArtworkState::~ArtworkState() { cancelRetry(); }

void ArtworkState::cancelRetry() {
    if (m_retry) Clock::instance().cancel(m_retry);
    m_retry = 0;
    // Attempts count from 0, so -1 matches none of them.
    m_retryFor = -1;
}

void ArtworkState::setUrl(const QString& url) {
    if (url == m_url) return;
    m_url = url;
    m_attempt = 0;
    // A timer left from the old address would find the new one at attempt 0 as well, pass its own
    // check and skip a try.
    cancelRetry();
    Q_EMIT urlChanged();
    rebuild();
}

void ArtworkState::setDecodeWidth(int width) {
    if (width == m_decodeWidth) return;
    m_decodeWidth = width;
    Q_EMIT decodeWidthChanged();
    rebuild();
}

void ArtworkState::setKeepFullWidth(bool keep) {
    if (keep == m_keepFullWidth) return;
    m_keepFullWidth = keep;
    rebuild();
}

void ArtworkState::setAdult(bool adult) {
    if (adult == m_adult) return;
    m_adult = adult;
    rebuild();
}

void ArtworkState::setFullscreenPlayerActive(bool active) {
    if (active == m_fullscreen) return;
    // Compares the outcome, not the flag: where the device keeps its images under the player, the
    // source stays untouched.
    const bool wasHidden = artworkHiddenFor(m_fullscreen, facts().ramMb);
    m_fullscreen = active;
    if (artworkHiddenFor(m_fullscreen, facts().ramMb) != wasHidden) rebuild();
}

int ArtworkState::effectiveWidth() const { return artworkDecodeWidth(m_decodeWidth, m_keepFullWidth, facts().fewer); }

void ArtworkState::rebuild() {
    QString next;
    const QString address = m_adult ? QString() : m_url;
    if (!artworkHiddenFor(m_fullscreen, facts().ramMb) && !address.isEmpty() && !isArtworkDead(address)) {
        next = QStringLiteral("image://") + QLatin1String(ArtworkImageProvider::kName) + QLatin1Char('/');
        // With maxAttempts 2, attempts 0, 1 and 2 use the loader and attempt 3 the fallback
        // decoder.
        if (m_attempt < facts().maxAttempts + 1)
            next += ArtworkImageProvider::cachedId(address, effectiveWidth(), m_attempt);
        else next += ArtworkImageProvider::softwareId(address, effectiveWidth());
    }
    if (next == m_source) return;
    m_source = next;
    Q_EMIT sourceChanged();
}

// With maxAttempts 2, failures at attempts 0 and 1 each schedule a delayed retry, the failure at 2
// switches to the fallback at once, and one at 3 is ignored.
void ArtworkState::loadFailed() {
    if (m_source.isEmpty() || m_attempt > facts().maxAttempts)
        return; // nothing loading, or the fallback decoder already had its say
    if (m_attempt == facts().maxAttempts) {
        // Last loader try failed: hand over to the fallback decoder.
        ++m_attempt;
        rebuild();
        return;
    }
    if (m_retry && m_retryFor == m_attempt) return; // this failure already has its retry
    const int scheduledFor = m_attempt;
    m_retryFor = scheduledFor;
    m_retry = Clock::instance().callLater(artworkRetryDelayMs(m_attempt), this, [this, scheduledFor] {
        m_retry = 0;
        m_retryFor = -1;
        if (m_attempt != scheduledFor) return;
        ++m_attempt;
        rebuild();
    });
}

} // namespace tarvo::ui
