/*
 * Lays out the clipboard pane and keeps its widgets in step with the view model. Model signals
 * only set a pending flag and queue one flush, which then either reapplies everything through
 * applyModel or just moves the outline through showSelection. Typing and handled keys go to the
 * model, and the view changes only when the model announces the result. m_results is the snapshot
 * of results that the cards are built from, a batch at a time, and m_selectedID tells the card
 * factory which one to outline. The getters flush first, so a caller reads the state that the
 * latest signals asked for.
 */
#include "ClipboardUI/ClipboardFocusedView.h"

#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/NotchKeyedWidgets.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel {

namespace {

constexpr const char* texts = "ClipboardUI";
// Cards built at once: a few screens' worth; the rest follow as the row scrolls or the selection
// moves on, so a long history costs no more to show than a short one.
constexpr qsizetype cardBatch = 30;

// The rounded box behind the search field, with the magnifier in front of it.
class SearchBox final : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent) {
        setMaximumWidth(320);
        // The height is fixed to the size hint, which comes from the layout that the view later
        // sets on this box around the search field.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(Qt::white);
        fill.setAlphaF(0.06F);
        painter.fillPath(ovContinuousRoundedRect(QRectF(rect()), 6), fill);
        const double side = ovSymbolSide(12);
        // The symbol starts 12 pixels in and is centred vertically. The left margin of the field's
        // layout repeats this 12 and symbol side, so the two have to change together.
        ovDrawSymbol(painter, QStringLiteral("magnifyingglass"),
                     QRectF(12, (height() - side) / 2, side, side), Ov::Ink::c400());
    }
};

// The symbol over the text when there is nothing to list.
class EmptyState final : public QWidget {
public:
    explicit EmptyState(QWidget* parent)
        : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void showState(const QString& symbol, const QString& label) {
        // Repaints only for new content, but the widget is shown in either case, because
        // updateCards hides it whenever there are results.
        if (symbol != m_symbol || label != m_label) {
            m_symbol = symbol;
            m_label = label;
            update();
        }
        setVisible(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = ovSymbolSide(24);
        const QFontMetricsF metrics(Ov::UI::control());
        // Symbol, an 8 pixel gap and one text line are centred as a block. With a height of 200, a
        // side of 24 and a line of 16, the total is 48, so the symbol starts at 76 and the text at
        // 108.
        const double total = side + 8 + metrics.height();
        const double top = (height() - total) / 2;
        ovDrawSymbol(painter, m_symbol, QRectF((width() - side) / 2, top, side, side),
                     Ov::Ink::c500(), OvSymbolWeight::light);
        painter.setFont(Ov::UI::control());
        painter.setPen(Ov::Ink::c400());
        painter.drawText(QRectF(0, top + side + 8, width(), metrics.height()), Qt::AlignCenter,
                         m_label);
    }

private:
    QString m_symbol;
    QString m_label;
};

} // namespace

