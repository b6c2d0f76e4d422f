/*
 * Draws the timer's glyph, the band of a finished countdown and the expanded row. The glyph and
 * the row render a TimerSnapshot and read a new one through TimerActions on a one-second timer;
 * the band has fixed content and only acts. What the user presses goes out through the same
 * actions, and the result comes back as another snapshot, so no view changes timer state itself.
 * The glyph polls from its construction on, the row only while it is shown and its snapshot is
 * running.
 */
#include "NotchModules/Timer/TimerViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Calls `action` with `values` when it is there.
template <typename Action, typename... Values> void call(const Action& action, Values... values) {
    // Calling an empty std::function throws, so a view built without some action ignores the press
    // instead.
    if (action) {
        action(values...);
    }
}

// Shared by the expanded row and both of its faces, so they align alike and switching faces does
// not shift the content.
QVBoxLayout* timerFace(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return layout;
}

} // namespace

// MARK: glyph

TimerGlyphView::TimerGlyphView(const TimerSnapshot& snapshot, TimerActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("timer.glyph"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(
        new NotchSymbol(QStringLiteral("timer"), 10, Qt::white, OvSymbolWeight::medium, this), 0,
        Qt::AlignVCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("timer.glyph.text"));
    m_text->setFont(ovSystemFont(10, QFont::Medium));
    m_text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_tick.setInterval(1000);
    // Goes on whether or not the glyph is visible, unlike the timer of the expanded row.
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_actions.read) {
            setSnapshot(m_actions.read());
        }
    });
    m_tick.start();
    // Comes last because setSnapshot() writes to m_text, which must exist by then.
    setSnapshot(snapshot);
}

void TimerGlyphView::setSnapshot(const TimerSnapshot& snapshot) {
    // The text often stays the same from one second to the next, as with whole minutes, so the
    // label is left alone unless it differs.
    if (m_text->text() != snapshot.remainingText) {
        m_text->setText(snapshot.remainingText);
    }
}

// MARK: finished band

TimerFinishedBand::TimerFinishedBand(TimerActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("timer.finished"));
    // The band is drawn on the notch's black.
    setOvSurface(this, OvSurfaceKind::dark);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new NotchSymbol(QStringLiteral("timer.circle.fill"), 16, OvOn::amber(),
                                   OvSymbolWeight::regular, this),
                   0, Qt::AlignVCenter);
    auto* text = new NotchText(localized(module, QStringLiteral("Zamanlayıcı bitti")),
                               Ov::UI::medium(), Qt::white, 1, 1.0, this);
    row->addWidget(text, 0, Qt::AlignVCenter);
    // Keeps a gap between the text and the buttons even when the stretch after it shrinks to
    // nothing.
    row->addSpacing(8);
    row->addStretch(1);
    auto* done = new OvPill(
        localized(module, QStringLiteral("Tamam")), std::nullopt, OvPill::Tone::neutral,
        [this] { call(m_actions.stop); }, this);
    done->setObjectName(QStringLiteral("timer.finished.done"));
    row->addWidget(done, 0, Qt::AlignVCenter);
    // The press is passed on as 5 minutes to add; the module counts them from the end of the
    // finished countdown.
    auto* more = new OvPill(
        localized(module, QStringLiteral("+5 dk")), std::nullopt, OvPill::Tone::accent,
        [this] { call(m_actions.addMinutes, std::int64_t(5)); }, this);
    more->setObjectName(QStringLiteral("timer.finished.more"));
    row->addWidget(more, 0, Qt::AlignVCenter);
}

// MARK: expanded row

TimerExpandedView::TimerExpandedView(const TimerSnapshot& snapshot, TimerActions actions,
                                     QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("timer.expanded"));
    auto* faces = timerFace(this);

    // Both faces are built once and kept; apply() only fills them in and chooses which one shows.
    // The texts start empty for that reason.
    m_running = new QWidget(this);
    auto* running = timerFace(m_running);
    m_remaining = NotchType::headline(QString(), m_running);
    m_remaining->setObjectName(QStringLiteral("timer.expanded.remaining"));
    running->addWidget(m_remaining);
    auto* stop = new NotchChip(
        localized(module, QStringLiteral("Durdur")), true, [this] { call(m_actions.stop); },
        m_running);
    stop->setObjectName(QStringLiteral("timer.expanded.stop"));
    running->addWidget(stop, 0, Qt::AlignLeft);
    faces->addWidget(m_running);

    m_idle = new QWidget(this);
    auto* idle = timerFace(m_idle);
    m_title = NotchType::secondary(QString(), m_idle);
    m_title->setObjectName(QStringLiteral("timer.expanded.title"));
    idle->addWidget(m_title);
    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(5);
    // A finished countdown waits for its answer here too, not only in the hint band.
    m_done = new NotchChip(
        localized(module, QStringLiteral("Tamam")), true, [this] { call(m_actions.stop); }, m_idle);
    m_done->setObjectName(QStringLiteral("timer.expanded.done"));
    chips->addWidget(m_done);
    // Each chip captures its own copy of the minutes, since the loop variable is gone by the time
    // it is pressed. The value also ends the object name, as in timer.expanded.quick.5.
    for (const std::int64_t minutes : {5, 10, 25}) {
        auto* chip = new NotchChip(
            localizedFormat(module, QStringLiteral("%llddk"), {minutes}), false,
            [this, minutes] { call(m_actions.startMinutes, minutes); }, m_idle);
        chip->setObjectName(QStringLiteral("timer.expanded.quick.%1").arg(minutes));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    idle->addLayout(chips);
    faces->addWidget(m_idle);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &TimerExpandedView::tick);
    // Called directly: setSnapshot() would compare the snapshot with the equal m_snapshot and fill
    // in nothing.
    apply();
}

void TimerExpandedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing was read while the row was hidden, so a running countdown is brought up to date
    // before the first second has passed.
    tick();
    m_tick.start();
}

void TimerExpandedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void TimerExpandedView::tick() {
    // The remaining time moves only while a countdown runs. The read that finds it ended stores a
    // snapshot that is not running, and later ticks then read nothing until setSnapshot() brings a
    // running one.
    if (m_snapshot.isRunning && m_actions.read) {
        setSnapshot(m_actions.read());
    }
}

void TimerExpandedView::setSnapshot(const TimerSnapshot& snapshot) {
    // An equal snapshot leaves the widgets untouched.
    if (snapshot != m_snapshot) {
        m_snapshot = snapshot;
        apply();
    }
}

void TimerExpandedView::apply() {
    // A finished countdown is not running, so it appears on the idle face, with its own title and
    // the extra chip that answers it.
    const bool finished = m_snapshot.isFinished;
    m_remaining->setText(m_snapshot.remainingText);
    m_title->setText(finished ? localized(module, QStringLiteral("Zamanlayıcı bitti"))
                              : m_snapshot.displayName);
    m_done->setVisible(finished);
    // The two conditions are opposites, so one face is chosen at a time.
    setShown({{m_running, m_snapshot.isRunning}, {m_idle, !m_snapshot.isRunning}});
}

} // namespace orvel
