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

QString shortTimeIn(Date date, const Calendar& calendar, const QLocale& locale) {
    return locale.toString(date.toQDateTime().toTimeZone(calendar.timeZone()).time(),
                           QLocale::ShortFormat);
}

} // namespace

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
    , m_locale(std::move(locale)) {
    assertInterfaceThread();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

TodayTabView::~TodayTabView() = default;

void TodayTabView::setAgenda(const DayAgenda& agenda) {
    assertInterfaceThread();
    if (agenda == m_agenda) {
        return;
    }
    m_agenda = agenda;
    refresh();
}

QString TodayTabView::conflictText(const DayAgenda::Conflict& conflict, const Calendar& calendar,
                                   const QLocale& locale) {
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
        texts.append(static_cast<NotchLabel*>(label)->text());
    }
    return texts;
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

TodayTabView::CardsKey TodayTabView::cardsKey() const {
    CardsKey key;
    if (!m_agenda.conflicts.isEmpty()) {
        key.conflict = m_agenda.conflicts.first();
        key.chooserOpen = m_expandedConflict == key.conflict;
    }
    key.offersFreeBlock = m_offered.has_value();
    return key;
}

void TodayTabView::settle() {
    // A chooser belongs to one conflict: once the day's first conflict is another, it is closed.
    if (m_expandedConflict &&
        (m_agenda.conflicts.isEmpty() || !(m_agenda.conflicts.first() == *m_expandedConflict))) {
        m_expandedConflict.reset();
    }
    m_offered.reset();
    if (const auto& block = m_agenda.longestFreeBlock) {
        const bool reserved = std::ranges::any_of(m_reserved, [&](const DayAgenda::FreeBlock& r) {
            return block->start < r.end && r.start < block->end;
        });
        if (!reserved) {
            m_offered = block;
        }
    }
}

void TodayTabView::build() {
    settle();
    m_body = new QWidget(this);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(makeHeader());
    m_strip = new OvDayStrip(stripBlocks(), m_agenda.nowFraction, 46, int(m_agenda.laneCount()),
                             true, m_body);
    layout->addWidget(m_strip);
    m_hourAxis = makeHourAxis();
    layout->addWidget(m_hourAxis);
    m_cardsKey = cardsKey();
    m_cardRow = makeCards();
    if (m_cardRow != nullptr) {
        layout->addWidget(m_cardRow);
    }
    layout->addStretch(1);
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_body);
    m_body->show();
}

// Everything is shown again from the agenda, changing the widgets in place where their kind
// stays: the tab follows the clock every second, and a button rebuilt under the pointer would
// lose the press.
void TodayTabView::refresh() {
    settle();
    m_summary->setText(agendaSummaryText(m_agenda, m_calendar, m_locale));
    m_progress->setText(agendaProgressText(m_agenda));
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    if (m_strip->laneCount() == int(m_agenda.laneCount())) {
        m_strip->setBlocks(stripBlocks());
        m_strip->setNowFraction(m_agenda.nowFraction);
    } else {
        auto* strip = new OvDayStrip(stripBlocks(), m_agenda.nowFraction, 46,
                                     int(m_agenda.laneCount()), true, m_body);
        delete layout->replaceWidget(m_strip, strip);
        delete m_strip;
        m_strip = strip;
    }
    if (agendaHourLabels(m_agenda, m_calendar, 6) != m_shownHours) {
        QWidget* old = m_hourAxis;
        m_hourLabels.clear();
        m_hourAxis = makeHourAxis();
        delete layout->replaceWidget(old, m_hourAxis);
        delete old;
    }
    if (cardsKey() != m_cardsKey) {
        replaceCards();
    } else if (m_freeText != nullptr && m_offered) {
        m_freeText->setText(freeBlockText(*m_offered, m_calendar, m_locale));
        m_cardTexts.last() = m_freeText->text();
    }
}

void TodayTabView::replaceCards() {
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    QWidget* old = m_cardRow;
    m_cardRow = nullptr;
    m_cardTexts.clear();
    m_choose = nullptr;
    m_reserve = nullptr;
    m_freeText = nullptr;
    m_chooserRows.clear();
    m_cardsKey = cardsKey();
    QWidget* cards = makeCards();
    if (old != nullptr) {
        // Later: the press that changed the cards may still be running in one of them.
        old->hide();
        layout->removeWidget(old);
        old->deleteLater();
    }
    if (cards != nullptr) {
        // Above the stretch that closes the column.
        layout->insertWidget(layout->count() - 1, cards);
        cards->show();
    }
}