ClipboardFocusedView::ClipboardFocusedView(ClipboardViewModel& model,
                                           std::function<void(const ClipItem&)> onPaste,
                                           std::function<Date()> now, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_onPaste(std::move(onPaste))
    , m_now(std::move(now))
    // A card is kept while its clip is listed as it was; a clip that changed (filed on a
    // pinboard) has another key, so its card is made again. Only its pinboard changes under
    // one id: the key leaves out the clip's text, megabytes long for a large copy and keyed on
    // every keystroke of a search.
    , m_hints({[](const Hint& hint) { return hint.first; },
               [this](const Hint& hint) { return makeHint(hint.first, hint.second); },
               [](QWidget& widget, const Hint& hint) {
                   // makeHint puts a QLabel in each hint, and this lookup relies on it: the result
                   // is used without a null test.
                   widget.findChild<QLabel*>()->setText(hint.second);
               }})
    , m_cards({[](const ClipItem& clip) {
                   // An unfiled clip's key ends at the '#', and a filed one has the pinboard's id
                   // after it, so filing, moving or unfiling a clip changes the key.
                   return clip.id.toString() + u'#' +
                          (clip.pinboardID ? clip.pinboardID->toString() : QString());
               },
               [this](const ClipItem& clip) { return makeCard(clip, clip.id == m_selectedID); },
               [this](ClipCard& card, const ClipItem& clip) {
                   // A kept card takes its outline from m_selectedID, which is why showCards sets
                   // that before it applies the list.
                   card.setSelected(clip.id == m_selectedID);
               }}) {
    setOvSurface(this, OvSurfaceKind::dark);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(12);

    m_topRow = new QHBoxLayout;
    m_topRow->setSpacing(12);
    auto* box = new SearchBox(this);
    auto* boxRow = new QHBoxLayout(box);
    // The left margin leaves room for what SearchBox paints: 12 pixels, the symbol's side, then 7
    // pixels before the text.
    boxRow->setContentsMargins(12 + static_cast<int>(ovSymbolSide(12)) + 7, 7, 12, 7);
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("clipboard.search"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(localized(texts, QStringLiteral("ara…")));
    m_search->setFont(Ov::UI::body());
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Ov::Paper::c100());
    palette.setColor(QPalette::PlaceholderText, Ov::Ink::c500());
    m_search->setPalette(palette);
    // Matters on macOS only, where the native focus ring would otherwise be drawn around the field
    // inside its own box.
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setText(model.query());
    // The field keeps the focus while the user types; the list's keys are taken before it.
    m_search->installEventFilter(this);
    boxRow->addWidget(m_search);
    // textEdited fires for the user's edits but not for setText, so when applyModel writes the
    // model's query into the field it does not come back here as a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& query) {
        if (m_model) {
            m_model->setQuery(query);
        }
    });
    m_topRow->addWidget(box, 1);
    m_topRow->addSpacing(8);
    m_topRow->addStretch(0);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(6);
    // updateTopRow appends the capture pill to m_topRow later, so the pill ends up after the
    // chips.
    m_topRow->addLayout(m_chipRow);
    m_root->addLayout(m_topRow);

    // The row of cards, or the empty state in its place.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not disable them: the horizontal one still holds the scroll position
    // and range that the handler below reads.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row fills the viewport while its cards fit, and grows past it when they need more width,
    // which gives the scroll bar its range.
    m_scroll->setWidgetResizable(true);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* row = new QWidget(m_scroll);
    m_cardLayout = new QHBoxLayout(row);
    m_cardLayout->setContentsMargins(0, 2, 0, 2);
    m_cardLayout->setSpacing(12);
    // Keeps a short row of cards at the left. It has to stay the last item, as cards are placed
    // from index 0 in front of it.
    m_cardLayout->addStretch(1);
    m_scroll->setWidget(row);
    // More cards are built as the row is scrolled towards its end.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Acts within one viewport width of the end. With a maximum of 5000 and a viewport of 800,
        // scrolling to 4200 or beyond raises 30 built cards to 60, or to the number of results if
        // that is smaller.
        if (value >= m_scroll->horizontalScrollBar()->maximum() - m_scroll->viewport()->width()) {
            appendCards(m_cards.widgets().size() + cardBatch);
        }
    });
    // The scroll area and the empty state have the same stretch, and updateCards shows one and
    // hides the other; a hidden widget takes no room in the layout.
    m_root->addWidget(m_scroll, 1);
    m_empty = new EmptyState(this);
    m_root->addWidget(m_empty, 1);

    // The selection moves with every arrow key: it only moves the outline. Everything else the
    // view shows is brought up to date.
    for (const auto signal :
         {&ClipboardViewModel::queryChanged, &ClipboardViewModel::selectedPinboardChanged,
          &ClipboardViewModel::pausedChanged, &ClipboardViewModel::itemsChanged,
          &ClipboardViewModel::pinboardsChanged, &ClipboardViewModel::stackChanged}) {
        // The list is deduced as one type, so a signal added to it must have the same signature as
        // the others.
        connect(&model, signal, this, &ClipboardFocusedView::scheduleUpdate);
    }
    connect(&model, &ClipboardViewModel::selectionChanged, this,
            &ClipboardFocusedView::scheduleSelection);
    // Called directly and not queued, so the chips, pill, cards and hints exist by the time the
    // constructor returns. It needs the layouts built above.
    applyModel();
}

