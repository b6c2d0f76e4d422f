#pragma once

#include "CaptureKit/CaptureOverlay.h"
#include "CaptureKit/CaptureTypes.h"
#include "CaptureKit/ScreenCapturer.h"
#include "NotchKit/NotchModule.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <expected>
#include <variant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Pasteboard;
class ScreenList;

// The screenshot tool of the notch. Its tile collapses the notch and lets the user drag a
// rectangle over any screen; the capture goes to the clipboard as PNG and, when a folder is set,
// into a new file there, which is handed on (to the file shelf). The hint band says how it went,
// a cancelled selection too, and for as long as it does the tile says what went wrong.
// Where only the desktop can read the screen (a Wayland session), the desktop's own screenshot
// dialog takes the place of the rectangle, and the picture comes later, as a file: nothing waits
// for it, and nothing is copied or saved that was not read from it.
class CaptureModule : public NotchModule {
    Q_OBJECT

public:
    // How long an outcome stays in the band before the module takes it back.
    static constexpr TimeInterval eventDuration = 3;
    // The time the windows beneath the overlay get to draw themselves again once it is gone,
    // before the screen is read: an X server without a compositor shows them only after they
    // repaint.
    static constexpr TimeInterval overlaySettleDelay = 0.15;

    // The desktop the module captures from and copies to; each is required, and `screens`
    // outlives the module.
    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        // The desktop's pixels.
        std::shared_ptr<ScreenCaptureService> screenCapture;
        // The screens the overlay covers.
        const ScreenList& screens;
        // Runs work off the interface thread (encoding and writing a capture); the process's
        // pool when empty.
        BackgroundExecutor background;
        // The desktop's screenshot service, for a session whose screen only the desktop can
        // read; none: the screen is read through `screenCapture`.
        std::shared_ptr<DesktopScreenshots> desktopScreenshots = nullptr;
    };

    CaptureModule(Services services, Scheduler& scheduler, std::function<Date()> now,
                  QObject* parent = nullptr);
    ~CaptureModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    // An open selection is closed, and nothing is captured from it.
    void deactivate() override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    // Collapses the notch, then starts an area selection.
    void activateTool(NotchController& controller) override;
    [[nodiscard]] bool opensOwnWindow() const override { return true; }

    // MARK: capturing
    // The Desktop folder, else Pictures, else the home folder, whichever exists first; none when
    // there is no home.
    [[nodiscard]] static std::optional<QString> defaultDirectory();
    // An area selection, leaving the notch as it is (the desktop's dialog, where the desktop
    // takes the pictures).
    void captureArea();
    // The main screen, at once.
    void captureScreen();

    [[nodiscard]] const std::optional<CaptureFailure>& lastFailure() const { return m_lastFailure; }
    [[nodiscard]] const std::optional<Date>& lastCapturedAt() const { return m_lastCapturedAt; }
    // The folder of the PNG files; none: the clipboard only.
    [[nodiscard]] const std::optional<QString>& directory() const { return m_directory; }
    void setDirectory(std::optional<QString> directory);
    // Called with each file written.
    void setOnCaptured(std::function<void(const QUrl&)> onCaptured) {
        m_onCaptured = std::move(onCaptured);
    }

    [[nodiscard]] ScreenCapturer& capturer() { return m_capturer; }
    [[nodiscard]] CaptureOverlayController& overlay() { return *m_overlay; }

private:
    // What the background work made of one capture: the PNG, and the file written when there
    // was a folder (its path, or why it could not be written).
    struct Encoded {
        std::expected<QByteArray, CaptureFailure> png;
        std::optional<std::expected<QString, QString>> file;
        QString folder;
    };

    // Reads the pixels here, then encodes and writes them in the background.
    void perform(const CaptureTarget& target);
    // An area selection; where the desktop takes the pictures, its dialog opens over the window
    // `parentWindow` names (DesktopScreenshots::takeScreenshot).
    void selectArea(const QString& parentWindow);
    // Asks the desktop for the picture; its file is read, encoded and written in the background.
    void performThroughDesktop(bool interactive, const QString& parentWindow);
    // The pixels read here, or the desktop's file, to the clipboard and the folder.
    void deliver(std::variant<QImage, QUrl> picture);
    // Back on the interface thread: the clipboard, the shelf, the outcome.
    void finish(const Encoded& encoded);
    void fail(const CaptureFailure& failure);
    void emitEvent(const QString& eventID);
    void setLastFailure(std::optional<CaptureFailure> failure);

    std::shared_ptr<Pasteboard> m_pasteboard;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    QString m_displayName;
    ScreenCapturer m_capturer;
    std::unique_ptr<CaptureOverlayController> m_overlay;
    std::optional<CaptureFailure> m_lastFailure;
    std::optional<Date> m_lastCapturedAt;
    std::optional<QString> m_directory;
    std::function<void(const QUrl&)> m_onCaptured;
    // Captures waiting for the screen to settle, and the take-backs of events (never cancelled:
    // each clears whatever event is pending then).
    std::vector<TaskHandle> m_tasks;
    // Encodes and writes captures; what it has not delivered when the module goes is dropped.
    BackgroundRunner m_background;
};

} // namespace orvel
