#pragma once

#include "Platform/Screens/ScreenList.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class CaptureSelectionView;

// The selection window of one screen: frameless, above every other window, translucent, covering
// the screen, on every workspace and out of the task bar; it hosts one selection view.
class CaptureOverlayWindow final : public QWidget {
    Q_OBJECT
public:
    using Finish = std::function<void(std::optional<QRectF>)>;

    // The only way to make one: for the screen `screen` describes.
    explicit CaptureOverlayWindow(const ScreenDescription& screen);
    ~CaptureOverlayWindow() override;

    void setOnFinish(Finish onFinish) { m_onFinish = std::move(onFinish); }
    [[nodiscard]] CaptureSelectionView* view() const { return m_view; }
    [[nodiscard]] QScreen* targetScreen() const;

    // Shows the window at the front of its screen; with `takesKeyboard` it becomes the window
    // that reads the keys, so that Escape reaches its view at once.
    void present(bool takesKeyboard);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QScreen> m_screen;
    QRect m_geometry;
    CaptureSelectionView* m_view = nullptr;
    Finish m_onFinish;
};

// The area selection over every screen: one window per screen in the screen list's order, and
// the client's callback called once, after every window is hidden, with the rectangle chosen
// (screen space) or with nothing (Escape, or a rectangle too small). Interface thread only.
class CaptureOverlayController final : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QRectF>)>;

    explicit CaptureOverlayController(const ScreenList& screens, QObject* parent = nullptr);
    ~CaptureOverlayController() override;

    // Shows the overlay; a selection already running is replaced, its callback never called.
    void beginSelection(Completion completion);
    // Hides and drops every window; the callback is neither called nor dropped.
    void dismiss();

    [[nodiscard]] const std::vector<std::unique_ptr<CaptureOverlayWindow>>& windows() const {
        return m_windows;
    }
    [[nodiscard]] bool hasCompletion() const { return static_cast<bool>(m_completion); }

private:
    void finish(std::optional<QRectF> rect);

    const ScreenList& m_screens;
    std::vector<std::unique_ptr<CaptureOverlayWindow>> m_windows;
    Completion m_completion;
};

} // namespace orvel
