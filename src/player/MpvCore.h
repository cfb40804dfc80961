#pragma once

#include "player/MpvLibrary.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace tarvo::player {

// Owns one mpv_handle. Shared between the engine and the video view's renderer: the render
// context must be freed before the core is destroyed, and the renderer frees it on the render
// thread, possibly after the engine is gone.
class MpvCore {
public:
    using Options = QList<std::pair<QByteArray, QByteArray>>;

    // Creates and initialises a core with `options` set before initialisation.
    // Gives nullptr (with `error` filled) when libmpv is missing or refuses.
    static std::shared_ptr<MpvCore> create(const Options& options, QString* error);
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;

    [[nodiscard]] mpv_handle* handle() const { return m_handle; }
    [[nodiscard]] const MpvApi& api() const { return *m_api; }

    // libmpv's wakeup callback runs on one of its threads; it only posts a queued call of
    // `method` (a slot without arguments) to `target`. Cleared before the engine goes away.
    void setEventTarget(QObject* target, const char* eventMethod, const char* renderReadyMethod);
    void clearEventTarget();

    // Render context bookkeeping, written by the renderer on the render thread.
    void setRenderReady(bool ready);
    [[nodiscard]] bool renderReady() const { return m_renderReady.load(); }

private:
    MpvCore() = default;
    static void onWakeup(void* self);
    void post(bool renderReady);

    const MpvApi* m_api{nullptr};
    mpv_handle* m_handle{nullptr};
    std::mutex m_targetMutex;
    QPointer<QObject> m_target;
    const char* m_eventMethod{nullptr};
    const char* m_renderReadyMethod{nullptr};
    std::atomic<bool> m_renderReady{false};
};

} // namespace tarvo::player
