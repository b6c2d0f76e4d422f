#pragma once

#include <QWidget>

class QVBoxLayout;

namespace orvel {

class FocusModule;
class OvPill;

// The Focus module's pane: whether do-not-disturb is on and how often it is read, three lines on
// what Orvel can and cannot do with it, and the permission and settings pills. It keeps no Focus
// state: it follows the module's readings at once; its own state is only whether a permission
// request it started is running.
class FocusFocusedView final : public QWidget {
    Q_OBJECT
public:
    explicit FocusFocusedView(FocusModule& module, QWidget* parent = nullptr);

    // The state texts for the module's readings.
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] bool isRequesting() const { return m_isRequesting; }

    // What the permission pill does: one request at a time.
    void requestPermission();

private:
    void rebuild();
    [[nodiscard]] QWidget* stateRow();
    [[nodiscard]] QWidget* explanation();
    [[nodiscard]] QWidget* actions();
    [[nodiscard]] QWidget* bullet(const QString& symbol, const QString& text, QWidget* parent);

    FocusModule& m_module;
    QVBoxLayout* m_layout;
    bool m_isRequesting = false;
};

} // namespace orvel
