#pragma once

#include "Platform/ScreenCapture/DesktopScreenshots.h"

#include <QDBusConnection>
#include <QObject>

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
    void takeScreenshot(bool interactive, Completion completion) override;

private:
    QDBusConnection m_bus;
    quint64 m_requests = 0;
};

} // namespace orvel
