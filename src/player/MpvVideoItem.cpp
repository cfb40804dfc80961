/*
 * Draws libmpv's picture into a framebuffer object that the Qt Quick scene graph shows. The item
 * holds the core and the fit; its renderer copies the core and the update sink in synchronize(),
 * then creates the render context in render(), where an OpenGL context is current. New frames
 * travel the other way: libmpv calls onMpvUpdate, the sink queues an update() on the item, and the
 * scene graph runs the renderer again. Item and renderer share the core, so it stays alive until
 * the render context has been freed.
 */
#include "player/MpvVideoItem.h"

#include "player/MediaKitEngine.h"
#include "player/MpvCore.h"

#include "core/utils/Log.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

namespace tarvo::player {

void MpvUpdateSink::requestUpdate() {
    std::lock_guard lock(mutex);
    // Queued, because libmpv may call from a thread of its own while update() belongs to the
    // item's thread. The lock keeps the item from being destroyed between the test and the post.
    if (item) QMetaObject::invokeMethod(item.data(), &QQuickItem::update, Qt::QueuedConnection);
}

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // Finds a function only while a context is current, so the render context must be created
    // inside render().
    return ctx ? reinterpret_cast<void*>(ctx->getProcAddress(QByteArray(name))) : nullptr;
}

void onMpvUpdate(void* sink) { static_cast<MpvUpdateSink*>(sink)->requestUpdate(); }

// Lives on the render thread; creates and frees the render context there, and keeps the libmpv
// core alive until the context is gone.
class MpvRenderer final : public QQuickFramebufferObject::Renderer {
public:
    ~MpvRenderer() override { release(); }

    void synchronize(QQuickFramebufferObject* item) override {
        auto* video = static_cast<MpvVideoItem*>(item);
        m_sink = video->updateSink();
        if (video->core() != m_core) {
            // The old context is freed while its own core is still held; an unchanged core keeps
            // its context.
            release();
            m_core = video->core();
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override {
        if (!m_core || !QOpenGLContext::currentContext()) return;
        const MpvApi& api = m_core->api();
        if (!m_ctx) {
            mpv_opengl_init_params gl{&procAddress, nullptr};
            int advanced = 0;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            if (const int rc = api.render_context_create(&m_ctx, m_core->handle(), params); rc < 0) {
                log::line(u"MK", {{u"event", QStringLiteral("render-context-failed")},
                                  {u"error", QString::fromUtf8(api.error_string(rc))}});
                m_ctx = nullptr;
                // Dropping the core makes the next synchronize() see a difference and take it
                // again, so creation is retried then.
                m_core.reset();
                return;
            }
            // libmpv gets a bare pointer to the sink; m_sink keeps it alive until release() has
            // freed the context.
            api.render_context_set_update_callback(m_ctx, &onMpvUpdate, m_sink.get());
            m_core->setRenderReady(true);
        }
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        // No flip here goes with setMirrorVertically(false) in the item; changing just one of them
        // turns the picture upside down.
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        api.render_context_render(m_ctx, params);
        // libmpv leaves its own GL state behind; the scene graph expects its own.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    void release() {
        // The context must be freed before the core reference goes, since this may be the last
        // one.
        if (m_ctx && m_core) {
            m_core->setRenderReady(false);
            m_core->api().render_context_free(m_ctx);
        }
        m_ctx = nullptr;
        m_core.reset();
    }

    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<MpvUpdateSink> m_sink;
    mpv_render_context* m_ctx{nullptr};
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_sink(std::make_shared<MpvUpdateSink>()) {
    m_sink->item = this;
    setMirrorVertically(false);
}

MpvVideoItem::~MpvVideoItem() {
    // Waits for a requestUpdate() in progress; later ones find no item and do nothing.
    std::lock_guard lock(m_sink->mutex);
    m_sink->item = nullptr;
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const { return new MpvRenderer(); }

QObject* MpvVideoItem::engine() const { return m_engine.data(); }

void MpvVideoItem::setEngine(QObject* engine) {
    // An object of another type becomes null here, which detaches the picture like a null engine.
    auto* e = qobject_cast<MediaKitEngine*>(engine);
    if (e == m_engine) return;
    m_engine = e;
    m_core = e ? e->attachVideoOutput() : nullptr;
    applyFit();
    Q_EMIT engineChanged();
    // Brings on the synchronize() in which the renderer picks up the new core.
    update();
}

void MpvVideoItem::setFit(const QString& fit) {
    if (fit == m_fit) return;
    m_fit = fit;
    applyFit();
    Q_EMIT fitChanged();
}

void MpvVideoItem::applyFit() {
    // Without a core the fit just stays in m_fit, and setEngine() applies it later.
    if (!m_core || !m_engine || m_engine->isDisposed()) return;
    const MpvApi& api = m_core->api();
    const bool fill = m_fit == QLatin1String("fill");
    const bool cover = m_fit == QLatin1String("cover");
    // "contain" gives keepaspect yes and panscan 0.0, "cover" yes and 1.0, "fill" no and 0.0. An
    // unknown value acts as "contain".
    api.set_property_string(m_core->handle(), "keepaspect", fill ? "no" : "yes");
    api.set_property_string(m_core->handle(), "panscan", cover ? "1.0" : "0.0");
    api.set_property_string(m_core->handle(), "background", "#000000");
    // Text subtitles: white on a translucent black box, low on the picture.
    const std::pair<const char*, const char*> subtitleLook[] = {
        {"sub-color", "#FFFFFFFF"}, {"sub-back-color", "#AA000000"}, {"sub-border-size", "0"},
        {"sub-shadow-offset", "0"}, {"sub-font-size", "32"},         {"sub-margin-x", "16"},
        {"sub-margin-y", "24"},     {"sub-align-x", "center"},
    };
    for (const auto& [name, value] : subtitleLook) api.set_property_string(m_core->handle(), name, value);
}

} // namespace tarvo::player
