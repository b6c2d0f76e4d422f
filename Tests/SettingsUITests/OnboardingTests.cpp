/*
 * Walks the onboarding window through its four steps by clicks and keys, and checks its buttons,
 * its permission answers, its stored choices and the events it reports. The fixture holds
 * permission requests back in two queues, so a test decides when an answer arrives and what it is.
 * Finishing calls a callback that the fixture counts; closing before that is reported as
 * abandoning. Steps are reached in order through the primary button, so a test that needs a later
 * step has to press its way there first.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/OnboardingView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;
using testsupport::labelTexts;

namespace {

class OnboardingTest : public testsupport::SettingsUITest {
protected:
    OnboardingTest() {
        // The callbacks capture the fixture and use its queues and counter. These are declared
        // before view, so they exist when it is built and are still there while it is destroyed.
        view = std::make_unique<OnboardingView>(
            store, calendarStore,
            [this](std::function<void(bool)> completion) {
                pendingCalendar.append(std::move(completion));
            },
            [this](std::function<void(bool)> completion) {
                pendingNotifications.append(std::move(completion));
            },
            [this] { ++finishes; });
    }

    void pressPrimary(int times = 1) {
        for (int index = 0; index < times; ++index) {
            view->primaryButton()->click();
        }
    }

    QList<std::function<void(bool)>> pendingCalendar;
    QList<std::function<void(bool)>> pendingNotifications;
    int finishes = 0;
    std::unique_ptr<OnboardingView> view;
};

} // namespace

TEST_F(OnboardingTest, WalksForwardAndBackThroughTheFourSteps) {
    struct Expected {
        int step;
        bool back;
        const char* primary;
    };
    const Expected forward[] = {
        {0, false, "Devam"}, {1, true, "Devam"}, {2, true, "Devam"}, {3, true, "Bitir"}};
    // isVisible() is false for a child of a window that is not shown, so the check of the back
    // button needs this.
    view->show();
    for (const Expected& expected : forward) {
        EXPECT_EQ(view->step(), expected.step);
        EXPECT_EQ(view->backButton()->isVisible(), expected.back) << expected.step;
        EXPECT_EQ(view->primaryButton()->text(), QString::fromUtf8(expected.primary));
        const QList<QColor> dots = view->dotColors();
        ASSERT_EQ(dots.size(), 4);
        for (int index = 0; index < 4; ++index) {
            EXPECT_EQ(dots[index] == view->palette().color(QPalette::Highlight),
                      index == expected.step);
        }
        // The last step is left unpressed, because there the button finishes. That keeps finishes
        // at 0 and lets the two back clicks lead from step 3 to step 1.
        if (expected.step < 3) {
            pressPrimary();
        }
    }
    view->backButton()->click();
    view->backButton()->click();
    EXPECT_EQ(view->step(), 1);
    EXPECT_EQ(finishes, 0);
}

TEST_F(OnboardingTest, ReturnPressesThePrimaryButtonInEveryStep) {
    view->show();
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_EQ(view->step(), step + 1);
    }
    // Also with a switch of the last step focused.
    view->findChildren<QCheckBox*>().front()->setFocus();
    // The key goes straight to the focused switch, and the view must still take it as a press of
    // the primary button. It is the fourth Return: three moved from step 0 to 3, this one
    // finishes.
    QTest::keyClick(view->findChildren<QCheckBox*>().front(), Qt::Key_Return);
    EXPECT_EQ(finishes, 1);
}

TEST_F(OnboardingTest, ARefusedPermissionKeepsTheButtonAndAGrantedOneShowsTheGreenLine) {
    view->show();
    pressPrimary();
    view->permissionButton(OnboardingView::calendar)->click();
    ASSERT_EQ(pendingCalendar.size(), 1);
    // Takes the held request out of the queue and answers it with a refusal. The button must stay
    // so that the user can ask again, and the next press shows that a refusal does not block the
    // way on.
    pendingCalendar.takeFirst()(false);
    EXPECT_FALSE(view->calendarGranted());
    EXPECT_TRUE(view->permissionButton(OnboardingView::calendar)->isVisible());
    EXPECT_FALSE(view->grantedLine(OnboardingView::calendar)->isVisible());
    pressPrimary();
    EXPECT_EQ(view->step(), 2);

    // The answer arrives after the user went back: it still counts, for as long as the view lives.
    view->permissionButton(OnboardingView::notifications)->click();
    // The request is still unanswered when the step is left. The grant then arrives on step 1, and
    // the press after it returns to step 2, where the green line must have replaced the button.
    view->backButton()->click();
    pendingNotifications.takeFirst()(true);
    pressPrimary();
    EXPECT_TRUE(view->notificationsGranted());
    EXPECT_TRUE(view->grantedLine(OnboardingView::notifications)->isVisible());
    EXPECT_FALSE(view->permissionButton(OnboardingView::notifications)->isVisible());
    EXPECT_TRUE(labelTexts(view->grantedLine(OnboardingView::notifications))
                    .contains(QStringLiteral("Bildirimlere izin verildi")));
    EXPECT_TRUE(usage->events() == QStringList{QStringLiteral("onboarding_started")});
}

TEST_F(OnboardingTest, FinishingReportsOnceAndClosingAfterwardsIsNoAbandonment) {
    view->show();
    pressPrimary(3);
    pressPrimary();
    // A second press after finishing, the fifth in all, must not call the callback again.
    pressPrimary();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(view->didFinish());
    view->close();
    EXPECT_EQ(usage->events(), (QStringList{QStringLiteral("onboarding_started"),
                                            QStringLiteral("onboarding_finished")}));
    // The view records nothing about completion itself.
    EXPECT_FALSE(store.value(&Settings::hasCompletedOnboarding));
}

TEST_F(OnboardingTest, ClosingBeforeTheEndAbandonsItAndKeepsTheChoicesWritten) {
    view->show();
    pressPrimary(3);
    const QList<QCheckBox*> choices = view->findChildren<QCheckBox*>();
    // Screen sharing is not detected here, so staying silent while sharing is not offered.
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[0]->isChecked());  // takeover
    EXPECT_FALSE(choices[1]->isChecked()); // start at login
    for (QCheckBox* choice : choices) {
        EXPECT_NE(choice->accessibleName(), QStringLiteral("Ekran paylaşırken sus"));
    }
    // Each click flips a switch from the state checked above, so takeover becomes false and start
    // at login true. Both must already be in the store, as closing without finishing does not take
    // them back.
    choices[0]->click();
    choices[1]->click();
    view->close();

    EXPECT_EQ(usage->events(), (QStringList{QStringLiteral("onboarding_started"),
                                            QStringLiteral("onboarding_abandoned")}));
    EXPECT_FALSE(store.value(&Settings::takeoverEnabled));
    EXPECT_TRUE(store.value(&Settings::launchesAtLogin));
    EXPECT_EQ(finishes, 0);
}

TEST_F(OnboardingTest, TheWelcomeStepListsTheFourPromisesInOrder) {
    const QList<OnboardingPromise> promises = OnboardingPromise::all();
    QStringList symbols;
    for (const OnboardingPromise& promise : promises) {
        symbols.append(promise.symbolName);
    }
    EXPECT_EQ(symbols, (QStringList{"waveform.slash", "person.fill.xmark",
                                    "envelope.badge.shield.half.filled", "lock.shield"}));
    const QStringList texts = labelTexts(view->stepWidget(OnboardingView::welcome));
    EXPECT_EQ(texts.value(0), QStringLiteral("Orvel"));
    // Starting at -1 also catches a missing text: indexOf() then gives -1, which is not greater
    // than the previous position, even for the first promise.
    int previous = -1;
    for (const OnboardingPromise& promise : promises) {
        const int at = int(texts.indexOf(promise.text));
        EXPECT_GT(at, previous) << promise.text.toStdString();
        previous = at;
    }
}

TEST_F(OnboardingTest, WrappedTextsTakeTheWholeWidthOfTheirStep) {
    view->show();
    for (const OnboardingView::Step step :
         {OnboardingView::welcome, OnboardingView::calendar, OnboardingView::notifications,
          OnboardingView::alertStyle}) {
        for (QLabel* label : view->stepWidget(step)->findChildren<QLabel*>()) {
            // Labels are measured on the current step alone, since pages not yet shown may not
            // have been laid out. The text area is 480 - 56 = 424 wide, so the limit of 400 leaves
            // 24 to spare.
            if (label->wordWrap() && step == view->step()) {
                // 480 less the step's margins of 28 on each side.
                EXPECT_GE(label->width(), 400) << label->text().toStdString();
            }
        }
        // Moves on to the step the loop looks at next, so the list above has to follow the order
        // of the steps. The last press finishes the onboarding, which this test does not look at.
        view->primaryButton()->click();
        QCoreApplication::processEvents();
    }
}

// Where no tray shows the item (GNOME Shell without the AppIndicator extension), the last step
// says where the countdown is and what brings the tray item; the tray may be found late, so the
// step asks when it is shown.
TEST_F(OnboardingTest, TheLastStepTellsWhereTheCountdownIsOnlyWhileNoTrayShowsTheItem) {
    struct Case {
        const char* name;
        std::optional<bool> trayMissing; // none: nobody tells
        bool noteShown;
    };
    for (const Case& each :
         {Case{"no one tells", std::nullopt, false}, Case{"the item is in a tray", false, false},
          Case{"no tray shows it", true, true}}) {
        SCOPED_TRACE(each.name);
        // The three callbacks can stay empty because no permission button is pressed here and the
        // loop stops before the press that would finish.
        OnboardingView fresh(store, calendarStore, {}, {}, {});
        if (each.trayMissing) {
            fresh.setTrayMissing([missing = *each.trayMissing] { return missing; });
        }
        fresh.show();
        // Steps count from 0, so the last step's number is also the number of presses that lead to
        // it.
        for (int step = 0; step < OnboardingView::alertStyle; ++step) {
            fresh.primaryButton()->click();
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(fresh.step(), OnboardingView::alertStyle);
        EXPECT_EQ(fresh.trayNote()->isVisible(), each.noteShown);
        if (each.noteShown) {
            EXPECT_TRUE(fresh.trayNote()->text().contains(QStringLiteral("notch")));
            EXPECT_TRUE(fresh.trayNote()->text().contains(
                QStringLiteral("gnome-shell-extension-appindicator")));
            // The whole note is inside its step, above the navigation bar.
            const QRect note(fresh.trayNote()->mapTo(&fresh, QPoint(0, 0)),
                             fresh.trayNote()->size());
            // Both positions are mapped into the window's coordinates, because the note and the
            // button have different parents and their own coordinates could not be compared.
            EXPECT_LE(note.bottom(), fresh.backButton()->mapTo(&fresh, QPoint(0, 0)).y());
            // A label squeezed by its layout cuts off wrapped text, so the height it got is held
            // against the height the text needs at that width.
            EXPECT_GE(note.height(), fresh.trayNote()->heightForWidth(note.width()));
            render(&fresh, QStringLiteral("onboarding-no-tray"));
        }
    }

    // Found missing only after the window opened: the step shown later tells it.
    bool missing = false;
    view->setTrayMissing([&missing] { return missing; });
    view->show();
    // Changed after show() but before the last step is reached. A view that asked once while
    // opening would still hold false and keep the note hidden.
    missing = true;
    pressPrimary(3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->trayNote()->isVisible());
}
