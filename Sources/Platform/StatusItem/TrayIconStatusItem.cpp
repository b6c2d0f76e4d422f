/*
 * Shows a status item through QSystemTrayIcon. Being installed and being visible are kept apart:
 * install() records the wish, and the icon appears then or, if it had no images yet, from the
 * setAppearance() call that brings them. Clicks on the tray icon are passed on as activated() with
 * a screen position, and placement() reports whether the icon can actually be seen.
 */
#include "Platform/StatusItem/TrayIconStatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

namespace orvel {

TrayIconStatusItem::TrayIconStatusItem(QObject* parent)
    : StatusItem(parent)
    , m_tray(std::make_unique<QSystemTrayIcon>()) {
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Single clicks and context requests both count as activation; double and middle
                // clicks are dropped.
                if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) {
                    return;
                }
                const QRect rect = m_tray->geometry();
                // The centre of the icon when the tray reports where it is, otherwise the cursor,
                // which is where the click happened. An icon at 100,0 of 24 x 24 gives 111,11.
                emit activated(rect.isValid() ? rect.center() : QCursor::pos());
            });
}

// Defined here because the unique_ptr needs the complete QSystemTrayIcon, which the header only
// declares.
TrayIconStatusItem::~TrayIconStatusItem() = default;

bool TrayIconStatusItem::isTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIconStatusItem::install() {
    m_installed = true;
    // An icon without images would reach the tray as an empty slot: it is shown once it has some.
    if (!m_tray->icon().isNull()) {
        m_tray->show();
    }
}

void TrayIconStatusItem::remove() {
    m_installed = false;
    m_tray->hide();
}

// Tells what the caller asked for, so it can be true while the icon still waits for its images.
bool TrayIconStatusItem::isInstalled() const {
    return m_installed;
}

void TrayIconStatusItem::setAppearance(const StatusItemAppearance& appearance) {
    if (appearance == m_appearance) {
        return;
    }
    // Compared before m_appearance is overwritten, so a change of text alone does not rebuild the
    // icon.
    if (appearance.icon != m_appearance.icon) {
        QIcon icon;
        for (const QImage& image : appearance.icon) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
        m_tray->setIcon(icon);
        // Catches up on an install() that came before there were images.
        if (m_installed && !icon.isNull()) {
            m_tray->show();
        }
    }
    m_appearance = appearance;
    QString toolTip = appearance.toolTipTitle;
    if (!appearance.toolTipText.isEmpty()) {
        // The line break only goes between two texts: "Memory" and "40 %" become two lines, while
        // a text without a title starts at once.
        toolTip += (toolTip.isEmpty() ? QString() : QStringLiteral("\n")) + appearance.toolTipText;
    }
    m_tray->setToolTip(toolTip);
}

std::optional<QRect> TrayIconStatusItem::geometry() const {
    const QRect rect = m_tray->geometry();
    if (!rect.isValid()) {
        return std::nullopt;
    }
    return rect;
}

// Checks from the general to the particular: a tray, a visible icon, a known rectangle, and last a
// screen that the rectangle touches.
StatusItemPlacement TrayIconStatusItem::placement() const {
    if (!isTrayAvailable()) {
        return {false, QStringLiteral("no system tray is available")};
    }
    if (!m_tray->isVisible()) {
        return {false, QStringLiteral("the tray icon is hidden")};
    }
    const auto rect = geometry();
    if (!rect) {
        // Some trays never report a geometry; the icon is shown all the same.
        return {true, QStringLiteral("in the XEmbed tray")};
    }
    const auto description = QStringLiteral("QRect(%1,%2 %3x%4)")
                                 .arg(rect->x())
                                 .arg(rect->y())
                                 .arg(rect->width())
                                 .arg(rect->height());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(*rect)) {
            return {true, description};
        }
    }
    // The icon has a rectangle, but it lies outside every screen, as at -100,-100 with 24 x 24 on
    // a single screen that starts at 0,0.
    return {false, description};
}

} // namespace orvel
