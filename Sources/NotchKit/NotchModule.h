#pragma once

#include "NotchKit/NotchModuleValues.h"
#include "NotchKit/NotchToolDescriptor.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

class QWidget;

namespace orvel {

class NotchController;

// The contract through which every tool plugs into the notch. A module must say who it is, and
// how it starts and stops; everything else has a default, so a module overrides only what it
// offers.
//
// The observed state (the switch, the glyph, the pending event, the wish for attention) lives
// here and changes only through the setters below, which send `changed()` only when the new
// value differs. A module whose other readings (its tool meta, what its views show) change calls
// `notifyChanged()`. The registry relays every `changed()`, so views that read the registry's
// derived values re-read them. Interface thread only.
class NotchModule : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultExpandedMaxWidth = 220;
    static constexpr int defaultExpandedOrder = 100;

    ~NotchModule() override;

    // MARK: required
    // Stable identity: the module's settings key, focus key and registry key; lower case.
    [[nodiscard]] virtual QString id() const = 0;
    [[nodiscard]] virtual QString displayName() const = 0;
    // Starts and stops the module's work (observers, polling, watchers). The registry forwards
    // every switch without remembering whether the module already runs.
    virtual void activate() = 0;
    virtual void deactivate() = 0;

    // Whether the module takes part; the registry consults only enabled modules.
    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);

    // MARK: observed state
    [[nodiscard]] const std::optional<NotchGlyph>& glyph() const { return m_glyph; }
    [[nodiscard]] const std::optional<NotchEvent>& pendingEvent() const { return m_pendingEvent; }
    // Puts the module's glyph before every glyph of its side that does not want attention.
    [[nodiscard]] bool wantsAttention() const { return m_wantsAttention; }

    // MARK: views, each made new for `parent` (the default is an empty view)
    [[nodiscard]] virtual QWidget* glyphView(QWidget* parent);
    [[nodiscard]] virtual QWidget* eventView(QWidget* parent);
    [[nodiscard]] virtual QWidget* expandedView(QWidget* parent);
    [[nodiscard]] virtual QWidget* focusedView(QWidget* parent);

    // MARK: the expanded notch
    [[nodiscard]] virtual NotchPlacement expandedPlacement() const { return NotchPlacement::band; }
    [[nodiscard]] virtual double expandedMaxWidth() const { return defaultExpandedMaxWidth; }
    // Ascending among the modules of one placement.
    [[nodiscard]] virtual int expandedOrder() const { return defaultExpandedOrder; }
    // The size of the module's own pane; a size makes the module focusable.
    [[nodiscard]] virtual std::optional<QSizeF> focusedSize() const { return std::nullopt; }
    // Derived from the focused size; not to be replaced.
    [[nodiscard]] bool canFocus() const { return focusedSize().has_value(); }

    // MARK: the Tools tab
    [[nodiscard]] virtual std::optional<NotchToolDescriptor> toolDescriptor() const {
        return std::nullopt;
    }
    // The tile's second line.
    [[nodiscard]] virtual QString toolMeta() const { return {}; }
    // What a click on the tile does; by default it focuses the module's pane when it has a size.
    virtual void activateTool(NotchController& controller);
    // The tool opens a window of its own rather than a pane.
    [[nodiscard]] virtual bool opensOwnWindow() const { return false; }

signals:
    void changed();

protected:
    // `isEnabled` is the switch's initial position.
    explicit NotchModule(bool isEnabled, QObject* parent = nullptr);

    void setGlyph(const std::optional<NotchGlyph>& glyph);
    void setPendingEvent(const std::optional<NotchEvent>& event);
    void setWantsAttention(bool wantsAttention);
    // For readings that are not stored here (tool meta, view contents).
    void notifyChanged() { emit changed(); }

    // An empty, transparent view of no size.
    [[nodiscard]] static QWidget* emptyView(QWidget* parent);

    // Keeps `view` following this module: after each change the view is handed `snapshot()`, a
    // value it applies to the widgets it keeps. The view knows the value, not the module.
    // Returns `view`.
    template <typename View, typename Snapshot> View* following(View* view, Snapshot snapshot) {
        connect(this, &NotchModule::changed, view,
                [view, snapshot = std::move(snapshot)] { view->setSnapshot(snapshot()); });
        return view;
    }

private:
    bool m_isEnabled;
    std::optional<NotchGlyph> m_glyph;
    std::optional<NotchEvent> m_pendingEvent;
    bool m_wantsAttention = false;
};

} // namespace orvel
