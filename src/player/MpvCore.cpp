#include "player/MpvCore.h"

#include <QMetaObject>

#include <clocale>

namespace tarvo::player {

std::shared_ptr<MpvCore> MpvCore::create(const Options& options, QString* error) {
    const MpvLibrary& lib = MpvLibrary::instance();
    if (!lib.loaded()) {
        if (error) *error = lib.error();
        return nullptr;
    }
    // libmpv parses numbers with the C library and refuses to start under another LC_NUMERIC;
    // Qt sets the user's locale when the application starts.
    std::setlocale(LC_NUMERIC, "C");
    const MpvApi& api = lib.api();
    mpv_handle* h = api.create();
    if (!h) {
        if (error) *error = QStringLiteral("mpv_create failed");
        return nullptr;
    }
    std::shared_ptr<MpvCore> core(new MpvCore());
    core->m_api = &api;
    core->m_handle = h;
    for (const auto& [name, value] : options) api.set_option_string(h, name.constData(), value.constData());
    if (const int rc = api.initialize(h); rc < 0) {
        if (error) *error = QString::fromUtf8(api.error_string(rc));
        return nullptr;
    }
    api.set_wakeup_callback(h, &MpvCore::onWakeup, core.get());
    return core;
}

MpvCore::~MpvCore() {
    if (!m_handle) return;
    m_api->set_wakeup_callback(m_handle, nullptr, nullptr);
    m_api->terminate_destroy(m_handle);
}

void MpvCore::setEventTarget(QObject* target, const char* eventMethod, const char* renderReadyMethod) {
    {
        std::lock_guard lock(m_targetMutex);
        m_target = target;
        m_eventMethod = eventMethod;
        m_renderReadyMethod = renderReadyMethod;
    }
    // libmpv calls the wakeup only when its queue goes from drained to not drained; one that
    // came before the target was set would otherwise leave the queue unread for good.
    post(false);
}

void MpvCore::clearEventTarget() {
    std::lock_guard lock(m_targetMutex);
    m_target = nullptr;
}

void MpvCore::setRenderReady(bool ready) {
    m_renderReady.store(ready);
    if (ready) post(true);
}

void MpvCore::onWakeup(void* self) { static_cast<MpvCore*>(self)->post(false); }

void MpvCore::post(bool renderReady) {
    std::lock_guard lock(m_targetMutex);
    const char* m = renderReady ? m_renderReadyMethod : m_eventMethod;
    if (m_target && m) QMetaObject::invokeMethod(m_target.data(), m, Qt::QueuedConnection);
}

} // namespace tarvo::player
