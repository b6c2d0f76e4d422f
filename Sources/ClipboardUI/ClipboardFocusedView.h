#pragma once

#include "ClipboardKit/ClipModel.h"
#include "OrvelBase/Date.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvel {

class ClipCard;
class ClipboardViewModel;
class OvChip;
class OvMonoLabel;
class OvPill;

// The clipboard history's large pane in the notch, on the dark surface: the search field, the
// pinboard chips and the capture pill; the matching clips as a scrolling row of cards, or an
// empty state; the keyboard hints and the paste-stack summary. Everything it shows comes from
// the view model and every change goes to it, except pasting, which goes to `onPaste`. It keeps
// its widgets and brings them up to date when the view model changes: the cards by clip (a card
// whose clip is still listed, unchanged, stays and only moves to its place), the chips while the
// pinboards stay the same, the hints while what they say stays the same, and the one capture
// pill takes what it says in place; a change of the selection alone only moves the outline (and
// scrolls the selected card into view). Changes that arrive together (a reload announces clips,
// pinboards and the selection) are applied once, on the next turn of the event loop; reading the
// view's parts applies at once what is still pending.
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
    void scheduleUpdate();
    void scheduleSelection();
    // Outlines the selected card and brings it into view, without touching the others.
    void showSelection();
    // Applies a pending change now.
    void flush();
    void applyModel();
    void updateTopRow();
    void updateCards();
    void updateHints();
    // Builds the cards of the results up to `upTo` (exclusive) that are not built yet.
    void appendCards(qsizetype upTo);
    // Shows the first `count` results as cards, keeping the cards of those shown before.
    void showCards(qsizetype count);
    // A key cap and its caption.
    [[nodiscard]] QWidget* makeHint(const QString& key, const QString& label);
    [[nodiscard]] ClipCard* makeCard(const ClipItem& clip, bool selected);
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
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_cardLayout = nullptr;
    QWidget* m_empty = nullptr;
    QList<ClipItem> m_results;
    // The hints under the cards, by their keys.
    using Hint = std::pair<QString, QString>;
    NotchKeyedWidgets<Hint> m_hints;
    QLabel* m_noticeLabel = nullptr;
    OvMonoLabel* m_summaryLabel = nullptr;
    // The selected clip, for the cards made or kept.
    QUuid m_selectedID;
    // The cards built, in the order of m_results (the first of them).
    NotchKeyedWidgets<ClipItem, ClipCard> m_cards;
    // What the chips were made for and what the pill says.
    QList<std::pair<QUuid, QString>> m_chipPinboards;
    int m_pillState = -1;
    QWidget* m_hintRow = nullptr;
    QString m_emptySymbol;
    QString m_emptyText;
    QStringList m_hintLabels;
    QString m_shownSummary;
    bool m_captureUnavailable = false;
    std::optional<QString> m_notice;
    QString m_shownNotice;
    bool m_updatePending = false;
    bool m_selectionPending = false;
};

} // namespace orvel
