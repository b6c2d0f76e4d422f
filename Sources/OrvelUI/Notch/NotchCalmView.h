#pragma once

#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QSpacerItem;

namespace orvel {

class NotchController;
class NotchLabel;
class NotchModuleRegistry;

// The resting band of the collapsed notch: the modules' side glyphs beside the housing and, while
// a meeting is less than twelve hours away, a small countdown with an accent dot in place of the
// left-hand glyphs. The glyphs follow the registry (the two best per side); the countdown is
// formatted by the surface. It keeps no state: a glyph view stays as long as its glyph is shown
// (it follows its module itself), and the countdown changes in place. Interface thread only.
class NotchCalmView final : public QWidget {
    Q_OBJECT

public:
    NotchCalmView(NotchController& controller, NotchModuleRegistry& registry,
                  std::optional<QString> countdown, QWidget* parent = nullptr);
    ~NotchCalmView() override;

    // The countdown, or none to show the left-hand glyphs again.
    void setCountdown(const std::optional<QString>& countdown);

    // The parts as shown now, for tests and assistive technologies.
    [[nodiscard]] std::optional<QString> countdownText() const;
    // The ids of the glyphs shown on each side, in order.
    [[nodiscard]] const QStringList& leadingGlyphIDs() const { return m_leadingIDs; }
    [[nodiscard]] const QStringList& trailingGlyphIDs() const { return m_trailingIDs; }
    [[nodiscard]] int gapWidth() const;

protected:
    bool event(QEvent* event) override;

private:
    using Glyphs = NotchKeyedWidgets<NotchModuleValue<NotchGlyph>>;

    void followGlyphs();
    void showCountdown();
    void updateGap();

    NotchController& m_controller;
    NotchModuleRegistry& m_registry;
    std::optional<QString> m_countdown;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    QWidget* m_countdownRow = nullptr;
    QWidget* m_countdownMark = nullptr;
    NotchLabel* m_countdownLabel = nullptr;
    QWidget* m_leadingGlyphRow = nullptr;
    Glyphs m_leadingGlyphs;
    Glyphs m_trailingGlyphs;
    QStringList m_leadingIDs;
    QStringList m_trailingIDs;
    QSpacerItem* m_gap = nullptr;
};

} // namespace orvel
