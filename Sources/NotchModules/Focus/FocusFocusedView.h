#pragma once

#include <QWidget>

class QVBoxLayout;

namespace orvel {

class FocusModule;
class OvPill;

// The Focus module's pane: whether do-not-disturb is on, which of the desktop's switches told it
// and how often it is read (or, plainly, that this desktop does not tell it), three lines on what
// Orvel can and cannot do with it, and a pill to the desktop's notification settings where there
// are some. Nothing here asks for a permission: the desktop needs none. It keeps no Focus state:
// it follows the module's readings at once.
class FocusFocusedView final : public QWidget {
    Q_OBJECT
public:
    explicit FocusFocusedView(FocusModule& module, QWidget* parent = nullptr);

    // The state texts for the module's readings; the source is empty while nothing tells.
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QString sourceText() const;

private:
    void rebuild();
    [[nodiscard]] QWidget* stateRow();
    [[nodiscard]] QWidget* explanation();
    [[nodiscard]] QWidget* actions();
    [[nodiscard]] QWidget* bullet(const QString& symbol, const QString& text, QWidget* parent);

    FocusModule& m_module;
    QVBoxLayout* m_layout;
};

} // namespace orvel
