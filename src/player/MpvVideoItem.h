#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>

#include <memory>
#include <mutex>

namespace tarvo::player {

class MpvCore;
class MediaKitEngine;

// Where libmpv's "new frame" callback (any thread) posts its repaint request. The item clears
// it on destruction; the renderer, which may outlive the item on the render thread, keeps it.
struct MpvUpdateSink {
    std::mutex mutex;
    QPointer<QQuickItem> item;
    void requestUpdate();
};

// Shows an engine's picture through libmpv's OpenGL render API. Needs the OpenGL scene graph
// (QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL) before the first window); the
// software scene graph shows nothing.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    Q_PROPERTY(QObject* engine READ engine WRITE setEngine NOTIFY engineChanged)
    // "contain" (whole picture, bars), "cover" (fills, crops) or "fill" (stretches).
    Q_PROPERTY(QString fit READ fit WRITE setFit NOTIFY fitChanged)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    [[nodiscard]] Renderer* createRenderer() const override;

    [[nodiscard]] QObject* engine() const;
    void setEngine(QObject* engine);
    [[nodiscard]] QString fit() const { return m_fit; }
    void setFit(const QString& fit);

    // Read by the renderer during synchronisation (the main thread is blocked then).
    [[nodiscard]] std::shared_ptr<MpvCore> core() const { return m_core; }
    [[nodiscard]] std::shared_ptr<MpvUpdateSink> updateSink() const { return m_sink; }

Q_SIGNALS:
    void engineChanged();
    void fitChanged();

private:
    void applyFit();

    QPointer<MediaKitEngine> m_engine;
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<MpvUpdateSink> m_sink;
    QString m_fit{QStringLiteral("contain")};
};

} // namespace tarvo::player
