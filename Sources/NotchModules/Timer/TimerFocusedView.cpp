#include "NotchModules/Timer/TimerFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Timer/TimerModule.h"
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

const char* const module = "NotchModules";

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
    [[nodiscard]] QAccessible::Role accessibleRole() const override {
        return QAccessible::CheckBox;
    }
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
        const QRectF textBox(11 + 8 + 9, 0, width() - (11 + 8 + 9) - 8 - 34 - 11, height());
        painter.drawText(
            textBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(Ov::UI::control()).elidedText(m_text, Qt::ElideRight, textBox.width()));
        const QRectF track(width() - 11 - 34, middle - 10, 34, 20);
        QPainterPath capsule;
        capsule.addRoundedRect(track, 10, 10);
        painter.fillPath(capsule,
                         m_isOn ? accent.color() : QColor(255, 255, 255, qRound(255 * 0.14)));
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

FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

FlowRow::Arrangement FlowRow::arrange(const QList<QSizeF>& sizes, std::optional<double> width,
                                      double spacing) {
    const double available = width ? *width : std::numeric_limits<double>::infinity();
    Arrangement result;
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x > 0 && x + size.width() > available) {
            y += lineHeight + spacing;
            lineHeight = 0;
            x = 0;
        }
        result.origins.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
    }
    result.size = QSizeF(available, y + lineHeight);
    return result;
}

void FlowRow::addItem(QLayoutItem* item) {
    m_items.append(item);
}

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

TimerFocusedView::TimerFocusedView(TimerModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_now(module.now())
    , m_leading(new QVBoxLayout)
    , m_trailing(new QVBoxLayout) {
    setObjectName(QStringLiteral("timer.focused"));
    setOvSurface(this, OvSurfaceKind::dark);

    auto* pane = new QHBoxLayout(this);
    pane->setContentsMargins(0, 6, 0, 0);
    pane->setSpacing(22);

    auto* leading = new QWidget(this);
    leading->setObjectName(QStringLiteral("timer.leading"));
    leading->setFixedWidth(262);
    m_leading->setContentsMargins(0, 0, 0, 0);
    m_leading->setSpacing(12);
    m_leading->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    leading->setLayout(m_leading);
    pane->addWidget(leading, 0, Qt::AlignTop);

    auto* rule = new QWidget(this);
    rule->setFixedWidth(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 23); border: none;"));
    pane->addWidget(rule);

    auto* trailing = new QWidget(this);
    trailing->setObjectName(QStringLiteral("timer.trailing"));
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(12);
    trailing->setLayout(m_trailing);
    pane->addWidget(trailing, 1);

    m_tick.setInterval(1000);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &TimerFocusedView::tick);
    connect(&module, &NotchModule::changed, this, &TimerFocusedView::refresh);
    m_tick.start();
    refresh();
}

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
    if (m_module.isRunning()) {
        return formatRemaining(m_module.remaining(), 60, Locale::orvelInterface());
    }
    return humanDuration(m_module.selectedDurationMinutes());
}

QString TimerFocusedView::endsAtText() const {
    const Date end =
        m_module.isRunning() && m_module.endsAt() ? *m_module.endsAt() : m_module.projectedEnd();
    return localizedFormat(module, QStringLiteral("%@'te biter"), {shortTime(end)});
}

QString TimerFocusedView::streakText() const {
    return localizedFormat(module, QStringLiteral("Bugün %lld tur · seri %lld gün"),
                           {m_module.roundsToday(), m_module.streak()});
}

void TimerFocusedView::tick() {
    m_now = m_module.now();
    // Rebuilt only when a second changed what the pane shows, so hovering stays undisturbed.
    const QString shown = tickedContent();
    if (shown != m_tickedContent) {
        refresh();
    }
}

QString TimerFocusedView::tickedContent() const {
    QString content = durationText() + u'\n' + endsAtText();
    if (m_module.mode() == TimerMode::until) {
        for (const UntilChoice& choice : untilChoices(m_now, m_module.calendar())) {
            content += u'\n' + choice.title;
        }
    }
    return content;
}

void TimerFocusedView::refresh() {
    m_tickedContent = tickedContent();
    clearPaneLayout(m_leading);
    clearPaneLayout(m_trailing);
    buildLeadingColumn();
    buildTrailingColumn();
    showNewChildren(this);
}

