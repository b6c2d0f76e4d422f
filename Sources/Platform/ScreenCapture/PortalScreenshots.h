#pragma once

#include "Platform/ScreenCapture/DesktopScreenshots.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringView>

namespace orvel {

// Screenshots through the desktop portal (org.freedesktop.portal.Screenshot), which the
// desktop's own portal service (KDE's, GNOME's) serves: the call names a request, and the
// portal answers on that request's Response signal once it has the picture, after its dialog
// when it shows one. Nothing waits for the bus: a request lives as an object of its own until
// its answer, an error reply, or the portal leaving the bus ends it.
class PortalScreenshots final : public QObject, public DesktopScreenshots {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.freedesktop.portal.Desktop";

    explicit PortalScreenshots(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalScreenshots() override;

    // Requests still waiting are dropped with the object; their completions never run.
    void takeScreenshot(bool interactive, const QString& parentWindow,
                        Completion completion) override;

private:
    QDBusConnection m_bus;
    quint64 m_requests = 0;
};

// How the portal is told a window of this application on `platform` (Qt's platform name): an X11
// window as "x11:" and its id in hex; empty where the portal could not find the window (a
// Wayland surface needs a handle exported through the compositor, an offscreen one is nowhere).
[[nodiscard]] QString portalParentWindow(QStringView platform, quintptr windowID);

} // namespace orvel
