#pragma once

#include <QPointer>
#include <QWidget>

namespace orvel {

class ClipboardModule;

// The clipboard module's compact pane in the expanded notch: its name, then the three newest
// clips on one line each (a click puts the clip on the pasteboard and nothing more), or a line
// saying nothing has been copied yet. Redrawn whenever the clips change.
class ClipboardPaneView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownClips = 3;

    explicit ClipboardPaneView(ClipboardModule& module, QWidget* parent = nullptr);

    // The rows' texts as shown, newest first; empty when the empty line is shown.
    [[nodiscard]] QStringList rowTexts() const { return m_rowTexts; }
    // Clicks the row at `index`, as the pointer would.
    void clickRow(int index);

private:
    void rebuild();

    QPointer<ClipboardModule> m_module;
    QWidget* m_body = nullptr;
    QStringList m_rowTexts;
};

} // namespace orvel
