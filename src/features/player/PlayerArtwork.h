#pragma once

// One picture of the player's overlays, fetched through the app's image loader at a reduced
// width, drawn covering its box with rounded corners and, for backdrops, blurred. The blur is
// worked out once per picture and size on the main thread (a 640 px picture takes a few ms),
// so it needs no shader and draws the same on every scene graph backend.

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::player {

// A Gaussian blur of standard deviation `sigma` px, made of three box blurs.
[[nodiscard]] QImage gaussianBlurred(const QImage& image, qreal sigma);

class PlayerArtwork : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY urlChanged)
    // The blur's standard deviation in px as drawn (0: sharp).
    Q_PROPERTY(qreal blurSigma READ blurSigma WRITE setBlurSigma NOTIFY lookChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY lookChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)

public:
    explicit PlayerArtwork(QQuickItem* parent = nullptr);

    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString& url);
    [[nodiscard]] int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    [[nodiscard]] qreal blurSigma() const { return m_blurSigma; }
    void setBlurSigma(qreal sigma);
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] bool ready() const { return !m_image.isNull(); }
    [[nodiscard]] bool failed() const { return m_failed; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void urlChanged();
    void lookChanged();
    void statusChanged();

private:
    void load();

    QString m_url;
    int m_decodeWidth{640};
    qreal m_blurSigma{0};
    qreal m_cornerRadius{0};
    bool m_failed{false};
    int m_loadGeneration{0};
    QImage m_image;
    QImage m_blurred; // m_image blurred for m_blurredFor
    QSizeF m_blurredFor;
};

} // namespace tarvo::features::player
