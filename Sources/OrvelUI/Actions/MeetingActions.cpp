/*
 * Offers two meeting actions: one joins the next meeting or falls back to the tray panel, the
 * other reports the host of a browser's front tab as debug lines. Both start on the interface
 * thread, but the tab query moves to the background pool and takes along only copies. The context,
 * model and controls are captured by reference, so they have to outlive the source and its
 * actions.
 */
#include "OrvelUI/Actions/MeetingActions.h"

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"

#include <QUrl>

namespace orvel {

namespace {

// Without a next meeting this does nothing at all; the panel is not opened either.
void joinNextMeeting(ActionContext& context, MeetingModel& model) {
    const std::optional<MeetingEvent> next = model.nextMeeting();
    if (!next) {
        return;
    }
    // No link, or several to choose from: the panel lets the user choose.
    StatusItemController* item = context.statusItem();
    // The order matters: joining is tried first, and only when it fails are the tray item and its
    // panel looked at. A panel that is already open is left as it is.
    if (!model.joinBestLink(*next) && item != nullptr && !item->isPanelShown()) {
        item->openPanel();
    }
}

// Reading a browser's tab blocks on the browser, so it runs off the interface thread with
// nothing but copies; it only writes lines.
void runTabDiagnostic(const ActionContext& context, const MeetingControllerControls& controls,
                      const std::optional<QString>& browser) {
    // Fetched here because debugLineWriter may only be called on the interface thread, while the
    // writer it returns may be used on any.
    const auto write = context.debugLineWriter();
    if (!browser) {
        write(QStringLiteral("[sekme] varsayılan tarayıcı bulunamadı"));
        return;
    }
    if (!controls.canScriptBrowser(*browser)) {
        write(QStringLiteral("[sekme] ") + *browser + QStringLiteral(" betiklenemiyor"));
        return;
    }
    // The reader is taken from `controls` before the job starts, so the job never touches
    // `controls` or the context, whatever happens to them while it waits for the browser.
    backgroundPool()([browser = *browser, reader = controls.frontmostTabReader(), write] {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" sorgulanıyor…"));
        const std::optional<QUrl> address = reader(browser);
        // A failed read and an address without a host, such as a local file, give the same
        // fallback text. Only the host is written, never the path or query, and in its encoded
        // ASCII form.
        const QString host = address && !address->host().isEmpty()
                                 ? address->host(QUrl::FullyEncoded)
                                 : QStringLiteral("okunamadı");
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" → ") + host);
    });
}

} // namespace

ActionSource meetingActions(ActionContext& context, MeetingModel& model,
                            const MeetingControllerControls& controls) {
    return [&context, &model, &controls] {
        ActionList actions;
        actions.push_back({.name = QStringLiteral("joinNextMeeting"),
                           .activate = [&context, &model](const QVariant&) -> ActionResult {
                               joinNextMeeting(context, model);
                               return {};
                           }});
        actions.push_back(
            {.name = QStringLiteral("tabDiagnostic"),
             .parameterType = QStringLiteral("s"),
             .activate = [&context, &controls](const QVariant& parameter) -> ActionResult {
                 // The start text "1" is read as an empty string and so selects the default
                 // browser; any other text is used as the browser's id unchanged.
                 const QString browser = parameter.toString();
                 runTabDiagnostic(context, controls,
                                  browser.isEmpty() ? controls.defaultBrowserBundleIdentifier()
                                                    : std::optional<QString>(browser));
                 return {};
             },
             .startVariable = StartVariable{.name = "ORVEL_DEBUG_TAB",
                                            .read = StartVariable::text("1"),
                                            .needsStatusItem = true}});
        return actions;
    };
}

} // namespace orvel
