/*
 * Shows the timer pane: time, start, stop, step buttons and the keep-awake switch on the left;
 * mode, chips, streak and explanation on the right. All of it follows one stored snapshot. While
 * the pane is visible a one-second timer reads a new one, and if it differs it is stored and
 * applied to the existing widgets. Clicks do not change the snapshot here: they call the supplied
 * actions, and the result shows once a later snapshot carries it.
 */
#include "NotchModules/Timer/TimerFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelCore/TimerPlan.h"
#include "OrvelDesign/ChildWidgets.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

QString shortTime(Date date) {
    return QLocale().toString(date.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

// A minus or plus step: the symbol on a faint rounded square that takes clicks everywhere.
class TimerStepButton final : public OvComponent {
public:
    static constexpr int side = 32;

    TimerStepButton(const QString& symbol, std::function<void()> action, QWidget* parent)
        : OvComponent(parent)
        , m_symbol(symbol)
        , m_drawing(ovSymbolDrawing(symbol, OvSymbolWeight::semibold)) {
        setAction(std::move(action));
        setFixedSize(side, side);
        setAccessibleName(symbol);
    }

    void paint(QPainter& painter) const override {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, side, side), 6, 6);
        painter.fillPath(box, QColor(255, 255, 255, qRound(255 * 0.09)));
        const double symbolSide = ovSymbolSide(13);
        ovDrawSymbol(
            painter, m_drawing,
            QRectF((side - symbolSide) / 2, (side - symbolSide) / 2, symbolSide, symbolSide),
            Ov::Ink::c100());
    }

private:
    QString m_symbol;
    // A reference, not a copy: the path that ovSymbolDrawing returns has to outlive the button.
    const QPainterPath& m_drawing;
};

// The keep-awake switch: a dot, the text and a track with its knob, framed by a hairline; the
// whole row takes clicks.
class TimerAwakeToggle final : public OvComponent {
public:
    TimerAwakeToggle(bool isOn, std::function<void()> action, QWidget* parent)
        : OvComponent(parent)
        , m_isOn(isOn)
        , m_text(localized(module, QStringLiteral("Bu süre boyunca uyumasın"))) {
        setAction(std::move(action));
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    [[nodiscard]] bool isOn() const { return m_isOn; }
    // Shows the state it is given; a click does not flip m_isOn by itself. The view calls this
    // each time it applies a snapshot, and an equal value causes no repaint.
    void setOn(bool isOn) {
        if (isOn != m_isOn) {
            m_isOn = isOn;
            update();
        }
    }
    [[nodiscard]] QAccessible::Role accessibleRole() const override {
        return QAccessible::CheckBox;
    }
    // Adds up what paint lays out from left to right: margin 11, dot 8, gap 9, text, gap 8, track
    // 34, margin 11, so 81 plus the text. The height is the larger of 20, the track's height, and
    // the font's, plus 16. A change to these numbers has to be made in paint as well.
    [[nodiscard]] QSize sizeHint() const override {
        const QFontMetricsF metrics(Ov::UI::control());
        const double content = std::max(20.0, metrics.height());
        return QSize(qCeil(11 + 8 + 9 + metrics.horizontalAdvance(m_text) + 8 + 34 + 11),
                     qCeil(content + 16));
    }

    void paint(QPainter& painter) const override {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(frame, 6, 6);
        painter.strokePath(outline, QPen(QColor(255, 255, 255, qRound(255 * 0.12)), 1));
        const OvAccent accent = ovAccent(this);
        const double middle = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_isOn ? accent.color() : Ov::Ink::c600());
        painter.drawEllipse(QRectF(11, middle - 4, 8, 8));
        painter.setFont(Ov::UI::control());
        painter.setPen(Ov::Ink::c100());
        // Starts at 28, after the dot and its gap, and ends 53 before the right edge, where gap,
        // track and margin follow. At a width of 262 the text gets 181; a longer one is elided.
        const QRectF textBox(11 + 8 + 9, 0, width() - (11 + 8 + 9) - 8 - 34 - 11, height());
        painter.drawText(
            textBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(Ov::UI::control()).elidedText(m_text, Qt::ElideRight, textBox.width()));
        const QRectF track(width() - 11 - 34, middle - 10, 34, 20);
        QPainterPath capsule;
        capsule.addRoundedRect(track, 10, 10);
        painter.fillPath(capsule,
                         m_isOn ? accent.color() : QColor(255, 255, 255, qRound(255 * 0.14)));
        // The 16-wide knob keeps 2 pixels from the track's end: off it starts at 2, on at 34 - 2 -
        // 16 = 16, so it travels 14.
        const double knobX = m_isOn ? track.right() - 2 - 16 : track.left() + 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(knobX, track.top() + 2, 16, 16));
    }

