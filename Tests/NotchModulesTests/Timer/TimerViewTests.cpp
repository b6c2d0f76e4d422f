// The timer's views: the pane in each mode and state, its texts, the clock times it offers and
// its wrapping chip row, and the glyph, band and expanded row it gives the notch (pictures go to
// the build folder).

#include "NotchModules/Timer/TimerFocusedView.h"
#include "NotchModules/Timer/TimerModule.h"

#include "AwakeKit/AwakeController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// One zone serves the clock times built here, the module's calendar and the expected texts, so the
// expectations do not depend on the zone of the machine that runs the tests.
const QTimeZone berlin("Europe/Berlin");

// Builds the instant at which a clock in Berlin shows these figures, so a test can name wall-clock
// times on both sides of a clock change without working out the offset.
Date at(int year, int month, int day, int hour, int minute, int second = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlin));
}

// Sets TZ for as long as the object lives and has the C library read it again at both ends.
// Changing the variable alone is not enough, because the library keeps the zone it last read until
// tzset runs.
class LocalZone {
public:
    // The guard is built in the initializer list, so the variable already holds the new zone when
    // tzset runs in the body.
    explicit LocalZone(const char* zone)
        : m_guard("TZ", QByteArray(zone)) {
        ::tzset();
    }

private:
    // Its destructor is the only purpose of this type: it makes the re-reading a step in the order
    // in which the members are destroyed.
    struct Retzset {
        ~Retzset() { ::tzset(); }
    };
    // Must stay declared before m_guard. Members are destroyed in reverse order, so the guard goes
    // first and tzset runs after it; swapped, the library would read the variable while the guard
    // is still in place.
    Retzset m_retzset;
    testsupport::EnvironmentGuard m_guard;
};

// Expected clock texts come from the default locale's short format and not from literals, so the
// comparisons hold whether that locale writes 12 or 24 hours.
QString shortTime(Date date) {
    return QLocale().toString(date.toQDateTime().toTimeZone(berlin).time(), QLocale::ShortFormat);
}

// The pane at rest: the pane keeps its widgets, so a chip or the mode chosen just now is still
// moving to its new look; the picture shows where it arrives.
QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    QCoreApplication::processEvents();
    // Each animation jumps to its own end, so the picture does not depend on how much real time
    // passed since the last change.
    for (OvAnimatedValue* animation : view.findChildren<OvAnimatedValue*>()) {
        animation->setCurrentTime(animation->duration());
    }
    // Twice the pixels with a device pixel ratio of 2: a view of 880 by 250 gives an image of 1760
    // by 500, while painting still uses the view's own coordinates.
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // DrawChildren alone leaves out the window background, so the black fill stays behind the
    // widgets.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/timer-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// Whether the part of that name is there to see (the pane keeps the parts it does not show).
bool shows(QWidget& view, const QString& name) {
    // A part that does not exist counts as not shown, the same as a hidden one. isVisibleTo asks
    // about visibility relative to the view, so the answer is also right for a pane that was never
    // shown itself.
    const auto* part = view.findChild<QWidget*>(name);
    return part != nullptr && part->isVisibleTo(&view);
}

// Keeps the order findChildren gives, on which the title lists and the index-based clicks below
// depend.
template <typename T> QList<T*> visible(QWidget& view) {
    QList<T*> found;
    for (T* child : view.findChildren<T*>()) {
        if (child->isVisibleTo(&view)) {
            found << child;
        }
    }
    return found;
}

// Everything runs on one virtual clock: the scheduler fires the tasks and now() derives the
// wall-clock time from it, so one call to advance moves both together. The timer is declared last
// and is therefore destroyed before the scheduler and the awake controller it was given.
class TimerViewTest : public ::testing::Test {
protected:
    TimerViewTest() { timer->setAwake(awake); }

