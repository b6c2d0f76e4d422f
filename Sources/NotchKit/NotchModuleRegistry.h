#pragma once

#include "NotchKit/NotchModuleValues.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvel {

class NotchModule;

// A module paired with one of its values (its winning event, a chosen glyph).
template <typename Value> struct NotchModuleValue {
    NotchModule* module = nullptr;
    Value value;

    friend bool operator==(const NotchModuleValue&, const NotchModuleValue&) = default;
};

// Holds the notch's modules in registration order and answers the host's questions with fixed
// rules: which module's event wins the hint band, which glyphs stand beside the calm notch, which
// modules fill the chrome row and the Tools tab. Candidates are walked in registration order and
// every tie goes to the module registered first. Derived answers are computed on every read.
//
// The registry does not own its modules (their owner does); a module destroyed while registered
// drops out of every answer. Interface thread only.
class NotchModuleRegistry final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultMaximumGlyphsPerSide = 2;

    explicit NotchModuleRegistry(QObject* parent = nullptr);
    ~NotchModuleRegistry() override;

    // Every registered module, in registration order.
    [[nodiscard]] QList<NotchModule*> modules() const;
    [[nodiscard]] int maximumGlyphsPerSide() const { return m_maximumGlyphsPerSide; }
    void setMaximumGlyphsPerSide(int maximum);

    // Adds `module` and activates it when it is enabled. A module whose id is already registered
    // is ignored: neither stored nor activated.
    void registerModule(NotchModule& module);
    // Sets the first module with `id` on or off and activates or deactivates it, whatever its
    // previous state; an unknown id changes nothing.
    void setEnabled(bool enabled, const QString& id);
    // Every enabled module, in registration order.
    void activateAll();
    // Every registered module, enabled or not, in registration order.
    void deactivateAll();

    // The enabled module whose pending event has the highest priority.
    [[nodiscard]] std::optional<NotchModuleValue<NotchEvent>> winningEvent() const;
    // The glyphs beside `side` of the calm notch, best first, at most maximumGlyphsPerSide().
    [[nodiscard]] QList<NotchModuleValue<NotchGlyph>> glyphs(NotchGlyph::Side side) const;
    // Enabled modules by placement, in expandedOrder (stable).
    [[nodiscard]] QList<NotchModule*> bandModules() const;
    [[nodiscard]] QList<NotchModule*> chromeModules() const;
    // Enabled modules that have a tool descriptor, in the descriptor's order (stable).
    [[nodiscard]] QList<NotchModule*> toolModules() const;
    // The first registered module with `id`, enabled or not.
    [[nodiscard]] NotchModule* module(const QString& id) const;

signals:
    void modulesChanged();
    void maximumGlyphsPerSideChanged();
    // A registered module's state changed: every derived answer may differ.
    void moduleChanged(NotchModule* module);

private:
    [[nodiscard]] QList<NotchModule*> placed(NotchPlacement placement) const;

    QList<QPointer<NotchModule>> m_modules;
    int m_maximumGlyphsPerSide = defaultMaximumGlyphsPerSide;
};

} // namespace orvel
