#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::ui {

// What the large channel logo panel shows: the resolved logo, else the channel's own logo when
// its address looks real and its pixels pass the probe (cropped to its drawing when it sits on
// an empty canvas), else lettering. Verdicts and crops are remembered per address for the life
// of the process, so a logo seen before is judged without scanning again.
class ChannelLogoTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString logoUrl READ logoUrl WRITE setLogoUrl NOTIFY logoUrlChanged)
    Q_PROPERTY(QString canonicalUrl READ canonicalUrl WRITE setCanonicalUrl NOTIFY changed)
    // "canonical", "cropped", "network" or "fallback".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString canonicalSource READ canonicalSource NOTIFY changed)
    Q_PROPERTY(QString ownSource READ ownSource NOTIFY changed)
    Q_PROPERTY(bool rejected READ rejected NOTIFY changed)
    Q_PROPERTY(bool probing READ probing NOTIFY changed)
public:
    explicit ChannelLogoTileState(QObject* parent = nullptr);
    ~ChannelLogoTileState() override;

    [[nodiscard]] QString logoUrl() const { return m_logoUrl; }
    void setLogoUrl(const QString& url);
    [[nodiscard]] QString canonicalUrl() const { return m_canonicalUrl; }
    void setCanonicalUrl(const QString& url);

    [[nodiscard]] QString mode() const;
    [[nodiscard]] QString canonicalSource() const;
    [[nodiscard]] QString ownSource() const;
    [[nodiscard]] bool rejected() const { return m_rejected; }
    [[nodiscard]] bool probing() const { return m_probing; }
    [[nodiscard]] const QImage& cropImage() const { return m_cropImage; }
    [[nodiscard]] QRectF cropRect() const { return m_cropRect.value_or(QRectF()); }

    // The resolved logo failed to load: show what the own logo would show instead.
    Q_INVOKABLE void canonicalFailed();
    // The own logo failed to load in the view: lettering from now on.
    Q_INVOKABLE void ownFailed();

    // Forgets every remembered verdict and crop (tests).
    static void clearMemory();

Q_SIGNALS:
    void logoUrlChanged();
    void changed();

private:
    void probe();
    void releaseCrop();
    [[nodiscard]] bool hasUrl() const;
    [[nodiscard]] QString imageSource(const QString& url, int width) const;

    QString m_logoUrl;
    QString m_canonicalUrl;
    bool m_canonicalFailed{false};
    bool m_ownFailed{false};
    bool m_rejected{false};
    bool m_probing{false};
    bool m_completed{false};
    int m_probeGeneration{0};
    QImage m_cropImage;
    std::optional<QRectF> m_cropRect;
};

} // namespace tarvo::ui
