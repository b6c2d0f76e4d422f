#pragma once

#include "ClipboardKit/ClipModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvel {

class NotchText;
class OvMonoLabel;

// What the clipboard history's compact pane shows: its name, the lines the user must know now
// (copies cannot be saved or read, the last paste was not typed), and the clips, newest first.
struct ClipboardPaneSnapshot {
    QString title;
    QStringList notices;
    QList<ClipItem> clips;
};

// The clipboard history's compact pane in the expanded notch: its name, what the user must know,
// then the three newest clips on one line each (a click hands the clip to `onPick`, which puts
// it on the pasteboard and nothing more), or a line saying nothing has been copied yet. It keeps
// its widgets and brings them up to each new snapshot: a row whose clip is still among the
// newest stays.
class ClipboardPaneView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownClips = 3;
    // The most lines a notice wraps to (the longest, at the band's width, takes three).
    static constexpr int noticeLines = 4;

    ClipboardPaneView(const ClipboardPaneSnapshot& snapshot,
                      std::function<void(const ClipItem&)> onPick, QWidget* parent = nullptr);

    void apply(const ClipboardPaneSnapshot& snapshot);

    // The rows' texts as shown, newest first; empty when the empty line is shown.
    [[nodiscard]] QStringList rowTexts() const { return m_rowTexts; }
    // The rows, newest first.
    [[nodiscard]] const QList<QWidget*>& rows() const { return m_rows; }
    // Clicks the row at `index`, as the pointer would.
    void clickRow(int index);

private:
    std::function<void(const ClipItem&)> m_onPick;
    OvMonoLabel* m_title = nullptr;
    QVBoxLayout* m_notices = nullptr;
    NotchText* m_empty = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QList<QWidget*> m_rows;
    QList<ClipItem> m_rowClips;
    QStringList m_rowTexts;
};

} // namespace orvel
