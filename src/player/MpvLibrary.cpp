/*
 * Opens the libmpv shared library at run time and fills a table of its entry points, so the
 * program can start without libmpv and report why it is absent. The file is tried by name, then
 * each entry point is looked up, then the client API version is checked; a failure at any stage
 * returns an object that carries an error text. The process-wide instance runs this once, and
 * MpvCore takes its function table from there.
 */
#include "player/MpvLibrary.h"

#include "core/utils/Log.h"

#include <QStringList>

#include <dlfcn.h>

namespace tarvo::player {

namespace {

template <typename Fn>
bool resolve(void* handle, const char* name, Fn& out, QString& missing) {
    // dlsym gives an untyped address; Fn is deduced from the table field passed as `out`, so the
    // field's declared signature must match the libmpv function named.
    out = reinterpret_cast<Fn>(::dlsym(handle, name));
    if (!out) missing = QString::fromLatin1(name);
    return out != nullptr;
}

} // namespace

MpvLibrary MpvLibrary::load(const QString& fileOrEmpty) {
    MpvLibrary lib;
    // A given file is the only candidate, with no fallback to the default names.
    const QStringList candidates = fileOrEmpty.isEmpty()
                                       ? QStringList{QStringLiteral("libmpv.so.2"), QStringLiteral("libmpv.so.1"),
                                                     QStringLiteral("libmpv.so")}
                                       : QStringList{fileOrEmpty};
    for (const QString& c : candidates) {
        // RTLD_NOW makes unresolved dependencies fail here instead of at a later call; RTLD_LOCAL
        // keeps libmpv's symbols out of the global scope.
        lib.m_handle = ::dlopen(c.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (lib.m_handle) {
            lib.m_path = c;
            break;
        }
        const char* why = ::dlerror();
        // Each failure overwrites the previous text, so when no candidate opens, the last one's
        // reason remains.
        lib.m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("cannot open ") + c;
    }
    if (!lib.m_handle) return lib;

    QString missing;
    auto& a = lib.m_api;
    void* h = lib.m_handle;
    // The && chain stops at the first failed lookup, so `missing` names that entry point.
    const bool ok = resolve(h, "mpv_client_api_version", a.client_api_version, missing) &&
                    resolve(h, "mpv_error_string", a.error_string, missing) &&
                    resolve(h, "mpv_free", a.free, missing) && resolve(h, "mpv_create", a.create, missing) &&
                    resolve(h, "mpv_initialize", a.initialize, missing) &&
                    resolve(h, "mpv_terminate_destroy", a.terminate_destroy, missing) &&
                    resolve(h, "mpv_set_option_string", a.set_option_string, missing) &&
                    resolve(h, "mpv_set_property", a.set_property, missing) &&
                    resolve(h, "mpv_set_property_string", a.set_property_string, missing) &&
                    resolve(h, "mpv_get_property", a.get_property, missing) &&
                    resolve(h, "mpv_get_property_string", a.get_property_string, missing) &&
                    resolve(h, "mpv_observe_property", a.observe_property, missing) &&
                    resolve(h, "mpv_command", a.command, missing) &&
                    resolve(h, "mpv_request_log_messages", a.request_log_messages, missing) &&
                    resolve(h, "mpv_wait_event", a.wait_event, missing) &&
                    resolve(h, "mpv_wakeup", a.wakeup, missing) &&
                    resolve(h, "mpv_set_wakeup_callback", a.set_wakeup_callback, missing) &&
                    resolve(h, "mpv_free_node_contents", a.free_node_contents, missing) &&
                    resolve(h, "mpv_event_name", a.event_name, missing) &&
                    resolve(h, "mpv_render_context_create", a.render_context_create, missing) &&
                    resolve(h, "mpv_render_context_free", a.render_context_free, missing) &&
                    resolve(h, "mpv_render_context_render", a.render_context_render, missing) &&
                    resolve(h, "mpv_render_context_set_update_callback", a.render_context_set_update_callback,
                            missing) &&
                    resolve(h, "mpv_render_context_update", a.render_context_update, missing) &&
                    resolve(h, "mpv_render_context_report_swap", a.render_context_report_swap, missing);
    if (!ok) {
        lib.m_error = QStringLiteral("libmpv entry point missing: ") + missing;
        ::dlclose(h);
        lib.m_handle = nullptr;
        return lib;
    }
    // Our code speaks client API 2.x; an older major has different structures.
    if ((a.client_api_version() >> 16) < 2) {
        // The major version is in the upper 16 bits: 0x00010065 gives 1 and is refused, 0x00020000
        // gives 2 and passes.
        lib.m_error = QStringLiteral("libmpv client API too old");
        ::dlclose(h);
        lib.m_handle = nullptr;
        return lib;
    }
    lib.m_loaded = true;
    // If libmpv.so.2 failed but libmpv.so.1 opened, the first failure's text is still here.
    lib.m_error.clear();
    return lib;
}

const MpvLibrary& MpvLibrary::instance() {
    // The static is initialised once, even with concurrent first callers; a failed load is kept
    // too, so later calls don't retry.
    static const MpvLibrary lib = [] {
        MpvLibrary l = load(qEnvironmentVariable("LIBMPV_LIBRARY_PATH"));
        log::line(u"MK", {{u"libmpv", l.loaded() ? l.path() : QStringLiteral("unavailable")}, {u"error", l.error()}});
        return l;
    }();
    return lib;
}

} // namespace tarvo::player
