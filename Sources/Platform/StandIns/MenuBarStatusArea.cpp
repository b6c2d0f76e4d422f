/*
 * Provides the process-wide status area, whose items remember a length and nothing more. Callers
 * must cope with a refused button and absent frames on every item it hands out.
 */
#include "Platform/StandIns/MenuBarStatusArea.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

namespace {

class LengthOnlyItem final : public MenuBarStatusItem {
public:
    explicit LengthOnlyItem(double length)
        : m_length(length) {}
    [[nodiscard]] double length() const override { return m_length; }
    void setLength(double length) override { m_length = length; }
    // The click handler is discarded along with the rest, so it never runs.
    bool setButton(const QString&, const QString&, std::function<void()>) override { return false; }
    [[nodiscard]] std::optional<QRectF> windowFrame() const override { return std::nullopt; }
    [[nodiscard]] std::optional<QRectF> windowScreenFrame() const override { return std::nullopt; }

private:
    double m_length;
};

} // namespace

std::unique_ptr<MenuBarStatusItem> UnavailableMenuBarStatusArea::addItem(double length,
                                                                         const QString&) {
    assertInterfaceThread();
    return std::make_unique<LengthOnlyItem>(length);
}

MenuBarStatusArea& MenuBarStatusArea::shared() {
    assertInterfaceThread();
    // Created on the first call and never deleted, so the reference stays valid even while static
    // objects are being destroyed at exit.
    static auto* area = new UnavailableMenuBarStatusArea();
    return *area;
}

} // namespace orvel
