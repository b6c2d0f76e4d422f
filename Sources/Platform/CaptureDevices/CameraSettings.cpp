/*
 * Decides once, at construction, which program opens the desktop's camera page, and starts that
 * program on request. The stored command also answers canOpen(), so the two cannot disagree, and a
 * program installed later goes unnoticed by an existing object.
 */
#include "Platform/CaptureDevices/CameraSettings.h"

#include "Platform/Focus/GnomeDoNotDisturb.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvel {

std::optional<std::pair<QString, QStringList>>
cameraSettingsCommand(const QByteArray& currentDesktop,
                      const std::function<bool(const QString& program)>& isInstalled) {
    // Only GNOME's control centre has a camera privacy page; installed under another desktop it
    // would open a foreign settings window that does not govern that desktop.
    const QString controlCenter = QStringLiteral("gnome-control-center");
    // The desktop is checked first, so no program is searched for elsewhere. An empty isInstalled
    // counts as not installed, because calling an empty std::function would throw.
    if (isGnomeDesktop(currentDesktop) && isInstalled && isInstalled(controlCenter)) {
        return std::pair{controlCenter, QStringList{QStringLiteral("camera")}};
    }
    return std::nullopt;
}

DesktopCameraSettings::DesktopCameraSettings(
    const QByteArray& currentDesktop,
    const std::function<bool(const QString& program)>& isInstalled, Start start)
    : m_command(cameraSettingsCommand(currentDesktop, isInstalled))
    , m_start(start ? std::move(start)
                    : Start([](const QString& program, const QStringList& arguments) {
                          // Detached, so the settings window outlives this application.
                          QProcess::startDetached(program, arguments);
                      })) {}

void DesktopCameraSettings::open() {
    if (m_command) {
        m_start(m_command->first, m_command->second);
    }
}

std::shared_ptr<CameraSettings> CameraSettings::system() {
    return std::make_shared<DesktopCameraSettings>(
        qgetenv("XDG_CURRENT_DESKTOP"),
        [](const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); });
}

} // namespace orvel
