#pragma once

#include "ClipboardKit/ClipModel.h"
#include "OrvelBase/Date.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvel {

class ClipCard;
class ClipboardViewModel;
class OvChip;
class OvPill;

// The clipboard history's large pane in the notch, on the dark surface: the search field, the
// pinboard chips and the capture pill; the matching clips as a scrolling row of cards, or an
// empty state; the keyboard hints and the paste-stack summary. Everything it shows comes from
// the view model and every change goes to it, except pasting, which goes to `onPaste`. It is
// rebuilt (apart from the search field, which keeps its focus and cursor) whenever the view
// model changes; a change of the selection alone only moves the outline (and scrolls the selected
// card into view). Changes that arrive together (a reload announces clips, pinboards and the
// selection) are drawn once, on the next turn of the event loop; reading the view's parts draws
// at once what is still pending.
//
// The keys its hints name act wherever the focus is in the view, the search field included:
// Left and Right move the selection, Return pastes the selected clip, Delete deletes it and
// Ctrl+1 to Ctrl+9 file it on that pinboard (the pinboard hint is shown only while there are
// pinboards).
class ClipboardFocusedView final : public QWidget {
    Q_OBJECT
public:
    ClipboardFocusedView(ClipboardViewModel& model, std::function<void(const ClipItem&)> onPaste,
                         std::function<Date()> now = {}, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* searchField() const { return m_search; }
    [[nodiscard]] QList<OvChip*> chips();
    [[nodiscard]] OvPill* capturePill();
    // The cards built so far: the first few dozen results, more as the row scrolls.
    [[nodiscard]] QList<ClipCard*> cards();
    // The empty state's symbol and text; empty while cards are shown.
    [[nodiscard]] QString emptySymbol();
    [[nodiscard]] QString emptyText();
    // The hints' labels in order, and the summary (empty when none is shown).
    [[nodiscard]] QStringList hintLabels();
    [[nodiscard]] QString shownStackSummary();

    // Copies cannot be read at all: the capture pill says so and switches nothing (false at
    // first).
    void setCaptureUnavailable(bool unavailable);
    // What the user must know about the history now (copies cannot be read, the last paste
    // could not be typed), shown at the end of the hint row; none hides it.
    void setNotice(const std::optional<QString>& notice);
    [[nodiscard]] QString shownNotice();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void scheduleSelection();
    // Outlines the selected card and brings it into view, without building the cards again.
    void showSelection();
    // Draws a pending change now.
    void flush();
    void rebuild();
    void rebuildTopRow();
    void rebuildCards();
    void rebuildHints();
    // Builds the cards of the results up to `upTo` (exclusive) that are not built yet.
    void appendCards(qsizetype upTo);
    // Acts on a key the hints name; false for any other key.
    bool handleKey(const QKeyEvent& event);

    QPointer<ClipboardViewModel> m_model;
    std::function<void(const ClipItem&)> m_onPaste;
    std::function<Date()> m_now;
    QLineEdit* m_search = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QHBoxLayout* m_topRow = nullptr;
    OvPill* m_pill = nullptr;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_cardsArea = nullptr;
    QHBoxLayout* m_cardLayout = nullptr;
    QList<ClipItem> m_results;
    qsizetype m_builtCards = 0;
    QWidget* m_hintRow = nullptr;
    QString m_emptySymbol;
    QString m_emptyText;
    QStringList m_hintLabels;
    QString m_shownSummary;
    bool m_captureUnavailable = false;
    std::optional<QString> m_notice;
    QString m_shownNotice;
    bool m_rebuildPending = false;
    bool m_selectionPending = false;
};

} // namespace orvel
