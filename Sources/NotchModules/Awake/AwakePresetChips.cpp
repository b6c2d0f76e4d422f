/*
 * Builds one chip for each case of the duration enumeration, so a new case gets its chip here
 * without further code.
 */
#include "NotchModules/Awake/AwakePresetChips.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/Enumeration.h"

#include <QHBoxLayout>

namespace orvel {

QHBoxLayout* makeAwakePresetChips(std::function<void(AwakeQuickDuration)> start, QWidget* parent) {
    assertInterfaceThread();
    auto* presets = new QHBoxLayout;
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(5);
    for (const AwakeQuickDuration preset : EnumCases<AwakeQuickDuration>::all) {
        // Every chip keeps its own copy of the callback and its duration, so nothing refers to
        // this function's locals after it returns.
        auto* chip = new NotchChip(
            shortLabel(preset), false,
            [start, preset] {
                // An empty callback is allowed; the chip then does nothing.
                if (start) {
                    start(preset);
                }
            },
            parent);
        chip->setObjectName(QStringLiteral("awake.preset.") +
                            QString::fromLatin1(EnumCases<AwakeQuickDuration>::raw(preset)));
        presets->addWidget(chip);
    }
    presets->addStretch(1);
    return presets;
}

} // namespace orvel