// Queues at most one flush for a burst of signals. If a selection flush is already queued, a
// second one is added, and whichever runs later finds both flags cleared and does nothing.
void ClipboardFocusedView::scheduleUpdate() {
    if (m_updatePending) {
        return;
    }
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &ClipboardFocusedView::flush, Qt::QueuedConnection);
}

void ClipboardFocusedView::scheduleSelection() {
    // A flush is already on its way in both cases, so recording the flag is enough. A pending full
    // update marks the selected card as well.
    if (m_selectionPending || m_updatePending) {
        m_selectionPending = true;
        return;
    }
    m_selectionPending = true;
    QMetaObject::invokeMethod(this, &ClipboardFocusedView::flush, Qt::QueuedConnection);
}

// A full update takes precedence and absorbs a pending selection change. The flags are cleared
// before the work starts, so a signal raised during that work queues a new flush and is not lost.
// Getters call this too, after which the queued call has nothing left to do.
void ClipboardFocusedView::flush() {
    if (m_updatePending) {
        m_updatePending = false;
        m_selectionPending = false;
        applyModel();
    } else if (m_selectionPending) {
        m_selectionPending = false;
        showSelection();
    }
}

void ClipboardFocusedView::showSelection() {
    if (!m_model || m_results.isEmpty()) {
        return;
    }
    // The selection may move past the cards built so far. With 30 cards built and the selection at
    // index 30, cards are built up to 60, or to the end of the results.
    if (m_model->selection() >= m_cards.widgets().size()) {
        appendCards(m_model->selection() + cardBatch);
        // The row takes its new width now, so the card can be scrolled to.
        // (the new cards are shown and laid out, and the scroll range follows).
        QCoreApplication::sendPostedEvents();
    }
    // Fetched after the posted events have run, because these can include queued calls that change
    // the cards.
    const QList<ClipCard*>& cards = m_cards.widgets();
    for (qsizetype index = 0; index < cards.size(); ++index) {
        // Each card is told whether it is selected, which also clears the previous outline. With a
        // selection outside the row, no card keeps one.
        const bool selected = index == m_model->selection();
        cards[index]->setSelected(selected);
        if (selected) {
            // Scrolls only as far as needed and leaves 12 pixels beside the card, the same as the
            // gap between cards.
            m_scroll->ensureWidgetVisible(cards[index], 12, 0);
        }
    }
}

// The pill exists from construction on, since the first applyModel creates it, and the same object
// is returned from then on.
OvPill* ClipboardFocusedView::capturePill() {
    flush();
    return m_pill;
}

QString ClipboardFocusedView::emptySymbol() {
    flush();
    return m_emptySymbol;
}

QString ClipboardFocusedView::emptyText() {
    flush();
    return m_emptyText;
}

QStringList ClipboardFocusedView::hintLabels() {
    flush();
    return m_hintLabels;
}

QString ClipboardFocusedView::shownStackSummary() {
    flush();
    return m_shownSummary;
}

void ClipboardFocusedView::setCaptureUnavailable(bool unavailable) {
    // An unchanged value schedules nothing. A changed one reaches the pill with the next flush,
    // where it outranks the paused state.
    if (unavailable != m_captureUnavailable) {
        m_captureUnavailable = unavailable;
        scheduleUpdate();
    }
}

void ClipboardFocusedView::setNotice(const std::optional<QString>& notice) {
    // No notice and an empty one count as different here, though updateHints hides the label for
    // both.
    if (notice != m_notice) {
        m_notice = notice;
        scheduleUpdate();
    }
}

QString ClipboardFocusedView::shownNotice() {
    flush();
    return m_shownNotice;
}

QList<OvChip*> ClipboardFocusedView::chips() {
    flush();
    QList<OvChip*> found;
    for (int index = 0; index < m_chipRow->count(); ++index) {
        // Layout items that are not chips are skipped; the cast gives null for an item without a
        // widget.
        if (auto* chip = qobject_cast<OvChip*>(m_chipRow->itemAt(index)->widget())) {
            found.append(chip);
        }
    }
    return found;
}

