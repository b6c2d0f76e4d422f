/*
 * Checks how the focus module turns readings into state, events, usage reports, polls and pane
 * text. In the fixture a reading takes two steps: the module hands its work to `pending`, then
 * `release()` runs that work and lets the scheduler deliver the result. Until then the module
 * keeps its old values, so a test first starts a reading with `activate()`,
 * `requestAuthorization()` or a due poll, and then calls `read()`. Virtual time passes only
 * through `scheduler.advance()`. The table of desktop states goes without the fixture and builds a
 * fresh module over an in-process desktop for each case.
 */
#include "NotchModules/Focus/FocusFocusedView.h"
#include "NotchModules/Focus/FocusModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Components/Controls.h"
#include "Platform/Focus/InProcessDesktopFocus.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Counts the focus toggles and drops other usage events, so that an unrelated report cannot
// disturb the expected numbers.
class CountingUsage final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        std::lock_guard lock(m_mutex);
        if (event == UsageEvent::focusToggled) {
            ++m_toggles;
        }
    }
    int toggles() {
        std::lock_guard lock(m_mutex);
        return m_toggles;
    }

private:
    // Guards `m_toggles`, so a report may come from another thread than the one that reads the
    // count.
    std::mutex m_mutex;
    int m_toggles = 0;
};

// A module whose probe answers what the test sets, run when the test says: each reading is
// held until released, as a probe still running away from the interface thread.
class FocusModuleTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so `usage` exists by now, and the module was
    // constructed before the reporter was set.
    FocusModuleTest() { Usage::setReporter(usage); }
    // The reporter is set globally and would outlast the fixture. It is cleared here while `usage`
    // and `module` still exist, because members are destroyed after the destructor's body.
    ~FocusModuleTest() override { Usage::setReporter(nullptr); }

    // Runs every probe started so far and hands its reading back.
    void release() {
        // Taken out before the loop: work that starts another probe would otherwise push into the
        // vector being iterated and invalidate its iterators. Such a probe now waits for the next
        // release.
        auto held = std::move(pending);
        // A moved-from vector is valid but its contents are unspecified, so it is emptied
        // explicitly.
        pending.clear();
        for (auto& work : held) {
            work();
        }
        // The work only posts its reading; the module's values change here, when the posted call
        // runs.
        scheduler.runPosted();
    }
    // The probe looks at `answer` when its work runs, not when the reading was started, so a
    // reading already in flight reports the value set here. With nothing pending, this only sets
    // the answer for later.
    void read(FocusReading reading) {
        answer = reading;
        release();
    }

    ManualScheduler scheduler;
    FocusReading answer;
    std::vector<std::function<void()>> pending;
    std::shared_ptr<CountingUsage> usage = std::make_shared<CountingUsage>();
    // Declared last because it refers to the scheduler, and its lambdas to `answer` and `pending`.
    // It is therefore built after them and destroyed before them.
    FocusModule module{[this] { return answer; }, scheduler,
                       [this](std::function<void()> work) { pending.push_back(std::move(work)); }};
};

// `isHidden()` tells a widget's own flag only, so texts are found in a pane that has not been
// shown; `isVisible()` would be false for all of them there.
QStringList texts(const QWidget& view) {
    QStringList result;
    for (const NotchText* text : view.findChildren<NotchText*>()) {
        if (!text->isHidden()) {
            result << text->text();
        }
    }
    return result;
}

// The module's pane, as the notch makes it.
std::unique_ptr<FocusFocusedView> pane(FocusModule& module) {
    // Made without a parent, the pane belongs to the caller, hence the unique_ptr. The static_cast
    // checks nothing and relies on `focusedView()` returning this very type.
    return std::unique_ptr<FocusFocusedView>(
        static_cast<FocusFocusedView*>(module.focusedView(nullptr)));
}

QStringList pills(const QWidget& view) {
    QStringList result;
    for (const OvPill* pill : view.findChildren<OvPill*>()) {
        if (!pill->isHidden()) {
            result << pill->title();
        }
    }
    return result;
}

} // namespace

