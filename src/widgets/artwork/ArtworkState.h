#pragma once

#include "core/utils/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// What one artwork shows, and its retry ladder. The image element shows `source` (empty:
// the placeholder) and calls `loadFailed()` whenever its load fails; repeated calls for one
// failure schedule one retry. After the last loader try `source` switches to the fallback
// decoder, which alone marks addresses dead.
class ArtworkState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(bool keepFullWidth READ keepFullWidth WRITE setKeepFullWidth NOTIFY sourceChanged)
    Q_PROPERTY(bool adult READ adult WRITE setAdult NOTIFY sourceChanged)
    Q_PROPERTY(
        bool fullscreenPlayerActive READ fullscreenPlayerActive WRITE setFullscreenPlayerActive NOTIFY sourceChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(int attempt READ attempt NOTIFY sourceChanged)
public:
    explicit ArtworkState(QObject* parent = nullptr);
    ~ArtworkState() override;

    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString& url);
    [[nodiscard]] int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    [[nodiscard]] bool keepFullWidth() const { return m_keepFullWidth; }
    void setKeepFullWidth(bool keep);
    [[nodiscard]] bool adult() const { return m_adult; }
    void setAdult(bool adult);
    [[nodiscard]] bool fullscreenPlayerActive() const { return m_fullscreen; }
    void setFullscreenPlayerActive(bool active);

    [[nodiscard]] QString source() const { return m_source; }
    [[nodiscard]] int attempt() const { return m_attempt; }
    [[nodiscard]] int effectiveWidth() const;

    Q_INVOKABLE void loadFailed();
    // Re-evaluates after something outside changed (a dead address set cleared).
    Q_INVOKABLE void rebuild();

    // Device facts read by every artwork; tests set them.
    static void setDeviceFacts(int ramMb, bool holdsFewerImages, int maxAttempts);
    static void resetDeviceFacts();

Q_SIGNALS:
    void urlChanged();
    void decodeWidthChanged();
    void sourceChanged();

private:
    void cancelRetry();

    QString m_url;
    int m_decodeWidth{360};
    bool m_keepFullWidth{false};
    bool m_adult{false};
    bool m_fullscreen{false};
    int m_attempt{0};
    QString m_source;
    Clock::TimerId m_retry{0};
    int m_retryFor{-1};
};

} // namespace tarvo::ui