private:
    bool m_isOn;
    QString m_text;
};

} // namespace

// MARK: flow row

FlowRow::FlowRow(double spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and the base destructor does not free them. Deleting a widget's item
// leaves the widget itself alive, as that belongs to its parent.
FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

// Places the sizes from left to right and starts a new line when the next one would pass the
// width. Measuring and placing both go through here, so the reported height matches the lines laid
// out. With width 100, spacing 6 and three chips of 40 by 20, the first two start at 0 and 46; the
// third would end at 132, so it goes to (0, 26) and the height is 46.
FlowRow::Arrangement FlowRow::arrange(const QList<QSizeF>& sizes, std::optional<double> width,
                                      double spacing) {
    const double available = width ? *width : std::numeric_limits<double>::infinity();
    Arrangement result;
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (const QSizeF& size : sizes) {
        // The test on x lets an item wider than the whole line stay where it is when it comes
        // first there; without it an empty line would open above the item.
        if (x > 0 && x + size.width() > available) {
            y += lineHeight + spacing;
            lineHeight = 0;
            x = 0;
        }
        result.origins.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
    }
    // The width is the one offered, not the one used, so without a limit it is infinite and
    // sizeHint works out its own. No sizes at all give a height of 0.
    result.size = QSizeF(available, y + lineHeight);
    return result;
}

void FlowRow::addItem(QLayoutItem* item) {
    m_items.append(item);
}

// An index out of range gives null. Qt walks a layout until it meets null, and the loops over
// takeAt here end the same way.
QLayoutItem* FlowRow::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowRow::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSizeF> FlowRow::itemSizes() const {
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : m_items) {
        sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowRow::heightForWidth(int width) const {
    return qCeil(arrange(itemSizes(), width, m_spacing).size.height());
}

QSize FlowRow::sizeHint() const {
    // Without a width, one line.
    const QList<QSizeF> sizes = itemSizes();
    const Arrangement line = arrange(sizes, std::nullopt, m_spacing);
    // The arrangement's own width is infinite here, so the furthest right edge is taken instead.
    // Two chips of 40 with spacing 6 give 86; the spacing added after the last one is not counted.
    double width = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        width = std::max(width, line.origins.at(i).x() + sizes.at(i).width());
    }
    return QSize(qCeil(width), qCeil(line.size.height()));
}

QSize FlowRow::minimumSize() const {
    // One line: the height the width needs comes from heightForWidth, so a narrow column does
    // not ask for the height of every chip on a line of its own.
    double tallest = 0;
    for (const QSizeF& size : itemSizes()) {
        tallest = std::max(tallest, size.height());
    }
    return QSize(0, qCeil(tallest));
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QList<QSizeF> sizes = itemSizes();
    const Arrangement placed = arrange(sizes, rect.width(), m_spacing);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QPointF origin = placed.origins.at(i) + QPointF(rect.topLeft());
        m_items.at(i)->setGeometry(QRect(origin.toPoint(), sizes.at(i).toSize()));
    }
}

// MARK: pane

TimerFocusedView::TimerFocusedView(const TimerSnapshot& snapshot, Calendar calendar,
                                   Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_calendar(std::move(calendar))
    , m_actions(std::move(actions))
    , m_chips({
          [](const Chip& chip) { return chip.key; },
          [this](const Chip& chip) {
              // m_chipRow is not set yet when this closure is created. It is read when a chip is
              // made, which first happens in apply, after buildTrailingColumn has set it. A chip
              // that already exists gets only its selection updated, so its key has to stand for
              // its title and action too.
              auto* made = new OvChip(chip.title, chip.isSelected, chip.action, m_chipRow);
              made->setObjectName(QStringLiteral("timer.chip.") + chip.name);
              return made;
          },
          [](OvChip& made, const Chip& chip) { made.setSelected(chip.isSelected); },
      }) {
    setObjectName(QStringLiteral("timer.focused"));
    setOvSurface(this, OvSurfaceKind::dark);

    auto* pane = new QHBoxLayout(this);
    pane->setContentsMargins(0, 6, 0, 0);
    pane->setSpacing(22);

    auto* leading = new QWidget(this);
    leading->setObjectName(QStringLiteral("timer.leading"));
    leading->setFixedWidth(262);
    buildLeadingColumn(leading);
    pane->addWidget(leading, 0, Qt::AlignTop);

    auto* rule = new QWidget(this);
    rule->setFixedWidth(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 23); border: none;"));
    pane->addWidget(rule);

    auto* trailing = new QWidget(this);
    trailing->setObjectName(QStringLiteral("timer.trailing"));
    buildTrailingColumn(trailing);
    pane->addWidget(trailing, 1);

    m_tick.setInterval(1000);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &TimerFocusedView::tick);
    // Both columns have to be built before this, since apply writes to their widgets without
    // testing the pointers. The timer is set up but not running; showEvent starts it.
    apply();
}

