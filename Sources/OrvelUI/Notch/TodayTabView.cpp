/*
 * Shows a DayAgenda as a header, a day strip, hour labels and a row of cards. A new agenda or a
 * click changes the agenda, the open conflict or the list of reserved blocks, and refresh() then
 * brings the widgets into line with them. Within refresh(), settle() has to run first, because it
 * decides the open conflict and the offered block that the cards are made from. Hour labels and
 * cards live in keyed sets that update what is kept, and the pointers to the cards' buttons are
 * looked up again on each pass.
 */
#include "OrvelUI/Notch/TodayTabView.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/Notch/AgendaSummaryText.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/PanelWidgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// The moment is moved into the calendar's time zone first, so the text follows the calendar even
// where the machine is set to another zone.
QString shortTimeIn(Date date, const Calendar& calendar, const QLocale& locale) {
    return locale.toString(date.toQDateTime().toTimeZone(calendar.timeZone()).time(),
                           QLocale::ShortFormat);
}

} // namespace

// The row under the day strip: each hour label centred where its hour lies on the strip's
// track, so a label stands over the meetings at its hour; a label at either end is pulled in
// just far enough to be whole.
class TodayHourAxis final : public QWidget {
public:
    explicit TodayHourAxis(QWidget* parent)
        : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Labels and fractions are paired by index. The geometry update tells the layout that the
    // tallest label may have changed; place() is also called directly, because a row that keeps
    // its size gets no resize event and would leave new labels where they were.
    void setMarks(QList<QWidget*> labels, QList<double> fractions) {
        m_labels = std::move(labels);
        m_fractions = std::move(fractions);
        updateGeometry();
        place();
    }

