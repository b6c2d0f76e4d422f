#pragma once

#include "Platform/ScreenCapture/ScreenCaptureService.h"

class QScreen;

namespace orvel {

class ScreenList;

// The desktop's pixels through Qt: displays are the application's screens, windows the X
// server's viewable top-level windows (the window manager's client list when one runs), images
// come from QScreen::grabWindow. The X server draws no cursor into what it hands out, so
// captures never show it. Needs a QGuiApplication on Qt's xcb platform for windows; displays
// work on any platform that can grab its screens.
class QtScreenCaptureService final : public ScreenCaptureService {
public:
    explicit QtScreenCaptureService(const ScreenList& screens);

    [[nodiscard]] std::expected<ShareableContent, QString> shareableContent() override;
    [[nodiscard]] std::optional<double> backingScale(DisplayID display) const override;
    [[nodiscard]] std::optional<DisplayID> mainDisplayID() const override;
    [[nodiscard]] std::expected<QImage, QString>
    captureImage(const CaptureFilter& filter, const CaptureConfiguration& configuration) override;

    // The identifier of the display an output name stands for: a 32-bit hash of the name, never
    // 0, so that a display keeps its identifier while screens come and go.
    [[nodiscard]] static DisplayID displayIdentifier(const QString& outputName);

private:
    [[nodiscard]] QScreen* screenFor(DisplayID display) const;
    [[nodiscard]] QList<CaptureWindow> viewableWindows() const;

    const ScreenList& m_screens;
};

} // namespace orvel