// Nothing is activated here, so the meta text, the placement and the missing glyph are those of a
// module that has had no reading yet.
TEST_F(FocusModuleTest, AnswersTheContractAsTheFocusModule) {
    EXPECT_EQ(module.id(), u"focus"_s);
    EXPECT_EQ(module.displayName(), u"Odaklanma"_s);
    EXPECT_TRUE(module.isEnabled());
    EXPECT_EQ(module.expandedOrder(), 20);
    EXPECT_EQ(module.focusedSize(), QSizeF(760, 280));
    ASSERT_TRUE(module.toolDescriptor());
    EXPECT_EQ(module.toolDescriptor()->systemImage, u"moon.fill"_s);
    EXPECT_EQ(module.toolDescriptor()->tint, NotchToolTint::cobalt);
    EXPECT_EQ(module.toolDescriptor()->order, 30);
    EXPECT_EQ(module.toolMeta(), u"Bu masaüstünde okunamıyor"_s);
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::none);
    EXPECT_FALSE(module.glyph());
}

TEST_F(FocusModuleTest, AFocusOnAtActivationIsAnnouncedOnceAndThenPolledEveryTwentySeconds) {
    // The first value is the authorization, the second the focus itself; a third, where given,
    // names the source.
    answer = {true, true};
    module.activate();
    EXPECT_FALSE(module.isFocused()) << "the reading runs away from the interface thread";
    release();
    EXPECT_TRUE(module.isFocused());
    EXPECT_TRUE(module.isAuthorized());
    EXPECT_EQ(usage->toggles(), 1);
    ASSERT_TRUE(module.pendingEvent());
    EXPECT_EQ(module.pendingEvent()->id, u"focus.changed"_s);
    EXPECT_EQ(module.pendingEvent()->priority, NotchPriority::system);
    EXPECT_EQ(module.glyph(),
              (NotchGlyph{u"focus"_s, NotchPriority::system, NotchGlyph::Side::leading}));
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::chrome);
    EXPECT_EQ(module.toolMeta(), u"Toplantıda kendiliğinden"_s);

    // The next reading waits 20 s with a fifth of that as tolerance.
    const auto tasks = scheduler.pendingTasks();
    ASSERT_EQ(tasks.size(), 2U); // the poll and the take-back
    EXPECT_EQ(tasks.back().deadline, 20);
    EXPECT_EQ(tasks.back().tolerance, 4);
    // The announcement is taken back 2 s after the reading, long before the next poll.
    scheduler.advance(2);
    EXPECT_FALSE(module.pendingEvent());
    // The clock now stands at 2 + 17.9 = 19.9 s, just short of the poll. The next 0.1 s reaches 20
    // and starts a probe, which again waits in `pending` until it is released.
    scheduler.advance(17.9);
    EXPECT_TRUE(pending.empty());
    scheduler.advance(0.1);
    EXPECT_EQ(pending.size(), 1U);
    release();
    EXPECT_EQ(usage->toggles(), 1) << "an equal reading changes nothing";
    EXPECT_FALSE(module.pendingEvent());
}

TEST_F(FocusModuleTest, OnlyAFlipOfTheFocusIsAnnounced) {
    module.activate();
    read({true, false});
    EXPECT_TRUE(module.isAuthorized());
    EXPECT_FALSE(module.pendingEvent()) << "a change of authorization alone is no event";
    EXPECT_EQ(usage->toggles(), 0);

    // Two flips within 2 s: the first take-back clears the second event too.
    module.requestAuthorization();
    read({true, true});
    scheduler.advance(1);
    module.requestAuthorization();
    read({true, false});
    ASSERT_TRUE(module.pendingEvent());
    EXPECT_EQ(usage->toggles(), 2);
    // The clock is at 2 s: the take-back of the flip at 0 s fires and removes the event of the
    // flip at 1 s, which has stood for one second only.
    scheduler.advance(1);
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(module.glyph());
}

TEST_F(FocusModuleTest, ActivatingTwiceKeepsOneLoopAndDeactivatingDropsTheReadingInFlight) {
    module.activate();
    module.activate();
    answer = {true, true};
    release();
    // Only the second activation's reading applies and schedules the next pass.
    EXPECT_EQ(usage->toggles(), 1);
    // The take-back of the announcement is pending as well, so only tasks due at 20 s are counted.
    // Two of them would mean two polling loops side by side.
    std::size_t polls = 0;
    for (const auto& task : scheduler.pendingTasks()) {
        polls += task.deadline == 20 ? 1 : 0;
    }
    EXPECT_EQ(polls, 1U);

    // Passes the take-back at 2 s and reaches the poll at 20 s. Its probe stays held, so the
    // deactivation below happens with a reading in flight.
    scheduler.advance(20);
    ASSERT_EQ(pending.size(), 1U);
    module.deactivate();
    EXPECT_FALSE(module.pendingEvent());
    // Differs from the current state on purpose: were this late reading applied, the focus would
    // turn off.
    read({true, false});
    EXPECT_TRUE(module.isFocused()) << "the reading after deactivation is dropped";
    EXPECT_TRUE(module.isAuthorized());
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::chrome) << "the last values stay";
    EXPECT_FALSE(module.isPolling());
    // Three poll intervals go by without a new probe, so the loop has really ended.
    scheduler.advance(60);
    EXPECT_TRUE(pending.empty());

    // Asking for permission reads once and starts no loop.
    bool done = false;
    // Works on a deactivated module too. This reading was asked for after the deactivation, so it
    // is applied and turns the focus off, unlike the dropped one.
    module.requestAuthorization([&] { done = true; });
    read({false, false});
    EXPECT_TRUE(done);
    EXPECT_FALSE(module.isFocused());
    EXPECT_FALSE(module.isPolling());
}