    // The width is left to the layout, and the tallest label gives the height, which the fixed
    // vertical policy then holds. Without labels the row has no height.
    [[nodiscard]] QSize sizeHint() const override {
        int height = 0;
        for (const QWidget* label : m_labels) {
            height = std::max(height, label->sizeHint().height());
        }
        return {0, height};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place() {
        // The strip's track is inset by the now marker's reach on each side.
        const double left = OvDayStrip::markerReach.left();
        // Held at zero so that a row narrower than the two insets does not turn the track around.
        const double track = std::max(0.0, width() - left - OvDayStrip::markerReach.right());
        for (qsizetype index = 0; index < m_labels.size(); ++index) {
            QWidget* label = m_labels[index];
            const QSize size = label->sizeHint();
            // With left 4, a track of 200 and a label 30 wide, fraction 0.5 gives a centre of 104
            // and an x of 89. At fraction 0 the x would be -11 and is clamped to 0. A label
            // without a fraction of its own counts as fraction 0.
            const double centre = left + m_fractions.value(index) * track;
            // The upper bound is held at zero as well: for a label wider than the row it would be
            // negative, and std::clamp requires its bounds to be in order.
            const int x = std::clamp(int(std::lround(centre - size.width() / 2.0)), 0,
                                     std::max(0, width() - size.width()));
            label->setGeometry(x, 0, size.width(), size.height());
            // A child made after its parent has been shown stays hidden until it is shown itself.
            label->show();
        }
    }

    QList<QWidget*> m_labels;
    QList<double> m_fractions;
};

TodayTabView::TodayTabView(DayAgenda agenda, Calendar calendar,
                           std::function<QColor(const QString&)> colorForCalendar,
                           std::function<void(const QString&)> onChooseConflictWinner,
                           ReserveFreeBlock onReserveFreeBlock, QLocale locale, QWidget* parent)
    : QWidget(parent)
    , m_agenda(std::move(agenda))
    , m_calendar(std::move(calendar))
    , m_colorForCalendar(std::move(colorForCalendar))
    , m_onChooseConflictWinner(std::move(onChooseConflictWinner))
    , m_onReserveFreeBlock(std::move(onReserveFreeBlock))
    , m_locale(std::move(locale))
    , m_hours({[](const Hour& hour) { return QString::number(hour.index); },
               [this](const Hour& hour) {
                   // The axis is read when a label is made and not when this closure is stored, so
                   // build() has to create the axis before the first refresh().
                   return new NotchLabel(hour.text, Ov::Mono::xxs(), Ov::Ink::c600(), true,
                                         m_hourAxis);
               },
               [](NotchLabel& label, const Hour& hour) { label.setText(hour.text); }})
    , m_cards({[](const Card& card) { return QString::number(int(card.kind)); },
               [this](const Card& card) { return makeCard(card); },
               [](QWidget& card, const Card& shown) {
                   // The chooser's heading never changes; a card's text does.
                   if (auto* text = card.findChild<NotchLabel*>(QStringLiteral("cardText"))) {
                       text->setText(shown.text);
                   }
               }}) {
    assertInterfaceThread();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

TodayTabView::~TodayTabView() = default;

void TodayTabView::setAgenda(const DayAgenda& agenda) {
    assertInterfaceThread();
    // An equal agenda stops here, so a tick of the clock that changes nothing touches no widget.
    if (agenda == m_agenda) {
        return;
    }
    m_agenda = agenda;
    refresh();
}

QString TodayTabView::conflictText(const DayAgenda::Conflict& conflict, const Calendar& calendar,
                                   const QLocale& locale) {
    // The number of meetings is the number of event ids, widened to 64 bits to match the format's
    // %lld.
    return localizedFormat(
        module, QStringLiteral("%@'da %lld toplantı çakışıyor"),
        {shortTimeIn(conflict.start, calendar, locale), std::int64_t(conflict.eventIDs.size())});
}

QString TodayTabView::freeBlockText(const DayAgenda::FreeBlock& block, const Calendar& calendar,
                                    const QLocale& locale) {
    return localizedFormat(
        module, QStringLiteral("%@–%@ boş — derin çalışma bloğu"),
        {shortTimeIn(block.start, calendar, locale), shortTimeIn(block.end, calendar, locale)});
}

QString TodayTabView::summaryText() const {
    return m_summary->text();
}

QString TodayTabView::progressText() const {
    return m_progress->text();
}

QStringList TodayTabView::hourLabelTexts() const {
    QStringList texts;
    for (QWidget* label : m_hourLabels) {
        // The cast holds because showHours() fills this list from a keyed set of NotchLabel.
        texts.append(static_cast<NotchLabel*>(label)->text());
    }
    return texts;
}

QWidget* TodayTabView::cardRow() const {
    // isHidden() reports whether the row itself was hidden, so the answer stays right while the
    // whole tab is off screen, where isVisible() would be false.
    return m_cardRow->isHidden() ? nullptr : m_cardRow;
}

QStringList TodayTabView::cardTexts() const {
    return m_cardTexts;
}

QList<OvDayStripBlock> TodayTabView::stripBlocks() const {
    QList<OvDayStripBlock> blocks;
    for (const DayAgenda::Block& block : m_agenda.blocks) {
        blocks.append({block.id, block.title, block.startFraction, block.widthFraction,
                       int(block.lane),
                       m_colorForCalendar ? m_colorForCalendar(block.calendarID) : QColor()});
    }
    return blocks;
}

// Lists what the row should hold: the first conflict, as a card or as its open chooser, and then
// the offered block. Later conflicts get no card. Each kind occurs at most once in the list, which
// is what lets the kind serve as the key of m_cards.
QList<TodayTabView::Card> TodayTabView::cards() const {
    QList<Card> cards;
    if (!m_agenda.conflicts.isEmpty()) {
        const DayAgenda::Conflict& conflict = m_agenda.conflicts.first();
        // An empty optional is unequal to any conflict, so with no chooser open this falls through
        // to the collapsed card.
        if (m_expandedConflict == conflict) {
            cards.append(
                {Card::Kind::chooser, localized(module, QStringLiteral("Hangisi izlensin?"))});
        } else {
            cards.append({Card::Kind::conflict, conflictText(conflict, m_calendar, m_locale)});
        }
    }
    if (m_offered) {
        cards.append({Card::Kind::freeBlock, freeBlockText(*m_offered, m_calendar, m_locale)});
    }
    return cards;
}

void TodayTabView::settle() {
    // A chooser belongs to one conflict: once the day's first conflict is another, it is closed.
    if (m_expandedConflict &&
        (m_agenda.conflicts.isEmpty() || !(m_agenda.conflicts.first() == *m_expandedConflict))) {
        m_expandedConflict.reset();
    }
    // The offer is worked out afresh each time, so a block whose reservation failed comes back
    // once it has left m_reserved.
    m_offered.reset();
    if (const auto& block = m_agenda.longestFreeBlock) {
        const bool reserved = std::ranges::any_of(m_reserved, [&](const DayAgenda::FreeBlock& r) {
            // Tests for overlap and not for equality, because a later agenda may give the same
            // free time with another start or end. With 14:00–16:00 reserved, 15:00–17:00 is held
            // back, while 16:00–18:00 is still offered, since blocks that merely touch do not
            // overlap.
            return block->start < r.end && r.start < block->end;
        });
        if (!reserved) {
            m_offered = block;
        }
    }
}

// Runs once, from the constructor. The header, strip, axis and card row must all exist before the
// refresh() at its end, which writes to each of them.
void TodayTabView::build() {
    m_body = new QWidget(this);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(makeHeader());
    m_strip = new OvDayStrip({}, std::nullopt, 46, 1, true, m_body);
    layout->addWidget(m_strip);
    m_hourAxis = new TodayHourAxis(m_body);
    layout->addWidget(m_hourAxis);
    m_cardRow = new QWidget(m_body);
    auto* cards = new QHBoxLayout(m_cardRow);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    cards->setAlignment(Qt::AlignTop);
    layout->addWidget(m_cardRow);
    // Takes up the spare height, so the parts above stay together at the top.
    layout->addStretch(1);
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_body);
    refresh();
    m_body->show();
}

// Everything is shown again from the agenda in the widgets there are: the tab follows the clock
// every second, and a button made again under the pointer would lose the press.
void TodayTabView::refresh() {
    settle();
    m_summary->setText(agendaSummaryText(m_agenda, m_calendar, m_locale));
    m_progress->setText(agendaProgressText(m_agenda));
    m_strip->setLaneCount(int(m_agenda.laneCount()));
    m_strip->setBlocks(stripBlocks());
    m_strip->setNowFraction(m_agenda.nowFraction);
    showHours();
    showCards();
}

void TodayTabView::showHours() {
    const QList<AgendaHourMark> marks = agendaHourMarks(m_agenda, m_calendar, 6, m_locale);
    QList<Hour> hours;
    QList<double> fractions;
    for (qsizetype index = 0; index < marks.size(); ++index) {
        // The key is the place and not the hour: the label at place 2 is kept and takes the text
        // of whichever hour now stands there. The fraction is not part of the entry, so it travels
        // to the axis in a list of its own.
        hours.append({index, marks[index].text});
        fractions.append(marks[index].fraction);
    }
    m_hours.apply(hours);
    // A kept label may name the same hour on a longer axis: its place is set every time.
    m_hourLabels.clear();
    for (NotchLabel* label : m_hours.widgets()) {
        m_hourLabels.append(label);
    }
    m_hourAxis->setMarks(m_hourLabels, fractions);
}

// Applies the wanted cards to the keyed row, then works out which buttons are on show. The layout
// is touched only when the set of cards has changed; a mere change of text leaves it alone.
void TodayTabView::showCards() {
    const QList<Card> shown = cards();
    m_cardTexts.clear();
    for (const Card& card : shown) {
        m_cardTexts.append(card.text);
    }
    // A new card was made or one went (a chooser opened or closed, a block was reserved).
    if (m_cards.apply(shown)) {
        auto* layout = static_cast<QHBoxLayout*>(m_cardRow->layout());
        placeInOrder(*layout, m_cards.widgets(), 0, Qt::AlignTop);
        // The cards share the row.
        for (QWidget* card : m_cards.widgets()) {
            layout->setStretchFactor(card, 1);
        }
        // The row's height follows its new cards at once, not at the next layout pass: a chooser
        // taller than the card it replaces would otherwise be squeezed into that card's height
        // by whoever asks the tab its size first.
        layout->invalidate();
        m_cardRow->updateGeometry();
    }
    // Reset before the search below, because a card that has left the row must not stay reachable
    // through an old pointer. A button whose card is absent thus reads as null.
    m_choose = nullptr;
    m_reserve = nullptr;
    m_chooserRows.clear();
    for (qsizetype index = 0; index < shown.size(); ++index) {
        // Counts on widgets() following the order of the list just applied, so that one index
        // names a card and its widget.
        QWidget* card = m_cards.widgets().at(index);
        switch (shown[index].kind) {
        case Card::Kind::conflict:
            m_choose = card->findChild<QWidget*>(QStringLiteral("cardAction"));
            break;
        case Card::Kind::chooser:
            // The choices are direct children of the chooser and are found in the order they were
            // made, which is that of the conflict's event ids.
            for (auto* choice :
                 card->findChildren<NotchFilledButton*>(Qt::FindDirectChildrenOnly)) {
                m_chooserRows.append(choice);
            }
            break;
        case Card::Kind::freeBlock:
            m_reserve = card->findChild<QWidget*>(QStringLiteral("cardAction"));
            break;
        }
    }
    m_cardRow->setVisible(!shown.isEmpty());
}

// Takes the offered block off the row at once, then asks for it to be written. A failed write puts
// it back on offer, if the agenda of that moment still has it as its longest free block.
void TodayTabView::reserve() {
    if (!m_offered) {
        return;
    }
    // A copy, because refresh() runs settle(), which resets m_offered and may leave it empty.
    const DayAgenda::FreeBlock block = *m_offered;
    // Not offered again while it is being written, nor once it is: a second press would put a
    // second block into the calendar.
    m_reserved.append(block);
    refresh();
    if (m_onReserveFreeBlock) {
        // The answer may come after the tab has been destroyed, hence the guarded pointer. It may
        // also come at once, from inside this call: the block is already in m_reserved by then, so
        // a failure finds it there to remove.
        m_onReserveFreeBlock(block, [self = QPointer(this), block](bool written) {
            if (self && !written) {
                self->m_reserved.removeOne(block);
                self->refresh();
            }
        });
    }
}

QWidget* TodayTabView::makeHeader() {
    auto* header = new QWidget(m_body);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_summary = new OvMonoLabel(agendaSummaryText(m_agenda, m_calendar, m_locale), 9, 0.14,
                                Ov::Ink::c500(), header);
    m_progress = new OvMonoLabel(agendaProgressText(m_agenda), 9, 0.14, Ov::Ink::c500(), header);
    layout->addWidget(m_summary);
    layout->addSpacing(16);
    layout->addStretch(1);
    layout->addWidget(m_progress);
    return header;
}

QWidget* TodayTabView::makeCard(const Card& card) {
    switch (card.kind) {
    case Card::Kind::conflict:
        return makeActionCard(QStringLiteral("exclamationmark.2"), OvOn::amber(), card.text,
                              localized(module, QStringLiteral("Seç")), [this] {
                                  // Reads the first conflict at the time of the press. A kept card
                                  // may by then stand for another conflict than the one it was
                                  // made for, and the agenda may have none left.
                                  if (!m_agenda.conflicts.isEmpty()) {
                                      m_expandedConflict = m_agenda.conflicts.first();
                                      refresh();
                                  }
                              });
    case Card::Kind::chooser:
        // Has a value here: cards() lists a chooser only while the open conflict equals the day's
        // first one. settle() closes it as soon as the two differ, so the rows of a kept chooser
        // still match their conflict.
        return makeChooser(*m_expandedConflict);
    case Card::Kind::freeBlock:
        return makeActionCard(QStringLiteral("sparkles"), OvOn::green(), card.text,
                              localized(module, QStringLiteral("Kilitle")), [this] { reserve(); });
    }
    return nullptr;
}

QWidget* TodayTabView::makeActionCard(const QString& symbol, const QColor& tone,
                                      const QString& text, const QString& actionTitle,
                                      std::function<void()> action) {
    auto* card = new NotchToneFrame(tone, 6, m_cardRow);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(9);
    layout->addWidget(new SymbolGlyph(symbol, 13, tone, card, OvSymbolWeight::semibold));
    auto* shown = new NotchLabel(text, Ov::UI::control(), Ov::Ink::c100(), false, card);
    // The name is a lookup key: the card set finds the label by it to change a kept card's text.
    // The chooser has no label of this name and is left as it is.
    shown->setObjectName(QStringLiteral("cardText"));
    layout->addWidget(shown, 1);
    auto* title = new NotchLabel(actionTitle, Ov::UI::controlStrong(), tone, true, card);
    auto* press =
        new NotchFilledButton(title, QMargins(), 0, Qt::transparent, std::move(action), card);
    // showCards() finds the conflict and free block buttons by this name, so the two places must
    // change together.
    press->setObjectName(QStringLiteral("cardAction"));
    press->setAccessibleName(actionTitle);
    layout->addWidget(press);
    return card;
}

QWidget* TodayTabView::makeChooser(const DayAgenda::Conflict& conflict) {
    auto* chooser = new NotchToneFrame(OvOn::amber(), 6, m_cardRow);
    auto* layout = new QVBoxLayout(chooser);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(7);
    const QString heading = localized(module, QStringLiteral("Hangisi izlensin?"));
    layout->addWidget(new OvMonoLabel(heading, 9, 0.14, OvOn::amber(), chooser));
    for (qsizetype index = 0; index < conflict.eventIDs.size(); ++index) {
        const QString eventID = conflict.eventIDs[index];
        // The two lists may differ in length: with three ids and two titles, the third row shows
        // its id.
        const QString title = index < conflict.titles.size() ? conflict.titles[index] : eventID;
        auto* label = new NotchLabel(title, Ov::UI::controlMedium(), Ov::Ink::c100(), false);
        auto* choice = new NotchFilledButton(
            label, QMargins(9, 6, 9, 6), 4, white(0.08),
            [this, eventID] {
                // The choice is reported first and the chooser closed afterwards. If the conflict
                // is still in the agenda, the refresh brings back its collapsed card. The id is
                // captured by value, since the conflict passed in is the one held in
                // m_expandedConflict, which is reset here.
                if (m_onChooseConflictWinner) {
                    m_onChooseConflictWinner(eventID);
                }
                m_expandedConflict.reset();
                refresh();
            },
            chooser);
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->setAccessibleName(title);
        layout->addWidget(choice);
    }
    return chooser;
}

} // namespace orvel
