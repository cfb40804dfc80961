#pragma once

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <QString>

namespace tarvo::player {

// libmpv, opened once per process from LIBMPV_LIBRARY_PATH when set, else the system library,
// with every entry point resolved by name, so the library can be chosen at run time.
// Everything that talks to libmpv goes through these pointers.
struct MpvApi {
    decltype(&::mpv_client_api_version) client_api_version{};
    decltype(&::mpv_error_string) error_string{};
    decltype(&::mpv_free) free{};
    decltype(&::mpv_create) create{};
    decltype(&::mpv_initialize) initialize{};
    decltype(&::mpv_terminate_destroy) terminate_destroy{};
    decltype(&::mpv_set_option_string) set_option_string{};
    decltype(&::mpv_set_property) set_property{};
    decltype(&::mpv_set_property_string) set_property_string{};
    decltype(&::mpv_get_property) get_property{};
    decltype(&::mpv_get_property_string) get_property_string{};
    decltype(&::mpv_observe_property) observe_property{};
    decltype(&::mpv_command) command{};
    decltype(&::mpv_request_log_messages) request_log_messages{};
    decltype(&::mpv_wait_event) wait_event{};
    decltype(&::mpv_wakeup) wakeup{};
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback{};
    decltype(&::mpv_free_node_contents) free_node_contents{};
    decltype(&::mpv_event_name) event_name{};
    decltype(&::mpv_render_context_create) render_context_create{};
    decltype(&::mpv_render_context_free) render_context_free{};
    decltype(&::mpv_render_context_render) render_context_render{};
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback{};
    decltype(&::mpv_render_context_update) render_context_update{};
    decltype(&::mpv_render_context_report_swap) render_context_report_swap{};
};

class MpvLibrary {
public:
    // Loads the library on first call; later calls give the same result.
    static const MpvLibrary& instance();

    [[nodiscard]] bool loaded() const { return m_loaded; }
    // Why loading failed (empty when it worked).
    [[nodiscard]] const QString& error() const { return m_error; }
    // The file that was opened.
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const MpvApi& api() const { return m_api; }

    // Opens a library file and resolves the entry points (tests use it with odd paths).
    [[nodiscard]] static MpvLibrary load(const QString& fileOrEmpty);

private:
    bool m_loaded{false};
    QString m_error;
    QString m_path;
    void* m_handle{nullptr};
    MpvApi m_api;
};

} // namespace tarvo::player