    // With the origin at 16:20, advancing the scheduler by 600 seconds makes this 16:30.
    [[nodiscard]] Date now() const { return origin + scheduler.monotonicNow(); }
    // The view is made without a parent, so the caller owns it. Ownership moves from the plain
    // widget pointer to one of the pane's own type, which gives access to tick, durationText and
    // streakText.
    [[nodiscard]] std::unique_ptr<TimerFocusedView> pane() {
        std::unique_ptr<QWidget> widget(timer->focusedView(nullptr));
        return std::unique_ptr<TimerFocusedView>(dynamic_cast<TimerFocusedView*>(widget.release()));
    }
    // With selectedOnly the list also proves how many chips are selected: comparing it to a single
    // title fails if a second chip is lit.
    [[nodiscard]] static QStringList chipTitles(QWidget& view, bool selectedOnly = false) {
        QStringList titles;
        for (OvChip* chip : visible<OvChip>(view)) {
            if (!selectedOnly || chip->isSelected()) {
                titles << chip->title();
            }
        }
        return titles;
    }
    // Tries the three kinds of text widget in turn, since the tests know a text by its object name
    // only. It ignores visibility, and a missing name gives a marker that reads clearly in a
    // failed comparison.
    [[nodiscard]] static QString text(QWidget& view, const QString& name) {
        if (auto* notch = view.findChild<NotchText*>(name)) {
            return notch->text();
        }
        if (auto* label = view.findChild<QLabel*>(name)) {
            return label->text();
        }
        if (auto* mono = view.findChild<OvMonoLabel*>(name)) {
            return mono->text();
        }
        return u"<none>"_s;
    }

    // Declared first, so the zone is set before the module is built and restored only after it is
    // gone.
    LocalZone zone{"Europe/Berlin"};
    // The wall-clock time at which the scheduler reads zero. The test over the pane's states moves
    // it to start each state at the same hour.
    Date origin = at(2026, 3, 10, 16, 20);
    ManualScheduler scheduler;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications running;
    // The clock passed in captures the fixture and reads its scheduler, so the controller must not
    // be used once the fixture is gone.
    std::shared_ptr<AwakeController> awake = std::make_shared<AwakeController>(
        scheduler, [this] { return now(); }, powerAssertionFactory(center), running);
    std::unique_ptr<TimerModule> timer = std::make_unique<TimerModule>(
        scheduler, [this] { return now(); }, Calendar(berlin));
};

} // namespace

// MARK: texts

