#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// One item of the desktop's menu-bar status area that this application owns.
class MenuBarStatusItem {
public:
    virtual ~MenuBarStatusItem() = default;

    // Its length along the bar, in points.
    [[nodiscard]] virtual double length() const = 0;
    virtual void setLength(double length) = 0;
    // Gives the item its symbol, its accessible description and its click handler. False when
    // the item has no button to carry them.
    virtual bool setButton(const QString& systemImage, const QString& accessibilityDescription,
                           std::function<void()> onClick) = 0;
    // The frame of the window that draws the item; none without a button or a window.
    [[nodiscard]] virtual std::optional<QRectF> windowFrame() const = 0;
    // The frame of the screen that window is on; none when it is not known.
    [[nodiscard]] virtual std::optional<QRectF> windowScreenFrame() const = 0;
};

// The status area where applications keep items in the menu bar and arrange them against each
// other, which is what hiding items behind a separator needs. Interface thread only.
class MenuBarStatusArea {
public:
    virtual ~MenuBarStatusArea() = default;

    // A new item `length` points long whose place the desktop keeps under `autosaveName` from
    // one launch to the next.
    [[nodiscard]] virtual std::unique_ptr<MenuBarStatusItem>
    addItem(double length, const QString& autosaveName) = 0;
    virtual void removeItem(MenuBarStatusItem& item) = 0;
    // The frames of every application's status-item windows, in the desktop's window order;
    // none when the desktop does not hand them out.
    [[nodiscard]] virtual std::optional<QList<QRectF>> statusItemFrames() const = 0;
    // Whether an item added here is placed in the bar among the others, so that a separator can
    // hide what lies beside it.
    [[nodiscard]] virtual bool arrangesItems() const { return true; }

    // This desktop's.
    static MenuBarStatusArea& shared();
};

// Linux desktops have no such area: the tray (StatusNotifierItem, XEmbed) lets an application
// show an icon, but never move or hide other applications' icons, and lists no item windows.
// An item added here therefore exists only as a length: it has no button and no window, so it is
// never placed in a bar, and no status-item window is ever listed.
class UnavailableMenuBarStatusArea final : public MenuBarStatusArea {
public:
    [[nodiscard]] std::unique_ptr<MenuBarStatusItem> addItem(double length,
                                                             const QString& autosaveName) override;
    void removeItem(MenuBarStatusItem&) override {}
    [[nodiscard]] std::optional<QList<QRectF>> statusItemFrames() const override {
        return std::nullopt;
    }
    [[nodiscard]] bool arrangesItems() const override { return false; }
};

// A status area as the test sets it up: whether items get a button, where their window and its
// screen are, and the other items' frames. Additions and removals are counted.
class InProcessMenuBarStatusArea final : public MenuBarStatusArea {
public:
    class Item final : public MenuBarStatusItem {
    public:
        explicit Item(InProcessMenuBarStatusArea& area, double length)
            : m_area(&area)
            , m_length(length) {}
        [[nodiscard]] double length() const override { return m_length; }
        void setLength(double length) override { m_length = length; }
        bool setButton(const QString& systemImage, const QString& accessibilityDescription,
                       std::function<void()> onClick) override {
            if (!m_area->m_hasButton) {
                return false;
            }
            m_systemImage = systemImage;
            m_accessibilityDescription = accessibilityDescription;
            m_onClick = std::move(onClick);
            return true;
        }
        [[nodiscard]] std::optional<QRectF> windowFrame() const override {
            return m_area->m_hasButton ? m_area->m_windowFrame : std::nullopt;
        }
        [[nodiscard]] std::optional<QRectF> windowScreenFrame() const override {
            return windowFrame() ? m_area->m_windowScreenFrame : std::nullopt;
        }

        [[nodiscard]] const QString& systemImage() const { return m_systemImage; }
        [[nodiscard]] const QString& accessibilityDescription() const {
            return m_accessibilityDescription;
        }
        // A click on the item's button, as the user makes it.
        void click() const {
            if (m_onClick) {
                m_onClick();
            }
        }

    private:
        InProcessMenuBarStatusArea* m_area;
        double m_length;
        QString m_systemImage;
        QString m_accessibilityDescription;
        std::function<void()> m_onClick;
    };

    [[nodiscard]] std::unique_ptr<MenuBarStatusItem> addItem(double length,
                                                             const QString& autosaveName) override {
        assertInterfaceThread();
        ++m_added;
        m_autosaveName = autosaveName;
        auto item = std::make_unique<Item>(*this, length);
        m_current = item.get();
        return item;
    }
    void removeItem(MenuBarStatusItem& item) override {
        assertInterfaceThread();
        ++m_removed;
        if (m_current == &item) {
            m_current = nullptr;
        }
    }
    [[nodiscard]] std::optional<QList<QRectF>> statusItemFrames() const override {
        assertInterfaceThread();
        return m_itemFrames;
    }

    // Items get a button whose window has `frame` on a screen with `screenFrame` (none: the
    // window's screen is not known).
    void setButtonWindow(std::optional<QRectF> frame, std::optional<QRectF> screenFrame) {
        m_hasButton = true;
        m_windowFrame = frame;
        m_windowScreenFrame = screenFrame;
    }
    void setItemFrames(std::optional<QList<QRectF>> frames) { m_itemFrames = std::move(frames); }

    [[nodiscard]] int added() const { return m_added; }
    [[nodiscard]] int removed() const { return m_removed; }
    [[nodiscard]] const QString& autosaveName() const { return m_autosaveName; }
    // The item added last, while it is not removed.
    [[nodiscard]] Item* current() const { return m_current; }

private:
    bool m_hasButton = false;
    std::optional<QRectF> m_windowFrame;
    std::optional<QRectF> m_windowScreenFrame;
    std::optional<QList<QRectF>> m_itemFrames;
    int m_added = 0;
    int m_removed = 0;
    QString m_autosaveName;
    Item* m_current = nullptr;
};

} // namespace orvel