TimerFocusedView::~TimerFocusedView() = default;

// Offers the listed hours that are strictly later than now, then 23:59 as the end of the day. At
// 16:00 sharp that leaves 17:00, 18:00, 19:00 and the end of the day; from 23:59 on the list is
// empty. A time the calendar cannot give is left out.
QList<TimerFocusedView::UntilChoice> TimerFocusedView::untilChoices(Date now,
                                                                    const Calendar& calendar) {
    QList<UntilChoice> choices;
    for (const int hour : {14, 15, 16, 17, 18, 19}) {
        const std::optional<Date> date = calendar.dateBySettingTime(hour, 0, 0, now);
        if (date && *date > now) {
            choices.append({shortTime(*date), *date});
        }
    }
    const std::optional<Date> endOfDay = calendar.dateBySettingTime(23, 59, 0, now);
    if (endOfDay && *endOfDay > now) {
        choices.append({localized(module, QStringLiteral("Gün sonu")), *endOfDay});
    }
    return choices;
}

// Less than an hour in either direction stays in minutes, so 45 and -45 are both written that way.
// Above that, division and remainder split the value: 90 becomes 1 saat 30 dk and 120 becomes 2
// saat.
QString TimerFocusedView::humanDuration(std::int64_t minutes) {
    if (minutes > -60 && minutes < 60) {
        return localizedFormat(module, QStringLiteral("%lld dk"), {minutes});
    }
    if (minutes % 60 != 0) {
        return localizedFormat(module, QStringLiteral("%lld saat %lld dk"),
                               {minutes / 60, minutes % 60});
    }
    return localizedFormat(module, QStringLiteral("%lld saat"), {minutes / 60});
}

// The shorter form for chips writes a remainder as a half: 90 gives 1,5 sa, 120 gives 2 sa.
// Presets above an hour therefore have to be whole or half hours.
QString TimerFocusedView::shortDuration(std::int64_t minutes) {
    if (minutes < 60) {
        return localizedFormat(module, QStringLiteral("%lld dk"), {minutes});
    }
    if (minutes % 60 == 0) {
        return localizedFormat(module, QStringLiteral("%lld sa"), {minutes / 60});
    }
    return localizedFormat(module, QStringLiteral("%lld,5 sa"), {minutes / 60});
}

QString TimerFocusedView::durationText() const {
    if (m_snapshot.isRunning) {
        return formatRemaining(m_snapshot.remaining, 60, Locale::orvelInterface());
    }
    return humanDuration(m_snapshot.selectedDurationMinutes);
}

QString TimerFocusedView::endsAtText() const {
    return localizedFormat(module, QStringLiteral("%@'te biter"), {shortTime(m_snapshot.endsAt)});
}

QString TimerFocusedView::streakText() const {
    return localizedFormat(module, QStringLiteral("Bugün %lld tur · seri %lld gün"),
                           {m_snapshot.roundsToday, m_snapshot.streak});
}

// Reads straight away, because the timer's first timeout comes a full second later and until then
// the pane would show the state from before it was hidden.
void TimerFocusedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tick();
    m_tick.start();
}

// A hidden pane reads nothing; what changes in the meantime is picked up by the tick in showEvent.
void TimerFocusedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void TimerFocusedView::tick() {
    if (m_actions.read) {
        setSnapshot(m_actions.read());
    }
}

// The snapshot is stored before apply runs, because the texts, the chips and the mode segment's
// binding all read m_snapshot. An equal one ends here and touches no widget.
void TimerFocusedView::setSnapshot(const TimerSnapshot& snapshot) {
    if (snapshot == m_snapshot) {
        return;
    }
    m_snapshot = snapshot;
    apply();
}

