/*
 * Asks an X server which outputs are lit and which part of the screen each one shows, and
 * condenses such a list into a count of external displays and a mirroring flag. readRandROutputs
 * does the talking, one blocking request after another on a connection it opens and closes itself.
 * summarizeDisplays is plain arithmetic on the list and needs no server. The two meet in the CRTC
 * field, where 0 marks an output to be passed over.
 */
#include "Platform/Screens/RandRDisplays.h"

#include "Platform/Screens/ScreenList.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace orvel {

DisplaySummary summarizeDisplays(const QList<RandROutput>& outputs) {
    DisplaySummary summary;
    std::map<std::uint32_t, int> outputsPerCrtc;
    QList<QRect> areas;
    for (const RandROutput& output : outputs) {
        if (output.crtc == 0) {
            continue;
        }
        if (!isBuiltInOutputName(output.name)) {
            ++summary.externalDisplays;
        }
        // Two outputs that both name CRTC 63 bring its count to 2 at the second one, which sets
        // the flag for good.
        const bool sharesCrtc = ++outputsPerCrtc[output.crtc] > 1;
        // Looked up before this output's own area is appended, or each output would mirror itself.
        // Only equal rectangles count, not overlapping ones.
        const bool sharesArea = !output.area.isEmpty() && areas.contains(output.area);
        summary.isMirroring = summary.isMirroring || sharesCrtc || sharesArea;
        areas.append(output.area);
    }
    return summary;
}

namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

} // namespace

std::optional<QList<RandROutput>> readRandROutputs(const QByteArray& displayName) {
    int screenNumber = 0;
    // xcb_connect hands back an object even when it fails, so the error has to be asked for, and
    // the failed connection still needs its xcb_disconnect.
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection(
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection.get();
    Reply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        c, xcb_randr_query_version(c, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr));
    // The request for the current screen resources, used below, came with RandR 1.3. Unlike the
    // older one it does not make the server probe the hardware again.
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 3)) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return std::nullopt;
    }
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screens.data->root), nullptr));
    if (!resources) {
        return std::nullopt;
    }
    const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    QList<RandROutput> outputs;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, ids[i], resources->config_timestamp), nullptr));
        if (!info) {
            continue;
        }
        RandROutput output;
        // The name in the reply has a length and no terminating zero.
        output.name = QString::fromUtf8(
            reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            xcb_randr_get_output_info_name_length(info.get()));
        // An output that is dark or unplugged still goes into the list, with CRTC 0 and an empty
        // area.
        if (info->connection == XCB_RANDR_CONNECTION_CONNECTED && info->crtc != XCB_NONE) {
            Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                c, xcb_randr_get_crtc_info(c, info->crtc, resources->config_timestamp), nullptr));
            if (crtc && crtc->mode != XCB_NONE) {
                output.crtc = info->crtc;
                output.area = QRect(crtc->x, crtc->y, crtc->width, crtc->height);
            }
        }
        outputs.append(output);
    }
    return outputs;
}

} // namespace orvel