TEST_F(FocusModuleTest, TheToolFocusesThePane) {
    // The controller gets its own scheduler, which keeps its tasks apart from the module's.
    ManualScheduler notchScheduler;
    const InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0};
    NotchController controller(notchScheduler, screens);
    module.activateTool(controller);
    EXPECT_EQ(controller.focusedModuleID(), u"focus"_s);
}

TEST_F(FocusModuleTest, ThePaneFollowsTheReadingsAndOffersNoPermission) {
    const auto made = pane(module);
    FocusFocusedView& view = *made;
    // A QPointer turns null when its widget is deleted, which lets the check below tell a kept
    // headline from a new one with the same name.
    const QPointer<NotchText> headline = view.findChild<NotchText*>(u"focus.headline"_s);
    EXPECT_EQ(view.headline(), u"Odak durumu okunamıyor"_s);
    EXPECT_TRUE(pills(view).isEmpty()) << "nothing to ask for, and no settings to open";

    module.requestAuthorization();
    read({true, true, DoNotDisturbSource::dunst});
    EXPECT_EQ(view.headline(), u"Odaklanma açık"_s);
    EXPECT_EQ(view.detail(), u"Durum yaklaşık 20 saniyede bir okunuyor."_s);
    // The shown seconds are cut, not rounded: 12.7 reads as 12. The text of the existing pane
    // changes without another reading.
    module.setPollInterval(12.7);
    EXPECT_EQ(view.detail(), u"Durum yaklaşık 12 saniyede bir okunuyor."_s);
    module.requestAuthorization();
    read({true, false, DoNotDisturbSource::dunst});
    EXPECT_EQ(view.headline(), u"Odaklanma kapalı"_s);
    // Runs pending `deleteLater()` calls now, so a headline that had been replaced would be gone
    // before the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChild<NotchText*>(u"focus.headline"_s), headline.data())
        << "the pane keeps its widgets";
    EXPECT_EQ(headline->text(), u"Odaklanma kapalı"_s);

    // The settings pill only where the desktop has settings to open.
    int opened = 0;
    module.setOpenFocusSettings([&] { ++opened; });
    const auto settingsPane = pane(module);
    FocusFocusedView& withSettings = *settingsPane;
    EXPECT_EQ(pills(withSettings), QStringList{u"Odaklanma ayarları"_s});
    // Clicks hidden pills too, which `pills()` leaves out; a count of 1 shows that just one of
    // them opens the settings.
    for (OvPill* pill : withSettings.findChildren<OvPill*>()) {
        pill->click();
    }
    EXPECT_EQ(opened, 1);
}

