#pragma once

#include "Platform/StatusItem/StatusItem.h"

#include <memory>

class QSystemTrayIcon;

namespace orvel {

// The item as an XEmbed tray icon (QSystemTrayIcon), for desktops whose tray runs no
// StatusNotifierWatcher. XEmbed trays show an icon only, so the label is left to the caller's
// icon; the tool tip carries the text. Needs a QApplication.
class TrayIconStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit TrayIconStatusItem(QObject* parent = nullptr);
    ~TrayIconStatusItem() override;

    void install() override;
    void remove() override;
    [[nodiscard]] bool isInstalled() const override;
    void setAppearance(const StatusItemAppearance& appearance) override;
    [[nodiscard]] StatusItemAppearance appearance() const override { return m_appearance; }
    [[nodiscard]] bool showsLabel() const override { return false; }
    [[nodiscard]] StatusItemPlacement placement() const override;
    [[nodiscard]] std::optional<QRect> geometry() const override;

    // Whether any XEmbed tray is there to take the icon.
    [[nodiscard]] static bool isTrayAvailable();

private:
    std::unique_ptr<QSystemTrayIcon> m_tray;
    StatusItemAppearance m_appearance;
    bool m_installed = false;
};

} // namespace orvel
