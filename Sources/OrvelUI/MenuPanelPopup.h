#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace orvel {

// Where the panel goes for an anchor (the tray item's rectangle, or the point clicked) on a
// screen whose free area is `available`: beside the anchor on the side away from the panel
// (tray) it sits in (below a top panel, above a bottom one, to the right of a left one, to the
// left of a right one), centred on the anchor along that edge, and kept inside the free area.
[[nodiscard]] QPoint menuPanelPosition(QSize panel, QRect anchor, QRect available);

// The window that shows the menu panel next to the tray item. It is a popup: a click anywhere
// outside it, Escape, or losing the focus closes it; `closed` then tells the owner, once per
// showing, whoever closed it.
class MenuPanelPopup final : public QWidget {
    Q_OBJECT

public:
    // Takes `content` as its only child.
    explicit MenuPanelPopup(QWidget* content);

    [[nodiscard]] QWidget* content() const { return m_content; }
    [[nodiscard]] bool isShown() const { return isVisible(); }
    [[nodiscard]] QRect anchor() const { return m_anchor; }

    // Shows the popup beside `anchor` (screen coordinates) and gives it the focus.
    void showBeside(const QRect& anchor);
    // Closes the popup (and reports it closed).
    void performClose();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    QWidget* m_content;
    QRect m_anchor;
    bool m_reportedClosed = true;
};

} // namespace orvel