// What the pane says for each state the desktop can be in, read through the desktop seam.
TEST(DesktopFocusTest, EachReadingShowsItsStateAndWhereItComesFrom) {
    struct Case {
        DoNotDisturbState state;
        QString headline;
        QString detail;
        QString source;
        QString meta;
    };
    // The detail is the same for the focus on and off; only an unreadable desktop replaces it.
    const QString every20 = u"Durum yaklaşık 20 saniyede bir okunuyor."_s;
    const QString unreadable =
        u"Bu masaüstü rahatsız etme durumunu bildirmiyor; Orvel onu burada okuyamıyor."_s;
    // Each state is the source and then the switch. No source stands for a desktop that cannot be
    // read, which leaves the focus off and the source text empty.
    const Case cases[] = {
        {{DoNotDisturbSource::gnome, true},
         u"Odaklanma açık"_s,
         every20,
         u"Kaynak: GNOME'un «Rahatsız etme» anahtarı"_s,
         u"Toplantıda kendiliğinden"_s},
        {{DoNotDisturbSource::gnome, false},
         u"Odaklanma kapalı"_s,
         every20,
         u"Kaynak: GNOME'un «Rahatsız etme» anahtarı"_s,
         u"Toplantıda kendiliğinden"_s},
        {{DoNotDisturbSource::notificationService, true},
         u"Odaklanma açık"_s,
         every20,
         u"Kaynak: bildirim hizmetinin rahatsız etme durumu"_s,
         u"Toplantıda kendiliğinden"_s},
        {{DoNotDisturbSource::dunst, true},
         u"Odaklanma açık"_s,
         every20,
         u"Kaynak: dunst'ın duraklatma durumu"_s,
         u"Toplantıda kendiliğinden"_s},
        {{DoNotDisturbSource::dunst, false},
         u"Odaklanma kapalı"_s,
         every20,
         u"Kaynak: dunst'ın duraklatma durumu"_s,
         u"Toplantıda kendiliğinden"_s},
        {{std::nullopt, false},
         u"Odak durumu okunamıyor"_s,
         unreadable,
         QString(),
         u"Bu masaüstünde okunamıyor"_s},
    };
    for (const Case& each : cases) {
        ManualScheduler scheduler;
        auto desktop = std::make_shared<InProcessDesktopFocus>();
        desktop->setState(each.state);
        std::vector<std::function<void()>> jobs;
        FocusModule module(FocusModule::probe(desktop), scheduler,
                           [&](std::function<void()> work) { jobs.push_back(std::move(work)); });
        module.activate();
        EXPECT_EQ(desktop->reads(), 0) << "the desktop is read off the interface thread";
        // Emptied before the jobs run, for the same reason as in `release()`.
        for (auto& job : std::exchange(jobs, {})) {
            job();
        }
        scheduler.runPosted();
        EXPECT_EQ(desktop->reads(), 1);
        EXPECT_EQ(module.isFocused(), each.state.isOn);
        EXPECT_EQ(module.source(), each.state.source);
        EXPECT_EQ(module.toolMeta(), each.meta);

        // Declared after the module, so the pane is destroyed first and never outlives what it
        // shows.
        const auto made = pane(module);
        FocusFocusedView& view = *made;
        const QStringList shown = texts(view);
        EXPECT_EQ(view.headline(), each.headline);
        EXPECT_TRUE(shown.contains(each.headline));
        EXPECT_TRUE(shown.contains(each.detail)) << each.detail.toStdString();
        EXPECT_EQ(view.sourceText(), each.source);
        // An empty source is not looked up, since no text is expected to stand for it.
        if (!each.source.isEmpty()) {
            EXPECT_TRUE(shown.contains(each.source)) << each.source.toStdString();
        }
        EXPECT_FALSE(pills(view).contains(u"İzin ver"_s)) << "there is no permission to give";
        module.deactivate();
    }
}

TEST_F(FocusModuleTest, ThePaneRendersForALook) {
    const struct {
        const char* file;
        FocusReading reading;
    } cases[] = {
        {"focus-pane-unreadable.png", {false, false}},
        {"focus-pane-on.png", {true, true, DoNotDisturbSource::gnome}},
        {"focus-pane-off.png", {true, false, DoNotDisturbSource::dunst}},
    };
    for (const auto& each : cases) {
        // One module serves all the cases, so each look needs a reading of its own to replace the
        // previous state.
        module.requestAuthorization();
        read(each.reading);
        QWidget surface;
        surface.setAutoFillBackground(true);
        QPalette palette = surface.palette();
        palette.setColor(QPalette::Window, Qt::black);
        surface.setPalette(palette);
        auto* layout = new QVBoxLayout(&surface);
        layout->setContentsMargins(20, 16, 20, 16);
        // The surface owns this pane and deletes it at the end of each round.
        auto* pane = module.focusedView(&surface);
        layout->addWidget(pane);
        // The pane's 760 × 280 plus the margins, 20 on each side and 16 above and below: 800 ×
        // 312.
        surface.resize(760 + 40, 280 + 32);
        surface.show();
        QCoreApplication::processEvents();
        // The explanation wraps instead of being cut.
        EXPECT_TRUE(texts(*pane).contains(
            u"Odak modu Orvel'dan açılıp kapatılamaz; masaüstü buna izin vermiyor."_s));
        // The picture is written for a person to look at; the test checks the text and that the
        // file was saved, not the pixels.
        const QImage image = surface.grab().toImage();
        EXPECT_TRUE(image.save(
            QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(each.file))));
    }
}
