#pragma once

#include "OrvelCore/Calendar.h"
#include "OrvelCore/DayAgenda.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class OvDayStrip;
class NotchLabel;
class OvMonoLabel;
class TodayHourAxis;
struct OvDayStripBlock;

// The expanded notch's page about today: the day's summary and progress, the day strip with its
// meetings in lanes and a now marker, the hour labels under it (each at its hour), and up to two
// one-tap cards: the day's first group of meetings that start together (with a chooser of which
// one to follow) and the longest free block (to reserve as deep work). It computes nothing about
// the day itself: whoever shows it hands it each new agenda (the clock moved, the calendar
// changed), and it changes what it shows in place: the strip and the hour labels take their new
// values, and the cards are a keyed row that keeps each card while its kind is offered, so a card
// under the pointer is not replaced while it is pressed. It keeps which conflict's chooser is open,
// and the blocks reserved from it: a block reserved (or being reserved) is not offered again,
// whatever agenda comes next, unless the reservation fails. Interface thread only.
class TodayTabView final : public QWidget {
    Q_OBJECT

public:
    // Reserves a block; calls `done` with whether the calendar took it (a reservation that is
    // never answered keeps the block from being offered again).
    using ReserveFreeBlock = std::function<void(const DayAgenda::FreeBlock& block,
                                                std::function<void(bool written)> done)>;

    // `locale` names the weekday and formats the times (the calendar's locale).
    TodayTabView(DayAgenda agenda, Calendar calendar,
                 std::function<QColor(const QString& calendarID)> colorForCalendar,
                 std::function<void(const QString& eventID)> onChooseConflictWinner,
                 ReserveFreeBlock onReserveFreeBlock, QLocale locale = QLocale(),
                 QWidget* parent = nullptr);
    ~TodayTabView() override;

    // A new day to show; an open chooser stays open only while its conflict is still the first.
    void setAgenda(const DayAgenda& agenda);
    [[nodiscard]] const DayAgenda& agenda() const { return m_agenda; }

    [[nodiscard]] const std::optional<DayAgenda::Conflict>& expandedConflict() const {
        return m_expandedConflict;
    }

    // The parts as shown now, for tests and assistive technologies.
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] OvDayStrip* dayStrip() const { return m_strip; }
    [[nodiscard]] const QList<QWidget*>& hourLabels() const { return m_hourLabels; }
    [[nodiscard]] QStringList hourLabelTexts() const;
    // The free block the card offers: the agenda's, unless it overlaps one reserved here.
    [[nodiscard]] const std::optional<DayAgenda::FreeBlock>& offeredFreeBlock() const {
        return m_offered;
    }
    // The card row; none when the day offers no card.
    [[nodiscard]] QWidget* cardRow() const;
    // The cards' texts, in order (a chooser is listed by its heading).
    [[nodiscard]] QStringList cardTexts() const;
    // The collapsed conflict card's "Seç" and the free card's "Kilitle"; none where absent.
    [[nodiscard]] QWidget* chooseButton() const { return m_choose; }
    [[nodiscard]] QWidget* reserveButton() const { return m_reserve; }
    // The open chooser's rows, in the conflict's order.
    [[nodiscard]] const QList<QWidget*>& chooserRows() const { return m_chooserRows; }

    // "10:00'da 3 toplantı çakışıyor" and "14:00–16:00 boş — derin çalışma bloğu".
    [[nodiscard]] static QString conflictText(const DayAgenda::Conflict& conflict,
                                              const Calendar& calendar, const QLocale& locale);
    [[nodiscard]] static QString freeBlockText(const DayAgenda::FreeBlock& block,
                                               const Calendar& calendar, const QLocale& locale);

private:
    // A card of the row, keyed by its kind: a kept card takes its new text in place.
    struct Card {
        enum class Kind { conflict, chooser, freeBlock };
        Kind kind;
        QString text;
    };
    // An hour label, keyed by its place under the strip.
    struct Hour {
        qsizetype index;
        QString text;
    };

    // Closes a chooser whose conflict is gone and picks the free block to offer.
    void settle();
    void refresh();
    void build();
    void reserve();
    [[nodiscard]] QList<OvDayStripBlock> stripBlocks() const;
    [[nodiscard]] QList<Card> cards() const;
    void showHours();
    void showCards();
    QWidget* makeHeader();
    QWidget* makeCard(const Card& card);
    QWidget* makeActionCard(const QString& symbol, const QColor& tone, const QString& text,
                            const QString& actionTitle, std::function<void()> action);
    QWidget* makeChooser(const DayAgenda::Conflict& conflict);

    DayAgenda m_agenda;
    Calendar m_calendar;
    std::function<QColor(const QString&)> m_colorForCalendar;
    std::function<void(const QString&)> m_onChooseConflictWinner;
    ReserveFreeBlock m_onReserveFreeBlock;
    QLocale m_locale;
    std::optional<DayAgenda::Conflict> m_expandedConflict;
    QList<DayAgenda::FreeBlock> m_reserved;
    std::optional<DayAgenda::FreeBlock> m_offered;

    QWidget* m_body = nullptr;
    OvMonoLabel* m_summary = nullptr;
    OvMonoLabel* m_progress = nullptr;
    OvDayStrip* m_strip = nullptr;
    TodayHourAxis* m_hourAxis = nullptr;
    NotchKeyedWidgets<Hour, NotchLabel> m_hours;
    QList<QWidget*> m_hourLabels;
    QWidget* m_cardRow = nullptr;
    NotchKeyedWidgets<Card> m_cards;
    QStringList m_cardTexts;
    QWidget* m_choose = nullptr;
    QWidget* m_reserve = nullptr;
    QList<QWidget*> m_chooserRows;
};

} // namespace orvel
