#pragma once

#include <QList>

class QScreen;

namespace orvel {

// The screens an overlay may cover. The system's list by default; tests hand in their own.
class OverlayScreens {
public:
    virtual ~OverlayScreens() = default;
    // Every screen, in the system's order.
    [[nodiscard]] virtual QList<QScreen*> screens() const = 0;
    // The main screen, or nullptr when there is none.
    [[nodiscard]] virtual QScreen* primaryScreen() const = 0;

    // The application's screens (QGuiApplication).
    [[nodiscard]] static const OverlayScreens& system();
};

// A fixed list, for tests (also the empty one: a machine without a usable screen).
class FixedOverlayScreens final : public OverlayScreens {
public:
    FixedOverlayScreens(QList<QScreen*> screens, QScreen* primary)
        : m_screens(std::move(screens))
        , m_primary(primary) {}
    [[nodiscard]] QList<QScreen*> screens() const override { return m_screens; }
    [[nodiscard]] QScreen* primaryScreen() const override { return m_primary; }

private:
    QList<QScreen*> m_screens;
    QScreen* m_primary;
};

} // namespace orvel