// Returns a list of pointers to widgets the view goes on managing. A later update may drop some of
// these cards, so the list should not be kept across changes of the model.
QList<ClipCard*> ClipboardFocusedView::cards() {
    flush();
    return m_cards.widgets();
}

void ClipboardFocusedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Puts the focus in the search field at each showing, so typing filters at once, while the
    // event filter still lets the list's keys through to handleKey.
    m_search->setFocus(Qt::OtherFocusReason);
}

void ClipboardFocusedView::keyPressEvent(QKeyEvent* event) {
    // Serves keys that arrive while the focus is outside the search field. Keys not handled go to
    // the base class, which leaves them to the parent widget.
    if (handleKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ClipboardFocusedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search) {
        // Returning true keeps the key from the field. Plain Left, Right and Delete therefore act
        // on the list and not on the typed text, while Backspace still edits it.
        if (event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
        // Keeps a shortcut of the window from taking the keys the list answers to.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting a ShortcutOverride claims the key for the focused widget: Qt then delivers
            // it as an ordinary KeyPress, which the branch above passes to handleKey, instead of
            // triggering a shortcut.
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ours = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              key->key() == Qt::Key_Delete ||
                              ((key->modifiers() & Qt::ControlModifier) != 0 &&
                               key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9);
            if (ours) {
                event->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ClipboardFocusedView::handleKey(const QKeyEvent& event) {
    if (!m_model) {
        return false;
    }
    // The keypad and group-switch flags say where a key comes from, not that a modifier is held.
    // Without removing them, Enter or Ctrl with a digit on the number pad would fail the exact
    // comparisons below.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const int key = event.key();
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Converts the digit to a zero-based index: Ctrl+1 gives 0 and Ctrl+9 gives 8. The key
        // counts as handled whatever the model does with the index.
        m_model->assign(key - Qt::Key_1);
        return true;
    }
    // Leaves combinations such as Shift+Left or Ctrl+V to the search field, where they select or
    // paste text.
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    switch (key) {
    case Qt::Key_Left:
        m_model->moveSelection(-1);
        return true;
    case Qt::Key_Right:
        m_model->moveSelection(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holds its own copy of the clip, which stays valid if the callback changes the model's
        // list. With nothing selected, the key is still consumed and does not reach the field.
        if (const std::optional<ClipItem> selected = m_model->selectedItem()) {
            if (m_onPaste) {
                m_onPaste(*selected);
            }
        }
        return true;
    case Qt::Key_Delete:
        if (const std::optional<ClipItem> selected = m_model->selectedItem()) {
            m_model->deleteItem(*selected);
        }
        return true;
    default:
        return false;
    }
}

void ClipboardFocusedView::applyModel() {
    if (!m_model) {
        return;
    }
    // setText moves the cursor to the end and drops the undo history, so it runs only when the
    // query differs from the text, not after each keystroke the model has already taken.
    if (m_search->text() != m_model->query()) {
        m_search->setText(m_model->query());
    }
    updateTopRow();
    updateCards();
    updateHints();
}

void ClipboardFocusedView::updateTopRow() {
    ClipboardViewModel* model = m_model;
    QList<std::pair<QUuid, QString>> pinboards;
    for (const Pinboard& pinboard : model->pinboards()) {
        pinboards.append({pinboard.id, pinboard.name});
    }
    // The comparison covers ids and names, so a renamed pinboard rebuilds the chips too. The count
    // test makes the first call add the leading chip even when there are no pinboards and both
    // lists are empty.
    if (pinboards != m_chipPinboards || m_chipRow->count() == 0) {
        // Other pinboards: other chips.
        clearPaneLayout(m_chipRow);
        m_chipRow->addWidget(new OvChip(
            localized(texts, QStringLiteral("Tümü")), false,
            [model] { model->setSelectedPinboard(std::nullopt); }, this));
        for (const auto& [id, name] : pinboards) {
            m_chipRow->addWidget(new OvChip(
                name, false, [model, id] { model->setSelectedPinboard(id); }, this));
        }
        // Stored in the order the chips were added, because the selection loop below finds a
        // chip's pinboard by its position.
        m_chipPinboards = pinboards;
    }
    for (int index = 0; index < m_chipRow->count(); ++index) {
        if (auto* chip = qobject_cast<OvChip*>(m_chipRow->itemAt(index)->widget())) {
            // Chip 0 stands for no pinboard filter, and chip n for entry n - 1: the chip at index
            // 3 is outlined when the third pinboard is selected.
            chip->setSelected(index == 0 ? !model->selectedPinboard().has_value()
                                         : model->selectedPinboard() ==
                                               m_chipPinboards.at(index - 1).first);
        }
    }
    // The pill says one of three things, told to the one pill in place: a pill just clicked keeps
    // the keyboard focus and the pointer's hover.
    const bool paused = model->isPaused();
    // Unavailable capture wins over paused. m_pillState starts at -1, which matches none of these
    // values, so the first call always goes on to create the pill.
    const int state = m_captureUnavailable ? 2 : paused ? 1 : 0;
    // Leaves the whole method, so updates for other parts of the top row have to come before this
    // point.
    if (state == m_pillState) {
        return;
    }
    m_pillState = state;
    if (m_pill == nullptr) {
        m_pill = new OvPill(QString(), std::nullopt, OvPill::Tone::neutral, {}, this);
        m_topRow->addWidget(m_pill);
    }
    if (m_captureUnavailable) {
        // Nothing is recorded either way: pausing would promise what does not happen.
        m_pill->setTitle(localized(texts, QStringLiteral("Yakalanamıyor")));
        m_pill->setSystemImage(QStringLiteral("exclamationmark.triangle"));
        m_pill->setTone(OvPill::Tone::warning);
        m_pill->setAction({});
    } else {
        m_pill->setTitle(paused ? localized(texts, QStringLiteral("Duraklatıldı"))
                                : localized(texts, QStringLiteral("Yakalıyor")));
        m_pill->setSystemImage(paused ? QStringLiteral("pause.fill")
                                      : QStringLiteral("record.circle"));
        m_pill->setTone(paused ? OvPill::Tone::warning : OvPill::Tone::neutral);
        // The click only changes the model. The pill gets its new title and symbol when
        // pausedChanged leads to the next update.
        m_pill->setAction([model] { model->togglePaused(); });
    }
}

void ClipboardFocusedView::updateCards() {
    const QList<ClipItem> results = m_model->results();
    // The cards are indexed against this snapshot until the next full update, so batches added
    // while scrolling continue the same list.
    m_results = results;
    if (results.isEmpty()) {
        const bool searching = !m_model->query().isEmpty();
        m_emptySymbol =
            searching ? QStringLiteral("magnifyingglass") : QStringLiteral("doc.on.clipboard");
        m_emptyText = searching ? localized(texts, QStringLiteral("Eşleşen bir şey yok"))
                                : localized(texts, QStringLiteral("Pano geçmişi boş"));
        m_scroll->hide();
        static_cast<EmptyState*>(m_empty)->showState(m_emptySymbol, m_emptyText);
    } else {
        m_emptySymbol.clear();
        m_emptyText.clear();
        m_empty->hide();
        m_scroll->show();
    }
    const qsizetype selection = m_model->selection();
    // Covers everything up to the selection plus one batch. With 200 results, a selection of -1
    // gives 30, 0 gives 31 and 50 gives 81; with 12 results each gives 12. Without results it is
    // 0, and the call below empties the row.
    const qsizetype end =
        std::min(std::max<qsizetype>(selection + 1, 0) + cardBatch, results.size());
    showCards(end);
}

// The count must not exceed the size of m_results, since first() requires that; both callers cap
// it.
void ClipboardFocusedView::showCards(qsizetype count) {
    const qsizetype selection = m_model->selection();
    // Set before apply, because the functions that make and update cards read it. A selection
    // outside the results gives a null id, which outlines no card with a real id.
    m_selectedID =
        selection >= 0 && selection < m_results.size() ? m_results[selection].id : QUuid();
    // Not deleted at once, a card that goes: it may be the one whose menu asked for the change.
    if (m_cards.apply(m_results.first(count))) {
        // Before the stretch that closes the row.
        placeInOrder(*m_cardLayout, m_cards.widgets(), 0, Qt::AlignVCenter);
    }
}

// The callbacks capture the clip by value, so a card can still paste or delete its clip after
// m_results has been replaced. The card is a child of the scrolled row.
ClipCard* ClipboardFocusedView::makeCard(const ClipItem& clip, bool selected) {
    ClipboardViewModel* model = m_model;
    return new ClipCard(
        clip, selected,
        [this, clip] {
            if (m_onPaste) {
                m_onPaste(clip);
            }
        },
        [model, clip] { model->deleteItem(clip); }, m_now, m_cardLayout->parentWidget());
}

void ClipboardFocusedView::appendCards(qsizetype upTo) {
    if (!m_model) {
        return;
    }
    // upTo is a total, not a number to add: with 30 cards, 45 results and an upTo of 60, the row
    // grows to 45.
    const qsizetype end = std::min(upTo, m_results.size());
    // Only ever lengthens the row. Once all results have cards, further scrolling passes through
    // here without work.
    if (end > m_cards.widgets().size()) {
        showCards(end);
    }
}

void ClipboardFocusedView::updateHints() {
    QList<std::pair<QString, QString>> hints{
        {QStringLiteral("← →"), localized(texts, QStringLiteral("gez"))},
        {QStringLiteral("⏎"), m_model->pasteHint()},
    };
    // Filing needs a pinboard to file on.
    if (!m_model->pinboards().isEmpty()) {
        hints.append(
            {QStringLiteral("Ctrl+1-9"), localized(texts, QStringLiteral("pinboard'a at"))});
    }
    hints.append({QStringLiteral("Delete"), localized(texts, QStringLiteral("sil"))});
    // Collected in display order for hintLabels, which reports the captions without the key names.
    QStringList labels;
    for (const auto& hint : hints) {
        labels.append(hint.second);
    }
    const QString notice = m_notice.value_or(QString());
    const QString summary = m_model->stackSummary();
    // Must come before the hints are applied, because makeHint uses m_hintRow as the parent of
    // each hint.
    if (m_hintRow == nullptr) {
        // Made once: the hints, then the notice and the stack's summary at the far end.
        m_hintRow = new QWidget(this);
        auto* layout = new QHBoxLayout(m_hintRow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        // Hints are placed from index 0, in front of this stretch, so the notice and the summary
        // stay at the far end however many hints there are.
        layout->addStretch(1);
        m_noticeLabel = new QLabel(m_hintRow);
        m_noticeLabel->setObjectName(QStringLiteral("clipboard.notice"));
        m_noticeLabel->setFont(Ov::UI::caption());
        QPalette palette = m_noticeLabel->palette();
        palette.setColor(QPalette::WindowText, Ov::Paper::c100());
        m_noticeLabel->setPalette(palette);
        layout->addWidget(m_noticeLabel, 0, Qt::AlignVCenter);
        m_summaryLabel = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), m_hintRow);
        layout->addWidget(m_summaryLabel, 0, Qt::AlignVCenter);
        m_root->addWidget(m_hintRow);
    }
    // A hint keeps its widget while its key is named; its caption follows.
    if (m_hints.apply(hints)) {
        // The cast holds because the row's layout is created above as a QHBoxLayout; another
        // layout type there would need a change here.
        placeInOrder(*static_cast<QHBoxLayout*>(m_hintRow->layout()), m_hints.widgets(), 0,
                     Qt::AlignVCenter);
    }
    m_hintLabels = labels;
    m_shownNotice = notice;
    m_noticeLabel->setText(notice);
    // Hidden when empty, so the layout reserves neither width nor spacing for it; the summary
    // below is treated the same way.
    m_noticeLabel->setHidden(notice.isEmpty());
    m_shownSummary = summary;
    m_summaryLabel->setText(summary);
    m_summaryLabel->setHidden(summary.isEmpty());
}

QWidget* ClipboardFocusedView::makeHint(const QString& key, const QString& label) {
    auto* hint = new QWidget(m_hintRow);
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new OvKeyCap(key, hint), 0, Qt::AlignVCenter);
    auto* caption = new QLabel(label, hint);
    caption->setFont(Ov::UI::caption());
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, Ov::Ink::c500());
    caption->setPalette(palette);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    return hint;
}

} // namespace orvel