void TodayTabView::reserve() {
    if (!m_offered) {
        return;
    }
    const DayAgenda::FreeBlock block = *m_offered;
    // Not offered again while it is being written, nor once it is: a second press would put a
    // second block into the calendar.
    m_reserved.append(block);
    refresh();
    if (m_onReserveFreeBlock) {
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

QWidget* TodayTabView::makeHourAxis() {
    auto* axis = new QWidget(m_body);
    auto* layout = new QHBoxLayout(axis);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QStringList labels = agendaHourLabels(m_agenda, m_calendar, 6, m_locale);
    m_shownHours = labels;
    for (qsizetype index = 0; index < labels.size(); ++index) {
        auto* label = new NotchLabel(labels[index], Ov::Mono::xxs(), Ov::Ink::c600(), true, axis);
        m_hourLabels.append(label);
        layout->addWidget(label);
        if (index + 1 < labels.size()) {
            layout->addStretch(1);
        }
    }
    return axis;
}

QWidget* TodayTabView::makeCards() {
    const bool hasConflict = !m_agenda.conflicts.isEmpty();
    if (!hasConflict && !m_offered) {
        return nullptr;
    }
    m_cardRow = new QWidget(m_body);
    auto* layout = new QHBoxLayout(m_cardRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);
    if (hasConflict) {
        const DayAgenda::Conflict conflict = m_agenda.conflicts.first();
        if (m_expandedConflict == conflict) {
            layout->addWidget(makeChooser(conflict), 1, Qt::AlignTop);
        } else {
            const QString text = conflictText(conflict, m_calendar, m_locale);
            m_cardTexts.append(text);
            layout->addWidget(makeActionCard(
                                  QStringLiteral("exclamationmark.2"), OvOn::amber(), text,
                                  localized(module, QStringLiteral("Seç")),
                                  [this, conflict] {
                                      m_expandedConflict = conflict;
                                      refresh();
                                  },
                                  &m_choose),
                              1, Qt::AlignTop);
        }
    }
    if (m_offered) {
        const QString text = freeBlockText(*m_offered, m_calendar, m_locale);
        m_cardTexts.append(text);
        layout->addWidget(makeActionCard(
                              QStringLiteral("sparkles"), OvOn::green(), text,
                              localized(module, QStringLiteral("Kilitle")), [this] { reserve(); },
                              &m_reserve),
                          1, Qt::AlignTop);
        m_freeText = m_lastCardText;
    }
    return m_cardRow;
}

QWidget* TodayTabView::makeActionCard(const QString& symbol, const QColor& tone,
                                      const QString& text, const QString& actionTitle,
                                      std::function<void()> action, QWidget** button) {
    auto* card = new NotchToneFrame(tone, 6, m_cardRow);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(9);
    layout->addWidget(new SymbolGlyph(symbol, 13, tone, card, OvSymbolWeight::semibold));
    m_lastCardText = new NotchLabel(text, Ov::UI::control(), Ov::Ink::c100(), false, card);
    layout->addWidget(m_lastCardText, 1);
    auto* title = new NotchLabel(actionTitle, Ov::UI::controlStrong(), tone, true, card);
    auto* press =
        new NotchFilledButton(title, QMargins(), 0, Qt::transparent, std::move(action), card);
    press->setAccessibleName(actionTitle);
    layout->addWidget(press);
    *button = press;
    return card;
}

QWidget* TodayTabView::makeChooser(const DayAgenda::Conflict& conflict) {
    auto* chooser = new NotchToneFrame(OvOn::amber(), 6, m_cardRow);
    auto* layout = new QVBoxLayout(chooser);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(7);
    const QString heading = localized(module, QStringLiteral("Hangisi izlensin?"));
    m_cardTexts.append(heading);
    layout->addWidget(new OvMonoLabel(heading, 9, 0.14, OvOn::amber(), chooser));
    for (qsizetype index = 0; index < conflict.eventIDs.size(); ++index) {
        const QString eventID = conflict.eventIDs[index];
        const QString title = index < conflict.titles.size() ? conflict.titles[index] : eventID;
        auto* label = new NotchLabel(title, Ov::UI::controlMedium(), Ov::Ink::c100(), false);
        auto* choice = new NotchFilledButton(
            label, QMargins(9, 6, 9, 6), 4, white(0.08),
            [this, eventID] {
                if (m_onChooseConflictWinner) {
                    m_onChooseConflictWinner(eventID);
                }
                m_expandedConflict.reset();
                refresh();
            },
            chooser);
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->setAccessibleName(title);
        m_chooserRows.append(choice);
        layout->addWidget(choice);
    }
    return chooser;
}

} // namespace orvel
