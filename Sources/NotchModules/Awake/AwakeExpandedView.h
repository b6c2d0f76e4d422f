#pragma once

#include "AwakeKit/PowerAssertionKind.h"
#include "OrvelBase/Date.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace orvel {

class AwakeController;
class AwakeNotchModule;

// The large figure of a running session at `now`: the time left for a session with an end,
// "Açık" for one without a start, otherwise the time since the start.
[[nodiscard]] QString awakeFigure(const AwakeController& controller, Date now);
// The held kinds in raw-value order (disk, display, lid, system).
[[nodiscard]] std::vector<PowerAssertionKind> awakeHeldKinds(const AwakeController& controller);

// The keep-awake row of the expanded notch: the presets while idle; the figure, the reason with
// the held kinds and the "+30dk" and "Bitir" chips while a session runs. It follows the
// controller at once and ticks once a second while shown.
class AwakeExpandedView final : public QWidget {
    Q_OBJECT

public:
    AwakeExpandedView(AwakeNotchModule& module, QWidget* parent = nullptr);

    // Builds the contents anew for the module's clock.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();

    AwakeNotchModule& m_module;
    QVBoxLayout* m_layout;
    QTimer m_tick;
};

} // namespace orvel
