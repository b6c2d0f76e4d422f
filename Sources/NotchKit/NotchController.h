#pragma once

#include "NotchKit/NotchModuleValues.h"
#include "NotchKit/NotchScene.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelBase/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class NotchPanel;
class ScreenList;

// The one owner of the notch: it measures the host screen, places the panel over it, hosts the
// notch content and runs the presentation (calm, the bands, expanded; the tab; the focused
// module). Observers learn of each field's change from its signal, sent only when the value
// differs. Interface thread only.
class NotchController final : public QObject {
    Q_OBJECT
public:
    // Builds the panel's content for this controller.
    using Content = std::function<QWidget*(NotchController&)>;

    // `scheduler` times event hints; `screens` are the screens to host on.
    NotchController(Scheduler& scheduler, const ScreenList& screens, QObject* parent = nullptr);
    ~NotchController() override;

    // MARK: observed fields
    [[nodiscard]] const NotchPresentation& presentation() const { return m_presentation; }
    // What the bands and the calm notch show, as the band coordinator last decided it.
    [[nodiscard]] const NotchScene& scene() const { return m_scene; }
    [[nodiscard]] bool isHovering() const { return m_isHovering; }
    [[nodiscard]] const std::optional<QSizeF>& focusedSize() const { return m_focusedSize; }
    [[nodiscard]] const std::optional<NotchGeometry>& geometry() const { return m_geometry; }
    // Install also on a screen without a housing (a drawn pill); read at the next install.
    [[nodiscard]] bool showsOnScreensWithoutNotch() const { return m_showsOnScreensWithoutNotch; }
    void setShowsOnScreensWithoutNotch(bool shows);
    [[nodiscard]] bool showsHoverHandleWhenHovering() const {
        return m_showsHoverHandleWhenHovering;
    }
    void setShowsHoverHandleWhenHovering(bool shows);
    [[nodiscard]] bool isSuppressed() const { return m_isSuppressed; }
    // The largest expanded size on the host screen; sizes the panel.
    [[nodiscard]] QSizeF expandedSize() const { return m_expandedSize; }
    [[nodiscard]] NotchPanel* panel() const;

    // MARK: derived
    [[nodiscard]] NotchState state() const { return m_presentation.state; }
    [[nodiscard]] NotchTab tab() const { return m_presentation.tab; }
    [[nodiscard]] const std::optional<QString>& focusedModuleID() const {
        return m_presentation.focusedModuleID;
    }
    [[nodiscard]] bool acceptsKeyboard() const { return m_presentation.isFocused(); }
    [[nodiscard]] bool showsHoverHandle() const;
    // The notch surface's size: (0, 0) before the first measurement.
    [[nodiscard]] QSizeF currentSize() const;
    // The size the notch has once it is expanded on the tab it shows or opens on (not a module's
    // pane): (0, 0) before the first measurement.
    [[nodiscard]] QSizeF expandedNotchSize() const;
    // The panel's largest size: the expanded size grown by the band row (or a larger focused
    // size) with 80 × 40 of margin.
    [[nodiscard]] QSizeF canvas() const;
    // The panel's size at this moment: the canvas, or while the notch is collapsed (calm or a
    // band), that notch with its corners' flare (and the margin below it while the hover handle
    // shows), so that the idle panel holds no window-sized image of a canvas it does not draw
    // on, and covers nothing beside or below the notch that a click could be meant for.
    [[nodiscard]] QSizeF panelSize() const;
    // The height the expanded notch's band row asks for (the band modules' views between the
    // chrome row and the tab), and the part of it the notch takes on this screen: the expanded
    // notch grows by it on every tab, never past the screen's bottom edge.
    [[nodiscard]] int bandRowHeight() const { return m_bandRowHeight; }
    [[nodiscard]] double bandRowAllowance() const;
    [[nodiscard]] bool isPanelOnScreen() const;

    // MARK: operations
    // Measures the host screen and installs a new panel with `content` (see the source for the
    // steps). Without a screen nothing is installed.
    void install(const Content& content);
    // Cancels the event hint's timer and takes the panel down.
    void remove();
    void screensChanged(const Content& content) { install(content); }
    void setSuppressed(bool suppressed);
    void setState(NotchState state);
    // Shows `tab`, leaving any module's pane; the state stays (a tab chosen while calm is the one
    // the expanded notch opens on).
    void setTab(NotchTab tab);
    // Expands onto a module's own pane of `size`. The size is kept within the expanded size the
    // panel was made for, so a pane never reaches past the panel's edges.
    void focus(const QString& moduleID, std::optional<QSizeF> size);
    void clearFocus();
    // A band or calm, unless the notch is expanded (the user opened it).
    void setAmbientState(NotchState state);
    void setCalmContent(bool hasCalmContent);
    // Carries the scene to the surface, and its calm content to the presentation; the state it
    // asks for is the band coordinator's to apply.
    void setScene(const NotchScene& scene);
    // The band row's height (negative counts as 0). The panel grows or shrinks with it; the
    // drawn outline and the interaction shape follow.
    void setBandRowHeight(int height);
    void close() { setState(NotchState::calm); }
    void toggleExpanded();
    // Shows the hint band; with a duration it returns to calm after it unless the state moved
    // away from the hint meanwhile.
    void present(const NotchEvent& event);
    void dismissEvent();
    void hoverChanged(bool hovering);
    // Told by the notch view once its surface has come to rest: a collapsed notch (calm or a
    // band) lets the panel shrink to it. The panel grows back before the notch moves again.
    void surfaceSettled();

signals:
    void presentationChanged();
    void sceneChanged();
    void hoveringChanged(bool hovering);
    void focusedSizeChanged();
    void geometryChanged();
    void showsOnScreensWithoutNotchChanged(bool shows);
    void showsHoverHandleWhenHoveringChanged(bool shows);
    void suppressedChanged(bool suppressed);
    void expandedSizeChanged();
    void bandRowHeightChanged();

private:
    void storePresentation(const NotchPresentation& presentation);
    void setFocusedSize(std::optional<QSizeF> size);
    void setGeometry(const NotchGeometry& geometry);
    void setExpandedSize(QSizeF size);
    void updateInteractionShape();
    // Where the panel hangs on the host screen for the current canvas (screen space).
    [[nodiscard]] QRectF panelFrame() const;
    // Fits an installed panel to the current canvas.
    void updatePanelFrame();

    Scheduler& m_scheduler;
    const ScreenList& m_screens;
    NotchPresentation m_presentation;
    NotchScene m_scene;
    bool m_isHovering = false;
    std::optional<QSizeF> m_focusedSize;
    std::optional<NotchGeometry> m_geometry;
    bool m_showsOnScreensWithoutNotch = true;
    bool m_showsHoverHandleWhenHovering = true;
    bool m_isSuppressed = false;
    QSizeF m_expandedSize{1060, 320};
    int m_bandRowHeight = 0;
    QPointer<NotchPanel> m_panel;
    // The collapsed notch's size the resting panel is sized to (see panelSize); none while the
    // panel spans the canvas.
    std::optional<QSizeF> m_restingSize;
    // How far below the host screen's top edge the panel hangs (see install).
    double m_topInset = 0;
    TaskHandle m_eventCloseTask;
};

} // namespace orvel
