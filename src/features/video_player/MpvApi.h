#pragma once

#include <QString>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

// The libmpv functions the player uses, resolved at run time from the shared library. The program
// does not link against libmpv: a machine without it (or with an incompatible one) still starts and
// only playback fails, with the reason in MpvApi::load's error.
struct MpvApi {
    decltype(&::mpv_client_api_version) client_api_version;
    decltype(&::mpv_error_string) error_string;
    decltype(&::mpv_event_name) event_name;
    decltype(&::mpv_free) free;
    decltype(&::mpv_free_node_contents) free_node_contents;
    decltype(&::mpv_create) create;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_set_property_async) set_property_async;
    decltype(&::mpv_get_property_async) get_property_async;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_command_node_async) command_node_async;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&::mpv_render_context_create) render_context_create;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&::mpv_render_context_update) render_context_update;
    decltype(&::mpv_render_context_render) render_context_render;
    decltype(&::mpv_render_context_free) render_context_free;

    // The table, loaded once per process; null with *error set when libmpv is missing, lacks a
    // function, or speaks another major client API version than the headers we were built with.
    static const MpvApi *load(QString *error = nullptr);
};
