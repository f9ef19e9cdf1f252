/*
 * Opens the mpv client library at run time and fills a table with its functions. loadLibrary opens
 * a library file, looks up each function, then compares versions, and it sets ok only when all
 * three steps have passed. MpvApi::load passes that routine to RuntimeLibrary::loadOnce, so
 * callers share one table.
 */
#include "features/video_player/MpvApi.h"

#include "core/platform/RuntimeLibrary.h"

namespace {

using Loaded = RuntimeLibrary::Loaded<MpvApi>;

Loaded loadLibrary()
{
    Loaded loaded;
    using RuntimeLibrary::resolve;
    // File names of the client API 2.x library: Linux, then Windows builds.
    QLibrary *library = RuntimeLibrary::openFirst(
        {{QStringLiteral("mpv"), 2}, {QStringLiteral("libmpv-2")}, {QStringLiteral("mpv-2")}},
        QStringLiteral("libmpv"), &loaded.error);
    if (!library)
        return loaded;
    // One string is shared by all the lookups and judged once after the last of them, so no
    // pointer in the table is called before the whole set is known to be there.
    QString missing;
    MpvApi &a = loaded.api;
    resolve(*library, "mpv_client_api_version", a.client_api_version, &missing);
    resolve(*library, "mpv_error_string", a.error_string, &missing);
    resolve(*library, "mpv_event_name", a.event_name, &missing);
    resolve(*library, "mpv_free", a.free, &missing);
    resolve(*library, "mpv_free_node_contents", a.free_node_contents, &missing);
    resolve(*library, "mpv_create", a.create, &missing);
    resolve(*library, "mpv_initialize", a.initialize, &missing);
    resolve(*library, "mpv_terminate_destroy", a.terminate_destroy, &missing);
    resolve(*library, "mpv_set_option_string", a.set_option_string, &missing);
    resolve(*library, "mpv_set_property_async", a.set_property_async, &missing);
    resolve(*library, "mpv_get_property_async", a.get_property_async, &missing);
    resolve(*library, "mpv_observe_property", a.observe_property, &missing);
    resolve(*library, "mpv_command_node_async", a.command_node_async, &missing);
    resolve(*library, "mpv_request_log_messages", a.request_log_messages, &missing);
    resolve(*library, "mpv_wait_event", a.wait_event, &missing);
    resolve(*library, "mpv_set_wakeup_callback", a.set_wakeup_callback, &missing);
    resolve(*library, "mpv_render_context_create", a.render_context_create, &missing);
    resolve(*library, "mpv_render_context_set_update_callback", a.render_context_set_update_callback, &missing);
    resolve(*library, "mpv_render_context_update", a.render_context_update, &missing);
    resolve(*library, "mpv_render_context_render", a.render_context_render, &missing);
    resolve(*library, "mpv_render_context_free", a.render_context_free, &missing);
    if (!missing.isEmpty()) {
        loaded.error = RuntimeLibrary::lacksFunction(*library, missing);
        return loaded;
    }
    const unsigned long version = a.client_api_version();
    // The major version sits above bit 16 and the minor in the low 16 bits: 0x20003 shifted gives
    // 2 and masked gives 3, so it reads as 2.3. Only the majors are compared: a 2.1 library passes
    // with 2.3 headers, while 1.109 is refused.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        loaded.error = QStringLiteral("%1 speaks client API %2.%3, this program needs %4.x")
                           .arg(library->fileName())
                           .arg(version >> 16)
                           .arg(version & 0xffff)
                           .arg(MPV_CLIENT_API_VERSION >> 16);
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const MpvApi *MpvApi::load(QString *error)
{
    return RuntimeLibrary::loadOnce(&loadLibrary, error);
}
