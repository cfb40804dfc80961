#include "ChannelLogoTileState.h"

#include "LogoProbe.h"
#include "widgets/artwork/ArtworkImageProvider.h"
#include "widgets/artwork/ArtworkLoader.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>

namespace tarvo::ui {

namespace {
constexpr int kOwnLogoWidth = 420;

// One entry per distinct logo address, kept for the life of the process.
QHash<QString, bool>& blankVerdicts() {
    static QHash<QString, bool> v;
    return v;
}
QHash<QString, std::optional<QRectF>>& crops() {
    static QHash<QString, std::optional<QRectF>> c;
    return c;
}
} // namespace

ChannelLogoTileState::ChannelLogoTileState(QObject* parent) : QObject(parent) {
    // The first probe waits until QML has set every property of the new tile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_completed = true;
            probe();
        },
        Qt::QueuedConnection);
}

ChannelLogoTileState::~ChannelLogoTileState() { releaseCrop(); }

void ChannelLogoTileState::clearMemory() {
    blankVerdicts().clear();
    crops().clear();
}

void ChannelLogoTileState::setLogoUrl(const QString& url) {
    if (url == m_logoUrl) return;
    m_logoUrl = url;
    Q_EMIT logoUrlChanged();
    if (m_completed) probe();
    Q_EMIT changed();
}

void ChannelLogoTileState::setCanonicalUrl(const QString& url) {
    if (url == m_canonicalUrl) return;
    m_canonicalUrl = url;
    m_canonicalFailed = false;
    Q_EMIT changed();
}

bool ChannelLogoTileState::hasUrl() const { return logoUrlLooksReal(m_logoUrl); }

QString ChannelLogoTileState::mode() const {
    if (!m_canonicalUrl.trimmed().isEmpty() && !m_canonicalFailed) return QStringLiteral("canonical");
    if (hasUrl() && !m_rejected && !m_ownFailed) {
        if (!m_cropImage.isNull() && m_cropRect) return QStringLiteral("cropped");
        return QStringLiteral("network");
    }
    return QStringLiteral("fallback");
}

QString ChannelLogoTileState::imageSource(const QString& url, int width) const {
    auto* engine = qmlEngine(this);
    if (engine && engine->imageProvider(QString::fromLatin1(ArtworkImageProvider::kName)))
        return QStringLiteral("image://%1/%2")
            .arg(QString::fromLatin1(ArtworkImageProvider::kName), ArtworkImageProvider::cachedId(url, width, 0));
    return url;
}

QString ChannelLogoTileState::canonicalSource() const {
    return mode() == u"canonical" ? imageSource(m_canonicalUrl.trimmed(), 320) : QString();
}

QString ChannelLogoTileState::ownSource() const {
    return mode() == u"network" ? imageSource(m_logoUrl.trimmed(), kOwnLogoWidth) : QString();
}

void ChannelLogoTileState::canonicalFailed() {
    if (m_canonicalFailed) return;
    m_canonicalFailed = true;
    Q_EMIT changed();
}

void ChannelLogoTileState::ownFailed() {
    if (m_ownFailed) return;
    m_ownFailed = true;
    Q_EMIT changed();
}

void ChannelLogoTileState::releaseCrop() {
    m_cropImage = QImage();
    m_cropRect.reset();
}

void ChannelLogoTileState::probe() {
    ++m_probeGeneration;
    m_rejected = false;
    m_ownFailed = false;
    m_probing = false;
    releaseCrop();
    if (!hasUrl()) return;
    const QString key = m_logoUrl.trimmed();
    if (blankVerdicts().value(key, false)) {
        m_rejected = true;
        Q_EMIT changed();
        return;
    }
    m_probing = true;
    const int generation = m_probeGeneration;
    // At the width the logo is drawn, through the same loader and disk cache as the display: the
    // verdict and the crop are taken from (and the crop drawn from) that same picture, and a
    // huge logo costs no more than a drawn one.
    ArtworkLoader::instance().loadCached(key, kOwnLogoWidth, this, [this, key, generation](QImage picture) {
        if (generation != m_probeGeneration) return;
        m_probing = false;
        // A picture that cannot be had ends the probe silently: the view's own error shows
        // the lettering, and nothing is remembered so the next tile tries again.
        if (picture.isNull()) {
            Q_EMIT changed();
            return;
        }
        const LogoJudgement judgement = judgeLogo(picture, ArtworkLoader::sourceSize(picture));
        blankVerdicts().insert(key, judgement.rejected);
        if (judgement.rejected) {
            m_rejected = true;
            Q_EMIT changed();
            return;
        }
        std::optional<QRectF> crop;
        if (auto it = crops().constFind(key); it != crops().constEnd()) {
            crop = it.value();
        } else {
            crop = judgement.crop;
            crops().insert(key, crop);
        }
        if (crop) {
            m_cropImage = picture;
            m_cropRect = crop;
        }
        Q_EMIT changed();
    });
}

} // namespace tarvo::ui
