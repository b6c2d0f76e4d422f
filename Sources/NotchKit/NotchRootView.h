#pragma once

#include "NotchKit/NotchShape.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelBase/Scheduler.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

class QWindow;

namespace orvel {

class NotchContentFade;
class NotchController;
class OvMonoLabel;

// The small handle that hangs below the calm notch while it is hovered: an accent bar over the
// "click to open" label. It takes no clicks.
class NotchHandle final : public QWidget {
    Q_OBJECT
public:
    explicit NotchHandle(QWidget* parent = nullptr);
    [[nodiscard]] const OvMonoLabel& label() const { return *m_label; }
    [[nodiscard]] double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Laid out and drawn by the handle, which paints everything at its own opacity.
    OvMonoLabel* m_label;
    double m_opacity = 1;
};

// The view that fills the notch panel: the black notch surface at the top centre at the
// controller's current size, the content for the current presentation clipped to its outline,
// a tap toggling the expanded notch, hovering reported to the controller, and the hover handle.
// Every change of the presentation animates on the scheduler (the surface's curve over 0.22 s;
// the handle over 0.16 s). The pointer counts only inside the notch's interaction outline.
// Hovering is read from the window's own pointer events, before they reach any widget: the
// content's widgets do not track the pointer, and Qt drops a move over such a widget instead of
// passing it up to this view.
class NotchRootView final : public QWidget {
    Q_OBJECT
public:
    // The content for a presentation (null: none): built anew, or the one shown now handed back
    // to keep it.
    using Content = std::function<QWidget*(const NotchPresentation&)>;

    NotchRootView(NotchController& controller, Scheduler& scheduler, Content content,
                  QWidget* parent = nullptr);
    ~NotchRootView() override;

    // What is drawn at this moment (between two presentations while animating).
    [[nodiscard]] QSizeF drawnSize() const { return m_drawn.size; }
    [[nodiscard]] NotchShape drawnShape() const {
        return {m_drawn.bottomRadius, m_drawn.topRadius};
    }
    // The notch's rectangle in the view: hanging from the top edge, centred.
    [[nodiscard]] QRectF notchRect() const;
    [[nodiscard]] QWidget* contentView() const { return m_contentView; }
    [[nodiscard]] NotchHandle* handle() const { return m_handle; }
    [[nodiscard]] double handleOpacity() const { return m_handleOpacity; }
    [[nodiscard]] bool isAnimating() const { return m_tick.isPending(); }
    // Whether `point` (view coordinates) lies inside the notch's interaction outline.
    [[nodiscard]] bool isInteractive(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frame {
        QSizeF size;
        double bottomRadius = 0;
        double topRadius = 0;
    };

    [[nodiscard]] Frame targetFrame() const;
    void presentationChanged();
    void handleVisibilityChanged();
    void startAnimation();
    void step();
    void layoutChildren();
    // The pixels the outline as drawn now covers.
    [[nodiscard]] QRect drawnBounds() const;
    // Follows the pointer events of the window the view is in (once it has one).
    void watchWindow();

    NotchController& m_controller;
    Scheduler& m_scheduler;
    Content m_content;
    NotchPresentation m_shown;
    // Holds the content, cut to the notch's drawn outline.
    QWidget* m_contentFrame;
    QPointer<QWidget> m_contentView;
    NotchContentFade* m_contentOpacity = nullptr;
    // New content that the fade's frames have not reached yet: it is drawn at no opacity.
    bool m_contentAwaitsFrame = false;
    NotchHandle* m_handle;

    Frame m_from;
    Frame m_to;
    Frame m_drawn;
    TimeInterval m_surfaceStart = 0;
    bool m_surfaceMoving = false;
    double m_handleFrom = 0;
    double m_handleTo = 0;
    double m_handleOpacity = 0;
    TimeInterval m_handleStart = 0;
    bool m_handleMoving = false;
    bool m_pressedInside = false;
    TaskHandle m_tick;
    QPointer<QWindow> m_watchedWindow;
};

} // namespace orvel
