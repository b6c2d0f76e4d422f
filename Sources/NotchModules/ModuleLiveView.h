#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvel {

class NotchModule;

// A module view that follows its module: the host builds a view once when it shows it, while
// the module's reading may change under it (a second key press, a late level). The content is
// built by `build` into this widget's layout, and built again on every change of the module.
class ModuleLiveView final : public QWidget {
    Q_OBJECT

public:
    // `build` fills the given (empty) widget; it is called at once and after each change.
    ModuleLiveView(NotchModule& module, std::function<void(QWidget& content)> build,
                   QWidget* parent = nullptr);

    // The current content (replaced on each rebuild).
    [[nodiscard]] QWidget* content() const { return m_content; }

private:
    void rebuild();

    QPointer<NotchModule> m_module;
    std::function<void(QWidget&)> m_build;
    QWidget* m_content = nullptr;
};

} // namespace orvel
