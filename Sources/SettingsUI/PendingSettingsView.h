#pragma once

#include "SettingsUI/SettingsComponents.h"

namespace orvel {

// A tab whose editor is not part of this build yet: its title and a line that says so, so that
// the window keeps every tab in its place.
class PendingSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    explicit PendingSettingsView(const QString& title, QWidget* parent = nullptr);
};

} // namespace orvel