TEST(TimerPaneTexts, DurationsReadInMinutesHoursOrBoth) {
    // The two forms part above an hour. The long one is exact, while the short one gives 61 and 90
    // minutes the same 1,5 sa. For -60 the long form counts in hours and the short one stays in
    // minutes.
    const struct {
        std::int64_t minutes;
        const char* human;
        const char* chip;
    } cases[] = {
        {1, "1 dk", "1 dk"},        {45, "45 dk", "45 dk"},        {59, "59 dk", "59 dk"},
        {60, "1 saat", "1 sa"},     {61, "1 saat 1 dk", "1,5 sa"}, {90, "1 saat 30 dk", "1,5 sa"},
        {120, "2 saat", "2 sa"},    {480, "8 saat", "8 sa"},       {-59, "-59 dk", "-59 dk"},
        {-60, "-1 saat", "-60 dk"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(TimerFocusedView::humanDuration(each.minutes), QString::fromUtf8(each.human))
            << each.minutes;
        EXPECT_EQ(TimerFocusedView::shortDuration(each.minutes), QString::fromUtf8(each.chip))
            << each.minutes;
    }
}

TEST(TimerPaneTexts, TheClockTimesOfferedAreThoseStillAheadToday) {
    // This test has no fixture, so it sets the zone itself.
    LocalZone zone("Europe/Berlin");
    const Calendar calendar(berlin);
    const auto titles = [&](Date now) {
        QStringList found;
        for (const auto& choice : TimerFocusedView::untilChoices(now, calendar)) {
            found << choice.title;
        }
        return found;
    };
    const QString hour17 = shortTime(at(2026, 3, 10, 17, 0));
    // At 16:20 the next offers are 17:00, 18:00 and 19:00, followed by the end of the day.
    EXPECT_EQ(titles(at(2026, 3, 10, 16, 20)),
              (QStringList{hour17, shortTime(at(2026, 3, 10, 18, 0)),
                           shortTime(at(2026, 3, 10, 19, 0)), u"Gün sonu"_s}));
    // The full list: the hours from 14:00 to 19:00 make six, and the end of the day is the
    // seventh.
    EXPECT_EQ(titles(at(2026, 3, 10, 9, 0)).size(), 7);
    EXPECT_EQ(titles(at(2026, 3, 10, 17, 0)).first(), shortTime(at(2026, 3, 10, 18, 0)))
        << "strictly later";
    // The end of the day is 23:59:00 exactly. One second earlier it is still ahead and offered; at
    // that minute it no longer is, and the list is empty.
    EXPECT_EQ(titles(at(2026, 3, 10, 23, 58, 59)), QStringList{u"Gün sonu"_s});
    EXPECT_TRUE(titles(at(2026, 3, 10, 23, 59)).isEmpty());

    // The day of the clock change still offers its afternoon hours at their wall-clock times.
    const auto choices = TimerFocusedView::untilChoices(at(2026, 3, 29, 1, 30), calendar);
    // Stops here on a wrong size, because the indices 0 and 6 below need all seven entries.
    ASSERT_EQ(choices.size(), 7);
    // Berlin skips the hour from 2:00 to 3:00 on this day. Counting 14 hours of elapsed time from
    // midnight would land on 15:00, so the choice has to be built from the wall-clock hour.
    EXPECT_EQ(choices[0].date, at(2026, 3, 29, 14, 0));
    EXPECT_EQ(choices[6].date, at(2026, 3, 29, 23, 59));
}

// The chips are 40, 50 and 30 wide with a gap of 6, so one line needs 40 + 6 + 50 + 6 + 30 = 132.
// At 131 the third chip starts a new line at 24 + 6 = 30, below the taller second chip, and the
// height becomes 30 + 20 = 50. One per line, the tops are 0, 20 + 6 = 26 and 26 + 24 + 6 = 56, and
// the height is 76.
TEST(TimerPaneLayout, TheFlowRowWrapsLeftAlignedLines) {
    const QList<QSizeF> chips{{40, 20}, {50, 24}, {30, 20}};
    const struct {
        const char* name;
        std::optional<double> width;
        QList<QPointF> origins;
        // The width is the one offered, not the one the chips fill: 45 comes back as 45 although
        // the second chip is 50 wide.
        QSizeF size;
    } cases[] = {
        {"one line when it fits exactly", 132, {{0, 0}, {46, 0}, {102, 0}}, {132, 24}},
        {"the last wraps one point short", 131, {{0, 0}, {46, 0}, {0, 30}}, {131, 50}},
        {"each alone", 45, {{0, 0}, {0, 26}, {0, 56}}, {45, 76}},
        {"wider than the width stands alone", 10, {{0, 0}, {0, 26}, {0, 56}}, {10, 76}},
        {"no width: one line",
         std::nullopt,
         {{0, 0}, {46, 0}, {102, 0}},
         {std::numeric_limits<double>::infinity(), 24}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const FlowRow::Arrangement placed = FlowRow::arrange(chips, each.width, 6);
        EXPECT_EQ(placed.origins, each.origins);
        // Compared by hand: an unbounded width is no fuzzy number.
        EXPECT_EQ(placed.size.width(), each.size.width());
        EXPECT_EQ(placed.size.height(), each.size.height());
    }
    // Without chips there is no line, so the height is zero and the offered width is still
    // reported.
    EXPECT_EQ(FlowRow::arrange({}, 100, 6).size, QSizeF(100, 0));
}

// MARK: the pane

TEST_F(TimerViewTest, ThePaneInEachModeAndState) {
    // Each row prepares a fresh module and names what the pane must then show: the large figure,
    // whether the step buttons are there, and the one selected chip.
    const struct {
        const char* name;
        // The lambdas capture by reference and reach the timer through the fixture, so they act on
        // the module the loop has just made and not on the one that existed when the table was
        // built.
        std::function<void()> setUp;
        QString duration;
        bool steps;
        QString selected;
    } states[] = {
        {"idle-duration", [] {}, u"25 dk"_s, true, u"25 dk"_s},
        {"idle-duration-hours", [&] { timer->setSelectedMinutes(90); }, u"1 saat 30 dk"_s, true,
         u"1,5 sa"_s},
        {"running-duration",
         [&] {
             // 45 minutes less 600 seconds leaves 35, while the selected chip remains the 45 that
             // was started.
             timer->startMinutes(45);
             scheduler.advance(600);
         },
         u"35dk"_s, true, u"45 dk"_s},
        {"running-last-minute",
         [&] {
             // After 0.4 seconds 59.6 remain and the figure reads 60, so a part of a second counts
             // as a whole one.
             timer->startMinutes(1);
             scheduler.advance(0.4);
         },
         u"60sn"_s, true, u"1 dk"_s},
        {"idle-until",
         [&] {
             // From 16:20 to 18:00 is 1 hour 40 minutes. In this mode the figure is the distance
             // to the chosen time, and the step buttons are absent.
             timer->setMode(TimerMode::until);
             timer->setUntilDate(at(2026, 3, 10, 18, 0));
         },
         u"1 saat 40 dk"_s, false, shortTime(at(2026, 3, 10, 18, 0))},
        {"running-until", [&] { timer->startUntil(at(2026, 3, 10, 19, 0)); }, u"2sa 40dk"_s, false,
         shortTime(at(2026, 3, 10, 19, 0))},
        {"idle-pomodoro",
         [&] {
             // Four rounds of 25 + 5 minutes make 120 minutes, which is the 2 sa on the selected
             // chip.
             timer->setMode(TimerMode::pomodoro);
             timer->setPomodoroPreset({25, 5, 4});
             timer->restoreStreak(3, at(2026, 3, 9, 0, 0));
         },
         u"25 dk"_s, false, u"4 tur · 2 sa"_s},
        {"running-pomodoro",
         [&] {
             // The work round ends after 25 minutes and the break has then run for one of its 5
             // minutes, so 4 remain. The timer went on to the break by itself.
             timer->setMode(TimerMode::pomodoro);
             timer->start();
             scheduler.advance(25 * 60 + 60);
         },
         u"4dk"_s, false, u"25/5"_s},
        {"finished",
         [&] {
             // The countdown has run out exactly, so the pane is back to offering a start with the
             // 5 minutes last used.
             timer->startMinutes(5);
             scheduler.advance(300);
         },
         u"5 dk"_s, true, u"5 dk"_s},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        timer = std::make_unique<TimerModule>(
            scheduler, [this] { return now(); }, Calendar(berlin));
        timer->setAwake(awake);
        // The scheduler is shared and never goes back. Subtracting the time already used makes
        // now() read 16:20 for each state: after 600 seconds the origin becomes 16:10.
        origin = at(2026, 3, 10, 16, 20) - scheduler.monotonicNow();
        state.setUp();
        auto view = pane();
        view->tick();
        render(*view, QSize(880, 250), QString::fromLatin1(state.name));
        // The value the pane computes and the text its widget holds are checked separately, so a
        // figure that was computed but not applied is noticed.
        EXPECT_EQ(view->durationText(), state.duration);
        EXPECT_EQ(text(*view, u"timer.duration"_s), state.duration);
        const bool running = timer->isRunning();
        EXPECT_EQ(shows(*view, u"timer.stop"_s), running);
        EXPECT_EQ(shows(*view, u"timer.start"_s), !running);
        EXPECT_EQ(shows(*view, u"timer.step.minus"_s), state.steps);
        EXPECT_EQ(shows(*view, u"timer.step.plus"_s), state.steps);
        EXPECT_EQ(chipTitles(*view, true), QStringList{state.selected});
        // endsAt is read only while running; otherwise the pane shows where a start at this moment
        // would end.
        const Date end = running ? *timer->endsAt() : timer->projectedEnd();
        EXPECT_EQ(text(*view, u"timer.endsAt"_s), shortTime(end) + u"'te biter"_s);
        EXPECT_EQ(text(*view, u"timer.explanation"_s), explanation(timer->mode()));
        EXPECT_TRUE(shows(*view, u"timer.keepsAwake"_s));
        // Ends a countdown that still runs before the next pass replaces the module.
        timer->stop();
    }
}

TEST_F(TimerViewTest, TheControlsWriteTheSelectionAndCallTheModule) {
    auto view = pane();
    view->show();
    // Steps: 25 → 30 is no preset's chip after a second step to 35.
    view->findChild<OvComponent*>(u"timer.step.plus"_s)->click();
    // The second step takes 30 to 35, a length without a chip, so no chip is selected.
    view->findChild<OvComponent*>(u"timer.step.plus"_s)->click();
    EXPECT_EQ(timer->selectedMinutes(), 35);
    EXPECT_TRUE(chipTitles(*view, true).isEmpty());
    view->findChild<OvChip*>(u"timer.chip.90"_s)->click();
    EXPECT_EQ(timer->selectedMinutes(), 90);
    EXPECT_EQ(chipTitles(*view, true), QStringList{u"1,5 sa"_s});
    view->findChild<OvComponent*>(u"timer.step.minus"_s)->click();
    // One step down from 90 is 15 minutes, while the steps up from 25 and 30 were 5 each: the size
    // of a step depends on the current length.
    EXPECT_EQ(timer->selectedMinutes(), 75);
    EXPECT_EQ(chipTitles(*view).size(), 16);

    // The mode segment; a chip never starts anything nor changes the mode.
    auto* segment = view->findChild<OvSegmentBase*>(u"timer.mode"_s);
    ASSERT_NE(segment, nullptr);
    ASSERT_EQ(segment->optionCount(), 3);
    segment->option(2)->click();
    EXPECT_EQ(timer->mode(), TimerMode::pomodoro);
    // Only visible chips are listed, so the chips of the mode just left no longer appear although
    // the pane keeps them.
    EXPECT_EQ(chipTitles(*view), (QStringList{u"25/5"_s, u"50/10"_s, u"90/20"_s, u"4 tur · 2 sa"_s,
                                              u"6 tur · 3 sa"_s}));
    // The chip's name carries its work, break and round figures, which are the three numbers the
    // module must then hold.
    view->findChild<OvChip*>(u"timer.chip.25-5-6"_s)->click();
    EXPECT_EQ(timer->pomodoroPreset(), (PomodoroPreset{25, 5, 6}));
    EXPECT_FALSE(timer->isRunning());
    view->findChild<QWidget*>(u"timer.mode"_s)->findChildren<OvSegmentOption*>().at(1)->click();
    EXPECT_EQ(timer->mode(), TimerMode::until);
    view->findChild<OvChip*>(u"timer.chip.Gün sonu"_s)->click();
    EXPECT_EQ(timer->untilDate(), at(2026, 3, 10, 23, 59));
    EXPECT_EQ(timer->mode(), TimerMode::until);

    // Start, then the chosen time stays selected while running; stop.
    view->findChild<OvPill*>(u"timer.start"_s)->click();
    EXPECT_TRUE(timer->isRunning());
    // Selection follows the chosen end time and not the time left, so it survives the start.
    EXPECT_EQ(chipTitles(*view, true), QStringList{u"Gün sonu"_s});
    view->findChild<OvPill*>(u"timer.stop"_s)->click();
    EXPECT_FALSE(timer->isRunning());

    // The keep-awake switch toggles the module's choice.
    ASSERT_TRUE(timer->keepsAwake());
    view->findChild<OvComponent*>(u"timer.keepsAwake"_s)->click();
    EXPECT_FALSE(timer->keepsAwake());
    render(*view, QSize(880, 250), u"until-awake-off"_s);

    // At 23:59 the until mode offers nothing, while the module may still hold a time.
    scheduler.advance(at(2026, 3, 10, 23, 59) - now());
    view->tick();
    EXPECT_TRUE(chipTitles(*view).isEmpty());
    EXPECT_EQ(timer->untilDate(), at(2026, 3, 10, 23, 59));
    // The end text comes from the module's projected end, so it does not need a chip to be on
    // offer.
    EXPECT_EQ(text(*view, u"timer.endsAt"_s), shortTime(timer->projectedEnd()) + u"'te biter"_s);
    render(*view, QSize(880, 250), u"until-late"_s);
}

// The pane applies every change and every second to the widgets it has: a hovered chip or the
// pressed start stays the same widget under the pointer.
TEST_F(TimerViewTest, ThePaneKeepsItsWidgetsAcrossChangesAndSeconds) {
    auto view = pane();
    // A QPointer turns null when its widget is deleted, which exposes a pane that rebuilds its
    // parts.
    const QPointer<NotchText> figure = view->findChild<NotchText*>(u"timer.duration"_s);
    const QPointer<OvChip> chip = view->findChild<OvChip*>(u"timer.chip.90"_s);
    const QPointer<OvPill> start = view->findChild<OvPill*>(u"timer.start"_s);
    ASSERT_TRUE(figure && chip && start);
    chip->click();
    start->click();
    scheduler.advance(30);
    view->tick();
    timer->stop();
    // Widgets released with deleteLater go only when this event is delivered. Forcing it here
    // makes a replaced widget disappear before the comparisons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looking the names up again also catches a second widget that took over the name while the
    // first one lived on.
    EXPECT_EQ(view->findChild<NotchText*>(u"timer.duration"_s), figure.data());
    EXPECT_EQ(view->findChild<OvChip*>(u"timer.chip.90"_s), chip.data());
    EXPECT_EQ(view->findChild<OvPill*>(u"timer.start"_s), start.data());
    EXPECT_TRUE(chip->isSelected());
    EXPECT_EQ(figure->text(), view->durationText());
}

TEST_F(TimerViewTest, WithoutAKeepAwakeControllerTheSwitchIsAbsent) {
    // Cleared before the pane is built, so the switch is absent from the start.
    timer->setAwake(nullptr);
    auto view = pane();
    EXPECT_FALSE(shows(*view, u"timer.keepsAwake"_s));
    render(*view, QSize(880, 250), u"without-keep-awake"_s);
}

TEST_F(TimerViewTest, TheStreakLineCountsTodaysRoundsAndTheDays) {
    // The streak stands at 6 days with 9 March as its last day. The round completed below ends on
    // 10 March, the day after, so the streak becomes 7 and today's count starts at 1.
    timer->restoreStreak(6, at(2026, 3, 9, 0, 0));
    timer->setMode(TimerMode::pomodoro);
    timer->start();
    scheduler.advance(25 * 60);
    // Built after the round ended, so the line comes from the module's state and not from a change
    // the pane saw happen.
    auto view = pane();
    EXPECT_EQ(view->streakText(), u"Bugün 1 tur · seri 7 gün"_s);
    EXPECT_EQ(text(*view, u"timer.streak"_s), u"Bugün 1 tur · seri 7 gün"_s);
}

// MARK: the notch's views

TEST_F(TimerViewTest, TheGlyphTheBandAndTheExpandedRowFollowTheTimer) {
    // The row is created once and kept through the whole test, so it must follow idle, running,
    // finished and idle again.
    std::unique_ptr<QWidget> expanded(timer->expandedView(nullptr));
    render(*expanded, QSize(300, 70), u"expanded-idle"_s);
    QStringList quick;
    for (NotchChip* chip : visible<NotchChip>(*expanded)) {
        quick << chip->title();
    }
    EXPECT_EQ(quick, (QStringList{u"5dk"_s, u"10dk"_s, u"25dk"_s}));
    // The second quick start is the 10 minute one, hence the 600 seconds below.
    visible<NotchChip>(*expanded).at(1)->click();
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->remaining(), 600);
    // Lets the events posted by the click run before the row is read.
    QCoreApplication::processEvents();
    render(*expanded, QSize(300, 70), u"expanded-running"_s);
    EXPECT_EQ(expanded->findChild<NotchText*>(u"timer.expanded.remaining"_s)->text(), u"10dk"_s);

    std::unique_ptr<QWidget> glyph(timer->glyphView(nullptr));
    render(*glyph, QSize(60, 16), u"glyph"_s);
    EXPECT_EQ(glyph->findChild<QLabel*>(u"timer.glyph.text"_s)->text(), u"10dk"_s);
    // 600 less 570 leaves 30 seconds, which moves the glyph from minutes to seconds. The glyph
    // view is the one made before the change.
    scheduler.advance(570);
    timer->recheck();
    EXPECT_EQ(glyph->findChild<QLabel*>(u"timer.glyph.text"_s)->text(), u"30sn"_s);

    expanded->findChild<NotchChip*>(u"timer.expanded.stop"_s)->click();
    EXPECT_FALSE(timer->endsAt());

    timer->startMinutes(1);
    scheduler.advance(60);
    ASSERT_TRUE(timer->pendingEvent());
    std::unique_ptr<QWidget> band(timer->eventView(nullptr));
    render(*band, QSize(420, 40), u"band-finished"_s);
    auto* more = band->findChild<OvPill*>(u"timer.finished.more"_s);
    auto* done = band->findChild<OvPill*>(u"timer.finished.done"_s);
    ASSERT_TRUE(more && done);
    EXPECT_EQ(more->title(), u"+5 dk"_s);
    EXPECT_EQ(more->tone(), OvPill::Tone::accent);
    EXPECT_EQ(done->title(), u"Tamam"_s);
    more->click();
    // The extension starts from the finished countdown, so exactly 300 seconds are left.
    EXPECT_EQ(timer->remaining(), 300);
    // Runs out the extension too, which brings the finished state back for the expanded row.
    scheduler.advance(300);

    // The opened notch shows the finished countdown too, with its answer before the quick starts.
    QCoreApplication::processEvents();
    render(*expanded, QSize(300, 70), u"expanded-finished"_s);
    EXPECT_EQ(expanded->findChild<NotchText*>(u"timer.expanded.title"_s)->text(),
              u"Zamanlayıcı bitti"_s);
    QStringList answers;
    for (NotchChip* chip : visible<NotchChip>(*expanded)) {
        answers << chip->title();
    }
    EXPECT_EQ(answers, (QStringList{u"Tamam"_s, u"5dk"_s, u"10dk"_s, u"25dk"_s}));

    // This pill belongs to the band made for the first finish; it still answers the second one and
    // clears both the end time and the event.
    done->click();
    EXPECT_FALSE(timer->endsAt());
    EXPECT_FALSE(timer->pendingEvent());
    QCoreApplication::processEvents();
    EXPECT_EQ(expanded->findChild<NotchText*>(u"timer.expanded.title"_s)->text(), u"Zamanlayıcı"_s);
}
