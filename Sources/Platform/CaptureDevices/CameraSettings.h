#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {

// The desktop's camera privacy settings, where the desktop has a page for them. Interface thread.
class CameraSettings {
public:
    virtual ~CameraSettings() = default;
    // Whether there is a page to open here; where not, a control that would open it is left out.
    [[nodiscard]] virtual bool canOpen() const = 0;
    // Opens the page; nothing where there is none.
    virtual void open() = 0;

    // The session's desktop.
    [[nodiscard]] static std::shared_ptr<CameraSettings> system();
};

// The program and arguments that open the camera privacy page of the desktop
// `currentDesktop` (XDG_CURRENT_DESKTOP) with the programs `isInstalled` finds: GNOME's
// control centre's camera page; none on other desktops, which have no such page.
[[nodiscard]] std::optional<std::pair<QString, QStringList>>
cameraSettingsCommand(const QByteArray& currentDesktop,
                      const std::function<bool(const QString& program)>& isInstalled);

// The camera page of the desktop named at construction, opened as a detached program.
class DesktopCameraSettings final : public CameraSettings {
public:
    using Start = std::function<void(const QString& program, const QStringList& arguments)>;

    // `start` empty starts the program detached with QProcess.
    DesktopCameraSettings(const QByteArray& currentDesktop,
                          const std::function<bool(const QString& program)>& isInstalled,
                          Start start = {});

    [[nodiscard]] bool canOpen() const override { return m_command.has_value(); }
    void open() override;

private:
    std::optional<std::pair<QString, QStringList>> m_command;
    Start m_start;
};

// A page that exists or not as the test says; the openings are counted.
class InProcessCameraSettings final : public CameraSettings {
public:
    explicit InProcessCameraSettings(bool canOpen = true)
        : m_canOpen(canOpen) {}
    [[nodiscard]] bool canOpen() const override {
        assertInterfaceThread();
        return m_canOpen;
    }
    void open() override {
        assertInterfaceThread();
        if (m_canOpen) {
            ++m_openings;
        }
    }
    [[nodiscard]] int openings() const { return m_openings; }

private:
    bool m_canOpen;
    int m_openings = 0;
};

} // namespace orvel