void TimerFocusedView::buildLeadingColumn() {
    QWidget* column = m_leading->parentWidget();
    QPointer<TimerModule> target(&m_module);

    auto* figure =
        new NotchText(durationText(), Ov::Display::s(), Ov::Paper::c100(), 1, 0.55, column);
    figure->setObjectName(QStringLiteral("timer.duration"));
    m_leading->addWidget(figure);
    auto* end = new NotchText(endsAtText(), Ov::Mono::xs(), Ov::Ink::c400(), 1, 1.0, column);
    end->setObjectName(QStringLiteral("timer.endsAt"));
    m_leading->addWidget(end);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    OvPill* pill = nullptr;
    if (m_module.isRunning()) {
        pill = new OvPill(
            localized(module, QStringLiteral("Durdur")), QStringLiteral("stop.fill"),
            OvPill::Tone::accent,
            [target] {
                if (target) {
                    target->stop();
                }
            },
            column);
        pill->setObjectName(QStringLiteral("timer.stop"));
    } else {
        pill = new OvPill(
            localized(module, QStringLiteral("Başlat")), QStringLiteral("play.fill"),
            OvPill::Tone::accent,
            [target] {
                if (target) {
                    target->start();
                }
            },
            column);
        pill->setObjectName(QStringLiteral("timer.start"));
    }
    controls->addWidget(pill, 0, Qt::AlignVCenter);
    if (m_module.mode() == TimerMode::duration) {
        for (const auto& [symbol, by] :
             {std::pair{QStringLiteral("minus"), -1}, std::pair{QStringLiteral("plus"), 1}}) {
            const std::int64_t step = by;
            auto* button = new TimerStepButton(
                symbol,
                [target, step] {
                    if (target) {
                        target->adjustSelection(step);
                    }
                },
                column);
            button->setObjectName(QStringLiteral("timer.step.") + symbol);
            controls->addWidget(button, 0, Qt::AlignVCenter);
        }
    }
    controls->addStretch(1);
    m_leading->addLayout(controls);

    if (m_module.awake()) {
        auto* toggle = new TimerAwakeToggle(
            m_module.keepsAwake(),
            [target] {
                if (target) {
                    target->setKeepsAwake(!target->keepsAwake());
                }
            },
            column);
        toggle->setObjectName(QStringLiteral("timer.keepsAwake"));
        m_leading->addWidget(toggle);
    }
}

void TimerFocusedView::buildTrailingColumn() {
    QWidget* column = m_trailing->parentWidget();
    QPointer<TimerModule> target(&m_module);

    QList<OvSegment<TimerMode>::Option> modes;
    for (const TimerMode mode : EnumCases<TimerMode>::all) {
        modes.append({mode, title(mode)});
    }
    auto* segment = new OvSegment<TimerMode>(
        OvBinding<TimerMode>{[target] { return target ? target->mode() : TimerMode::duration; },
                             [target](const TimerMode& mode) {
                                 if (target) {
                                     target->setMode(mode);
                                 }
                             }},
        modes, column);
    segment->setObjectName(QStringLiteral("timer.mode"));
    m_trailing->addWidget(segment, 0, Qt::AlignLeft);

    auto* chips = new QWidget(column);
    chips->setObjectName(QStringLiteral("timer.chips"));
    auto* flow = new FlowRow(6, chips);
    const auto addChip = [&](const QString& title, bool selected, std::function<void()> action,
                             const QString& name) {
        auto* chip = new OvChip(title, selected, std::move(action), chips);
        chip->setObjectName(QStringLiteral("timer.chip.") + name);
        flow->addWidget(chip);
    };
    switch (m_module.mode()) {
    case TimerMode::duration:
        for (const std::int64_t minutes : timerDurationPresets) {
            addChip(
                shortDuration(minutes), m_module.selectedMinutes() == minutes,
                [target, minutes] {
                    if (target) {
                        target->setSelectedMinutes(minutes);
                    }
                },
                QString::number(minutes));
        }
        break;
    case TimerMode::until:
        for (const UntilChoice& choice : untilChoices(m_now, m_module.calendar())) {
            const Date date = choice.date;
            addChip(
                choice.title, m_module.untilDate() == date,
                [target, date] {
                    if (target) {
                        target->setUntilDate(date);
                    }
                },
                choice.title);
        }
        break;
    case TimerMode::pomodoro:
        for (const PomodoroPreset& preset : pomodoroPresets) {
            addChip(
                preset.title(), m_module.pomodoroPreset() == preset,
                [target, preset] {
                    if (target) {
                        target->setPomodoroPreset(preset);
                    }
                },
                preset.id());
        }
        break;
    }
    m_trailing->addWidget(chips);
    m_trailing->addStretch(1);

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    auto* streakRow = new QHBoxLayout;
    streakRow->setContentsMargins(0, 0, 0, 0);
    streakRow->setSpacing(8);
    streakRow->addWidget(new NotchSymbol(QStringLiteral("flame"), 12, ovAccent(this).soft(),
                                         OvSymbolWeight::regular, column),
                         0, Qt::AlignVCenter);
    auto* streak = new OvMonoLabel(streakText(), 9, 0.14, Ov::Ink::c400(), column);
    streak->setObjectName(QStringLiteral("timer.streak"));
    streakRow->addWidget(streak, 0, Qt::AlignVCenter);
    streakRow->addStretch(1);
    bottom->addLayout(streakRow);
    auto* explanationText = new QLabel(explanation(m_module.mode()), column);
    explanationText->setObjectName(QStringLiteral("timer.explanation"));
    explanationText->setFont(Ov::UI::caption());
    explanationText->setWordWrap(true);
    explanationText->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                       .arg(Ov::Ink::c500().name(QColor::HexArgb)));
    bottom->addWidget(explanationText);
    m_trailing->addLayout(bottom);
}

} // namespace orvel