// Everything that follows the snapshot changes in place: a hover, a pressed chip and the mode's
// sliding selection stay undisturbed by the seconds.
void TimerFocusedView::apply() {
    m_figure->setText(durationText());
    m_endsAt->setText(endsAtText());
    m_streak->setText(streakText());
    m_explanation->setText(explanation(m_snapshot.mode));
    const bool steps = m_snapshot.mode == TimerMode::duration;
    // Start and stop are exclusive, so one of the two is on show at a time. The steps belong to
    // the duration mode alone; the others choose an end time or a preset.
    setShown({{m_start, !m_snapshot.isRunning},
              {m_stop, m_snapshot.isRunning},
              {m_minus, steps},
              {m_plus, steps}});
    static_cast<TimerAwakeToggle*>(m_keepsAwake)->setOn(m_snapshot.keepsAwake);
    m_keepsAwake->setVisible(m_snapshot.offersKeepAwake);
    // The segment's binding reads m_snapshot.mode, which may have changed underneath it, so it is
    // told to look again.
    m_mode->refresh();
    if (m_chips.apply(chips())) {
        // The flow keeps no order of its own: the chips go in again in the mode's order.
        while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
            // Frees the layout's item only; the chip widget stays and is added again below if it
            // is still wanted.
            delete item;
        }
        for (OvChip* chip : m_chips.widgets()) {
            m_chipFlow->addWidget(chip);
            // A child made while its parent is already on screen starts out hidden, so a new chip
            // needs this.
            chip->show();
        }
    }
}

// Describes the current mode's chips as plain data, which m_chips turns into widgets. Each action
// captures its own value, not the snapshot, so a chip keeps its length, date or preset when later
// snapshots arrive.
QList<TimerFocusedView::Chip> TimerFocusedView::chips() const {
    QList<Chip> chips;
    const QString mode = QString::fromLatin1(EnumCases<TimerMode>::raw(m_snapshot.mode).data());
    const auto add = [&](const QString& name, const QString& title, bool selected,
                         std::function<void()> action) {
        // The mode goes in front of the name to keep keys of different modes apart, so a chip is
        // not taken for one of the same name in another mode. The widget's object name uses the
        // bare name: 90 minutes gives timer.chip.90.
        chips.append({mode + u'/' + name, name, title, selected, std::move(action)});
    };
    switch (m_snapshot.mode) {
    case TimerMode::duration:
        for (const std::int64_t minutes : timerDurationPresets) {
            add(QString::number(minutes), shortDuration(minutes),
                m_snapshot.selectedMinutes == minutes, [this, minutes] {
                    if (m_actions.setSelectedMinutes) {
                        m_actions.setSelectedMinutes(minutes);
                    }
                });
        }
        break;
    case TimerMode::until:
        for (const UntilChoice& choice : untilChoices(m_snapshot.now, m_calendar)) {
            const Date date = choice.date;
            // Selected means the very same date: an untilDate that matches none of the choices
            // leaves every chip unselected.
            add(choice.title, choice.title, m_snapshot.untilDate == date, [this, date] {
                if (m_actions.setUntilDate) {
                    m_actions.setUntilDate(date);
                }
            });
        }
        break;
    case TimerMode::pomodoro:
        for (const PomodoroPreset& preset : pomodoroPresets) {
            add(preset.id(), preset.title(), m_snapshot.pomodoroPreset == preset, [this, preset] {
                if (m_actions.setPomodoroPreset) {
                    m_actions.setPomodoroPreset(preset);
                }
            });
        }
        break;
    }
    return chips;
}

