/*
 * Fills a settings tab with a single section under the caller's title, whose one row is a
 * localized notice that the tab's settings are not ready yet.
 */
#include "SettingsUI/PendingSettingsView.h"

#include "OrvelBase/Localization.h"

#include <QLabel>

namespace orvel {

PendingSettingsView::PendingSettingsView(const QString& title, QWidget* parent)
    : SettingsPage(parent) {
    auto* section = new SettingsSection(title);
    section->addRow(settingsLabel(
        localized("SettingsUI",
                  QStringLiteral("Bu sekmenin ayarları henüz hazır değil; sonraki bir sürümde "
                                 "burada olacak.")),
        11, true, true));
    addContent(section);
}

} // namespace orvel