void TimerFocusedView::buildLeadingColumn(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_figure = new NotchText(QString(), Ov::Display::s(), Ov::Paper::c100(), 1, 0.55, column);
    m_figure->setObjectName(QStringLiteral("timer.duration"));
    layout->addWidget(m_figure);
    m_endsAt = new NotchText(QString(), Ov::Mono::xs(), Ov::Ink::c400(), 1, 1.0, column);
    m_endsAt->setObjectName(QStringLiteral("timer.endsAt"));
    layout->addWidget(m_endsAt);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    // Takes a pointer to a member of Actions and looks the function up at the click, not now; an
    // empty one does nothing. The inner closure copies this and the pointer, so it stays valid
    // after the method returns.
    const auto call = [this](std::function<void()> Actions::*action) {
        return [this, action] {
            if (m_actions.*action) {
                (m_actions.*action)();
            }
        };
    };
    m_start = new OvPill(localized(module, QStringLiteral("Başlat")), QStringLiteral("play.fill"),
                         OvPill::Tone::accent, call(&Actions::start), column);
    m_start->setObjectName(QStringLiteral("timer.start"));
    controls->addWidget(m_start, 0, Qt::AlignVCenter);
    m_stop = new OvPill(localized(module, QStringLiteral("Durdur")), QStringLiteral("stop.fill"),
                        OvPill::Tone::accent, call(&Actions::stop), column);
    m_stop->setObjectName(QStringLiteral("timer.stop"));
    controls->addWidget(m_stop, 0, Qt::AlignVCenter);
    // One loop makes both steps: the -1 or 1 is what adjustSelection receives, and its sign also
    // decides which member keeps the button.
    for (const auto& [symbol, by] :
         {std::pair{QStringLiteral("minus"), -1}, std::pair{QStringLiteral("plus"), 1}}) {
        const std::int64_t step = by;
        auto* button = new TimerStepButton(
            symbol,
            [this, step] {
                if (m_actions.adjustSelection) {
                    m_actions.adjustSelection(step);
                }
            },
            column);
        button->setObjectName(QStringLiteral("timer.step.") + symbol);
        controls->addWidget(button, 0, Qt::AlignVCenter);
        (step < 0 ? m_minus : m_plus) = button;
    }
    controls->addStretch(1);
    layout->addLayout(controls);

    // A click asks for the opposite of the state in the current snapshot. The switch moves when a
    // snapshot with the new value is applied, so a request that is not carried out leaves it as it
    // was.
    m_keepsAwake = new TimerAwakeToggle(
        m_snapshot.keepsAwake,
        [this] {
            if (m_actions.setKeepsAwake) {
                m_actions.setKeepsAwake(!m_snapshot.keepsAwake);
            }
        },
        column);
    m_keepsAwake->setObjectName(QStringLiteral("timer.keepsAwake"));
    layout->addWidget(m_keepsAwake);
}

void TimerFocusedView::buildTrailingColumn(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QList<OvSegment<TimerMode>::Option> modes;
    for (const TimerMode mode : EnumCases<TimerMode>::all) {
        modes.append({mode, title(mode)});
    }
    // The getter reads the snapshot and the setter only calls the action, so the mode, its chips
    // and its explanation change together once a snapshot carries the new mode.
    auto* segment =
        new OvSegment<TimerMode>(OvBinding<TimerMode>{[this] { return m_snapshot.mode; },
                                                      [this](const TimerMode& mode) {
                                                          if (m_actions.setMode) {
                                                              m_actions.setMode(mode);
                                                          }
                                                      }},
                                 modes, column);
    segment->setObjectName(QStringLiteral("timer.mode"));
    m_mode = segment;
    layout->addWidget(segment, 0, Qt::AlignLeft);

    m_chipRow = new QWidget(column);
    m_chipRow->setObjectName(QStringLiteral("timer.chips"));
    m_chipFlow = new FlowRow(6, m_chipRow);
    layout->addWidget(m_chipRow);
    // Takes the spare height, which keeps the chips under the mode and the streak and explanation
    // at the bottom.
    layout->addStretch(1);

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    auto* streakRow = new QHBoxLayout;
    streakRow->setContentsMargins(0, 0, 0, 0);
    streakRow->setSpacing(8);
    streakRow->addWidget(new NotchSymbol(QStringLiteral("flame"), 12, ovAccent(this).soft(),
                                         OvSymbolWeight::regular, column),
                         0, Qt::AlignVCenter);
    m_streak = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c400(), column);
    m_streak->setObjectName(QStringLiteral("timer.streak"));
    streakRow->addWidget(m_streak, 0, Qt::AlignVCenter);
    streakRow->addStretch(1);
    bottom->addLayout(streakRow);
    m_explanation = new QLabel(QString(), column);
    m_explanation->setObjectName(QStringLiteral("timer.explanation"));
    m_explanation->setFont(Ov::UI::caption());
    m_explanation->setWordWrap(true);
    m_explanation->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                     .arg(Ov::Ink::c500().name(QColor::HexArgb)));
    bottom->addWidget(m_explanation);
    layout->addLayout(bottom);
}

} // namespace orvel
