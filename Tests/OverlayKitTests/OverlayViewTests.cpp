/*
 * Drives a shown takeover view on virtual time and checks what it displays, where its parts lie
 * and which actions it reports. ViewHarness owns the clock, the action log and the view; a test
 * typically builds content with contentOf, advances the harness's scheduler or clicks a widget,
 * then reads the view's accessors or the log. Nothing waits for real seconds, so arming, countdown
 * and headline move on only when a test advances the clock. An absent part is sometimes a null
 * pointer and sometimes a hidden widget, and the tests tell the two apart.
 */
#include "OverlayKit/OverlayView.h"

#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "OrvelDesign/Palette.h"
#include "OverlayKit/OverlayViewParts.h"
#include "OverlayTestSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::overlaytest;

namespace {

struct ViewHarness {
    explicit ViewHarness(const OverlayContent& content,
                         OverlayReadiness readiness = OverlayReadiness::unknown(),
                         double scrimOpacity = 0.92, double armingDelay = 1.2,
                         QSize size = QSize(1440, 900))
        : view(std::make_unique<OverlayView>(content, readiness, scrimOpacity, armingDelay,
                                             log.handler(), clock.scheduler, clock.now())) {
        // Shown for real, so isVisible() answers for the children and mouse clicks reach them; the
        // size set here is what the pixel positions in the tests are computed from.
        view->resize(size);
        view->show();
    }

    // Members are built in declaration order and destroyed in reverse. The view receives functions
    // that point into clock and log, so it has to stay the last member.
    VirtualClock clock;
    ActionLog log;
    std::unique_ptr<OverlayView> view;
};

OverlayContent contentOf(QList<MeetingAttendee> attendees, QList<DetectedLink> links = {},
                         std::optional<QString> notes = std::nullopt,
                         std::optional<MeetingEvent> next = std::nullopt) {
    // 125 seconds before the start, the same moment as VirtualClock's default, so the first
    // countdown reads 2:05.
    OverlayContent content(
        meeting(QStringLiteral("Haftalık ürün senkronu"), std::move(attendees), std::move(notes)),
        links, meetingStart - 125, next);
    // Makes the row of a missing camera pressable; without it that row is plain.
    content.offersCameraSettings = true;
    return content;
}

QStringList rowNames(const OverlayView& view) {
    QStringList names;
    for (const OverlayAttendeeRow* row : view.attendeeRows()) {
        names.append(row->attendee().name);
    }
    return names;
}

} // namespace

TEST(OverlayView, WithoutAttendeesShowsNeitherStackNorRoster) {
    ViewHarness harness(contentOf({}, {}, QStringLiteral("Gündem")));
    const OverlayView& view = *harness.view;
    // With no attendees the stack and the overflow line are null rather than hidden, so a caller
    // has to test the pointers first.
    EXPECT_EQ(view.avatarStack(), nullptr);
    EXPECT_TRUE(view.attendeeRows().isEmpty());
    EXPECT_EQ(view.rosterOverflowBlock(), nullptr);
    ASSERT_NE(view.agendaBlock(), nullptr);
    // With no attendees the agenda follows the meta line after a gap of 22 pixels. bottom() is the
    // last row inside the rectangle, hence the + 1 to reach the first one below.
    EXPECT_EQ(view.agendaBlock()->y(), view.metaLabel()->geometry().bottom() + 1 + 22);
}

TEST(OverlayView, ThreeAttendeesFitWithoutOverflow) {
    using S = ParticipantStatus;
    // Handed over as pending, accepted, tentative; the rows come out as accepted, tentative,
    // pending, so the input order is not kept.
    ViewHarness harness(
        contentOf({attendee(QStringLiteral("c"), QStringLiteral("Cem"), S::pending),
                   attendee(QStringLiteral("a"), QStringLiteral("Ada"), S::accepted, true),
                   attendee(QStringLiteral("b"), QStringLiteral("Bora"), S::tentative)}));
    const OverlayView& view = *harness.view;
    ASSERT_NE(view.avatarStack(), nullptr);
    EXPECT_EQ(view.avatarStack()->avatars().size(), 3);
    EXPECT_EQ(view.avatarStack()->overflow(), 0);
    EXPECT_EQ(view.avatarStack()->diameter(), 34);
    EXPECT_EQ(rowNames(view),
              (QStringList{QStringLiteral("Ada"), QStringLiteral("Bora"), QStringLiteral("Cem")}));
    EXPECT_EQ(view.shownAttendeeRowCount(), 3);
    // With attendees the overflow line exists even when nobody is left over; it is just hidden.
    EXPECT_FALSE(view.rosterOverflowBlock()->isVisible());
    ASSERT_NE(view.attendeeRows().at(0)->organizerLabel(), nullptr);
    EXPECT_EQ(view.attendeeRows().at(0)->organizerLabel()->shownText(),
              QStringLiteral("DÜZENLEYEN"));
    EXPECT_EQ(view.attendeeRows().at(1)->organizerLabel(), nullptr);
    EXPECT_EQ(view.attendeeRows().at(0)->accessibleName(), QStringLiteral("Ada, kabul etti"));
}

TEST(OverlayView, TwelveAttendeesStackFiveAndListTen) {
    ViewHarness harness(contentOf(twelveAttendees()));
    const OverlayView& view = *harness.view;
    // The stack and the list have separate limits: 12 - 5 = 7 people are counted on the stack, 12
    // - 10 = 2 under the list.
    EXPECT_EQ(view.avatarStack()->avatars().size(), 5);
    EXPECT_EQ(view.avatarStack()->overflow(), 7);
    EXPECT_EQ(view.attendeeRows().size(), 10);
    EXPECT_EQ(view.shownAttendeeRowCount(), 10);
    ASSERT_NE(view.rosterOverflowBlock(), nullptr);
    EXPECT_TRUE(view.rosterOverflowBlock()->isVisible());
    EXPECT_EQ(view.rosterOverflowBlock()->text(), QStringLiteral("+2 kişi daha"));
    EXPECT_EQ(view.rosterOverflowBlock()->x(), view.attendeeRows().first()->x() + 16);
    // Accepted first, then tentative, pending, unknown, declined; by id within a status.
    EXPECT_EQ(view.attendeeRows().first()->attendee().id, QStringLiteral("a01"));
    // In the roster a01, a02, a07 and a09 accepted, a03 and a10 are tentative, a04, a08 and a12
    // pending and a06 unknown. That makes ten, so a06 closes the list and the two who declined,
    // a05 and a11, are left to the overflow line.
    EXPECT_EQ(view.attendeeRows().last()->attendee().status, ParticipantStatus::unknown);
    ASSERT_NE(view.responseSummaryBlock(), nullptr);
    EXPECT_EQ(view.responseSummaryBlock()->text(), *view.content().responseSummary);
}

TEST(OverlayView, StatusColoursOfTheRoster) {
    using S = ParticipantStatus;
    struct Case {
        S status;
        QColor dot;
        QColor name;
    };
    // Pending and unknown share a dot colour, and only a declined attendee's name gets a colour of
    // its own.
    const Case cases[] = {
        {S::declined, OvOn::crimson(), Ov::Ink::c500()},
        {S::pending, Ov::Ink::c600(), Ov::Ink::c100()},
        {S::unknown, Ov::Ink::c600(), Ov::Ink::c100()},
        {S::accepted, OvOn::green(), Ov::Ink::c100()},
        {S::tentative, OvOn::amber(), Ov::Ink::c100()},
    };
    for (const Case& c : cases) {
        const OverlayAttendeeRow row(attendee(QStringLiteral("x"), QStringLiteral("X"), c.status));
        EXPECT_EQ(row.dotColor(), c.dot) << static_cast<int>(c.status);
        EXPECT_EQ(row.nameColor(), c.name) << static_cast<int>(c.status);
    }
}

TEST(OverlayView, LeavesOutWhatTheContentDoesNotHave) {
    ViewHarness harness(contentOf({attendee(QStringLiteral("me"), QStringLiteral("Ben"),
                                            ParticipantStatus::accepted, false, true)}));
    const OverlayView& view = *harness.view;
    // The only attendee is the user: there is an avatar to draw but nobody else's reply to sum up,
    // so the summary is empty.
    EXPECT_FALSE(view.content().responseSummary.has_value());
    EXPECT_NE(view.avatarStack(), nullptr);
    EXPECT_EQ(view.responseSummaryBlock(), nullptr);
    EXPECT_EQ(view.agendaBlock(), nullptr);
    EXPECT_EQ(view.upNextBlock(), nullptr);
}

TEST(OverlayView, ReadinessRowsNameTheirStateAndOnlyAMissingCameraIsAButton) {
    struct Case {
        OverlayReadiness readiness;
        QStringList titles;
        QStringList symbols;
        QList<bool> buttons;
    };
    // Each case lists microphone, sound and camera, in the order of the rows. An empty reading
    // shows as being read when the fourth readiness value is true, and as unknown for
    // OverlayReadiness::unknown().
    const Case cases[] = {
        {{true, true, true},
         {"Mikrofon açık", "Ses açık", "Kamera açık"},
         {"mic.fill", "speaker.wave.2.fill", "video.fill"},
         {false, false, false}},
        {{false, false, false},
         {"Mikrofon kapalı", "Ses kısık", "Kamera kapalı"},
         {"mic.slash.fill", "speaker.slash.fill", "video.slash.fill"},
         {false, false, true}},
        // No sound server to ask: the rows say so instead of guessing.
        {OverlayReadiness::unknown(),
         {"Mikrofon durumu bilinmiyor", "Ses durumu bilinmiyor", "Kamera kapalı"},
         {"mic.fill", "speaker.fill", "video.slash.fill"},
         {false, false, true}},
        // Not read yet: being read, never guessed; a known row keeps its state.
        {{std::nullopt, std::nullopt, true, true},
         {"Mikrofon okunuyor…", "Ses okunuyor…", "Kamera açık"},
         {"mic.fill", "speaker.fill", "video.fill"},
         {false, false, false}},
        {{false, std::nullopt, false, true},
         {"Mikrofon kapalı", "Ses okunuyor…", "Kamera kapalı"},
         {"mic.slash.fill", "speaker.fill", "video.slash.fill"},
         {false, false, true}},
    };
    for (const Case& c : cases) {
        ViewHarness harness(contentOf({}), c.readiness);
        const QList<OverlayReadinessRow*>& rows = harness.view->readinessRows();
        ASSERT_EQ(rows.size(), 3);
        for (int index = 0; index < 3; ++index) {
            EXPECT_EQ(rows.at(index)->title(), c.titles.at(index));
            EXPECT_EQ(rows.at(index)->systemImage(), c.symbols.at(index));
            EXPECT_EQ(rows.at(index)->isButton(), c.buttons.at(index)) << index;
            // Three-valued: empty gives the neutral c300, true green and false amber. !ready asks
            // whether there is a value at all, *ready what it is.
            const std::optional<bool> ready = rows.at(index)->isReady();
            EXPECT_EQ(rows.at(index)->tint(),
                      !ready ? Ov::Ink::c300() : (*ready ? OvOn::green() : OvOn::amber()));
        }
        // A row without an action ignores presses.
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        EXPECT_TRUE(harness.log.actions.isEmpty());
    }
}

// A reading of the devices that arrives while the view shows replaces its rows, laid out in the
// same place, and leaves the arming alone.
TEST(OverlayView, ANewerReadinessReplacesTheRowsOnly) {
    ViewHarness harness(contentOf({}, {zoomLink()}), {std::nullopt, std::nullopt, true, true});
    // Copied as a value because setReadiness replaces the row widgets; a pointer kept from here
    // would refer to an old row.
    const QRect before = harness.view->readinessRows().at(0)->geometry();
    harness.clock.scheduler.advance(0.65 + 1e-9);
    const double progress = harness.view->armProgress();

    harness.view->setReadiness({false, true, false});
    const QList<OverlayReadinessRow*>& rows = harness.view->readinessRows();
    ASSERT_EQ(rows.size(), 3);
    QStringList titles;
    for (const OverlayReadinessRow* row : rows) {
        titles.append(row->title());
        // Qt leaves a child added to an already visible parent hidden until it is shown itself, so
        // a new row can be in place and still not be seen.
        EXPECT_TRUE(row->isVisibleTo(harness.view.get())) << row->title().toStdString();
    }
    EXPECT_EQ(titles, (QStringList{"Mikrofon kapalı", "Ses açık", "Kamera kapalı"}));
    EXPECT_EQ(rows.at(0)->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(harness.view->readiness(), (OverlayReadiness{false, true, false}));
    EXPECT_DOUBLE_EQ(harness.view->armProgress(), progress);
    // The camera row that appeared answers like one built with the view.
    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    EXPECT_EQ(harness.log.actions, QList<OverlayAction>{OverlayAction::fixCamera()});
    // Only the new rows are left once the old ones are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // findChildren() also returns widgets whose deleteLater() is still pending, so the posted
    // deletions are run first; otherwise replaced rows could be counted along with the three new
    // ones.
    EXPECT_EQ(harness.view->findChildren<OverlayReadinessRow*>().size(), 3);
}

// Without camera settings to open the row only says that no camera is on: it offers nothing and
// a press does nothing.
TEST(OverlayView, WithoutCameraSettingsTheCameraRowIsPlain) {
    OverlayContent content = contentOf({});
    content.offersCameraSettings = false;
    ViewHarness harness(content, OverlayReadiness{true, true, false});
    OverlayReadinessRow* camera = harness.view->readinessRows().at(2);
    EXPECT_EQ(camera->title(), QStringLiteral("Kamera kapalı"));
    EXPECT_FALSE(camera->isButton());
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_TRUE(harness.log.actions.isEmpty());
}

TEST(OverlayView, CameraRowAnswersFromTheStartOncePerPress) {
    ViewHarness harness(contentOf({}), OverlayReadiness::unknown());
    // The action bar is still arming here, yet the camera row already answers: arming does not
    // hold it back, and two presses give two actions.
    EXPECT_FALSE(harness.view->isArmed());
    OverlayReadinessRow* camera = harness.view->readinessRows().at(2);
    QTest::mouseClick(camera, Qt::LeftButton);
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(harness.log.actions,
              (QList<OverlayAction>{OverlayAction::fixCamera(), OverlayAction::fixCamera()}));
}

TEST(OverlayView, ArmingDimsTheBarAndDrawsItsProgressIntoTheJoinButton) {
    ViewHarness harness(contentOf({}, {zoomLink()}));
    OverlayButton* join = harness.view->primaryButtons().constFirst();
    OverlayButton* snooze = harness.view->secondaryButtons().constFirst();
    EXPECT_EQ(join->drawnOpacity(), 0.55);
    EXPECT_EQ(snooze->drawnOpacity(), 0.55);
    EXPECT_EQ(join->bandWidth(), 0);

    // The surplus of 1e-9 keeps rounding from deciding whether something due at 0.65 seconds has
    // run. Progress moves in steps: 12 of 24 make 0.5, so the band covers half the button's width.
    harness.clock.scheduler.advance(0.65 + 1e-9);
    EXPECT_DOUBLE_EQ(join->progress(), 12.0 / 24);
    EXPECT_DOUBLE_EQ(join->bandWidth(), join->width() * 0.5);
    EXPECT_EQ(snooze->bandWidth(), 0);

    // 0.65 + 0.6 = 1.25 seconds, past the delay of 1.2.
    harness.clock.scheduler.advance(0.6);
    EXPECT_TRUE(harness.view->isArmed());
    EXPECT_EQ(join->drawnOpacity(), 1);
    EXPECT_EQ(join->bandWidth(), 0);
    EXPECT_TRUE(join->isEnabled());
    EXPECT_TRUE(snooze->isEnabled());
}

TEST(OverlayView, WithoutAnArmingDelayTheBarWorksAtOnce) {
    // A delay below zero counts as none: the view is armed without the scheduler being advanced.
    ViewHarness harness(contentOf({}, {zoomLink()}), OverlayReadiness::unknown(), 0.92, -1);
    EXPECT_TRUE(harness.view->isArmed());
    EXPECT_EQ(harness.view->primaryButtons().constFirst()->drawnOpacity(), 1);
    // Index 1 is the five-minute snooze, and the action carries seconds: 5 * 60 = 300.
    QTest::mouseClick(harness.view->secondaryButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(harness.log.actions, QList<OverlayAction>{OverlayAction::snooze(300)});
}

TEST(OverlayView, ActionBarFollowsThePrimaryActionAndUpNext) {
    // Set before the views are built, since times such as 13:30 are formatted with the default
    // locale.
    const TurkishLocale locale;
    const MeetingEvent next =
        meeting(QStringLiteral("Sprint planlama"), {}, std::nullopt, meetingStart + 3600);
    ViewHarness without(contentOf({}));
    EXPECT_TRUE(without.view->primaryButtons().isEmpty());
    EXPECT_EQ(without.view->secondaryButtons().constFirst()->x(), 90);
    QStringList titles;
    for (const OverlayButton* button : without.view->secondaryButtons()) {
        titles.append(button->title());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("2 dk ertele"), QStringLiteral("5 dk ertele"),
                                   QStringLiteral("Bugün bu toplantıyı atla")}));
    EXPECT_EQ(without.view->upNextBlock(), nullptr);
    EXPECT_EQ(without.view->escapeKeyCap()->key(), QStringLiteral("esc"));
    // right() is the last column inside the rectangle, so right() + 1 is the outer edge: 1440 - 90
    // = 1350 leaves the same margin as on the left.
    EXPECT_EQ(without.view->escapeKeyCap()->geometry().right() + 1, 1440 - 90);

    ViewHarness with(contentOf({}, {meetLink()}, std::nullopt, next));
    ASSERT_EQ(with.view->primaryButtons().size(), 1);
    EXPECT_EQ(with.view->primaryButtons().constFirst()->title(), QStringLiteral("Meet'e katıl"));
    ASSERT_NE(with.view->upNextBlock(), nullptr);
    EXPECT_EQ(with.view->upNextBlock()->shownLines(),
              QStringList{QStringLiteral("13:30 · Sprint planlama")});
    EXPECT_LT(with.view->upNextBlock()->geometry().right(), with.view->escapeKeyCap()->x());
}

TEST(OverlayView, CountdownRedrawsEverySecondAndCountsUpAfterTheStart) {
    ViewHarness harness(contentOf({}));
    OverlayCountdownLabel* countdown = harness.view->countdownLabel();
    EXPECT_EQ(countdown->text(), QStringLiteral("2:05"));
    const auto pending = harness.clock.scheduler.pendingTasks();
    EXPECT_EQ(pending.back().deadline, 1);
    EXPECT_EQ(pending.back().tolerance, 0);

    // The first text stands still; each change rolls the digits that differ.
    EXPECT_EQ(countdown->transition().value(), 1);
    harness.clock.scheduler.advance(1);
    EXPECT_EQ(countdown->text(), QStringLiteral("2:04"));
    EXPECT_EQ(countdown->previousText(), QStringLiteral("2:05"));
    // The digit animation does not follow the virtual clock, so it still stands at 0 here and is
    // moved to its end by hand.
    EXPECT_EQ(countdown->transition().value(), 0);
    countdown->transition().setCurrentTime(countdown->transition().duration());
    EXPECT_EQ(countdown->transition().value(), 1);
    harness.clock.scheduler.advance(124);
    EXPECT_EQ(countdown->text(), QStringLiteral("0:00"));
    // Past the start the label counts up without a sign: 90 seconds read 1:30, and with 3600 more,
    // 3690 seconds read 1:01:30.
    harness.clock.scheduler.advance(90);
    EXPECT_EQ(countdown->text(), QStringLiteral("1:30"));
    // The label grows with the text instead of cutting it.
    harness.clock.scheduler.advance(3600);
    EXPECT_EQ(countdown->text(), QStringLiteral("1:01:30"));
    EXPECT_GE(countdown->width(), countdown->textWidth(countdown->text()));
}

// Shown before the start and left up past it, the takeover tells where the meeting stands now,
// and stops naming as up next a meeting that has begun meanwhile.
TEST(OverlayView, HeadlineCountdownAndUpNextFollowTheClockAcrossTheStart) {
    const TurkishLocale locale;
    const MeetingEvent next =
        meeting(QStringLiteral("Sprint planlama"), {}, std::nullopt, meetingStart + 120);
    ViewHarness harness(contentOf({}, {meetLink()}, std::nullopt, next));
    const OverlayView& view = *harness.view;
    // Asks the view anew on each call, because the up-next block can disappear. The ASSERT leaves
    // only the lambda, but it keeps the lines after it from using a null block.
    const auto expectShows = [&](const char* headline, const char* countdown, bool upNext) {
        EXPECT_EQ(view.headlineLabel()->text(), QString::fromUtf8(headline));
        EXPECT_EQ(view.countdownLabel()->text(), QString::fromUtf8(countdown));
        ASSERT_EQ(view.upNextBlock() != nullptr, upNext);
        if (upNext) {
            EXPECT_EQ(view.upNextBlock()->text(), QStringLiteral("12:32 · Sprint planlama"));
            EXPECT_TRUE(view.upNextBlock()->isVisibleTo(&view));
        }
    };
    expectShows("Başlamasına", "2:05", true);
    harness.clock.scheduler.advance(125);
    expectShows("Şimdi başlıyor", "0:00", true);
    harness.clock.scheduler.advance(2);
    expectShows("Başladı", "0:02", true);
    EXPECT_EQ(view.headlineLabel()->shownText(), QStringLiteral("BAŞLADI"));
    // The headline grew: the layout made room for it.
    EXPECT_GE(view.headlineLabel()->width(), view.headlineLabel()->sizeHint().width());
    // 125 + 2 + 118 = 245 seconds, which is 120 after the start and exactly when the next meeting
    // begins; from that very moment it no longer counts as next.
    harness.clock.scheduler.advance(118);
    expectShows("Başladı", "2:00", false);
}

TEST(OverlayView, HeadlineAndMetaLineAreUpperCasedTheTurkishWay) {
    const TurkishLocale locale;
    ViewHarness harness(contentOf(twelveAttendees(), {zoomLink()}));
    EXPECT_EQ(harness.view->headlineLabel()->shownText(), QStringLiteral("BAŞLAMASINA"));
    EXPECT_EQ(harness.view->metaLabel()->shownText(),
              QStringLiteral("12:30 – 13:00 · ZOOM · 12 KATILIMCI"));
}

TEST(OverlayView, BackdropIsGroundAtTheScrimOpacity) {
    for (const double opacity : {0.92, 0.0, 1.0}) {
        ViewHarness harness(contentOf({}), OverlayReadiness::unknown(), opacity);
        const QImage image = renderTranslucent(*harness.view);
        const QColor corner = image.pixelColor(5, image.height() - 5);
        EXPECT_NEAR(corner.alphaF(), opacity, 0.01) << opacity;
        // A fully transparent pixel in a premultiplied image holds no colour, so there is nothing
        // to compare at opacity 0.
        if (opacity > 0) {
            EXPECT_TRUE(closeColours(corner, OverlayView::ground())) << corner.name().toStdString();
        }
    }
}

TEST(OverlayView, ALongTitleShrinksAndThenEndsInAnEllipsisOnItsThirdLine) {
    const QString longTitle = QStringLiteral(
        "Çeyrek sonu planlama ve bütçe gözden geçirme toplantısı ile ürün yol haritasının "
        "onaylanması");
    // Twelve copies of the long title do not fit on three lines even at the smallest scale, which
    // forces the cut.
    QString endless;
    for (int index = 0; index < 12; ++index) {
        endless += longTitle + QLatin1Char(' ');
    }
    struct Case {
        QString title;
        bool elided;
    };
    for (const Case& c : {Case{longTitle, false}, Case{endless.trimmed(), true}}) {
        ViewHarness harness(OverlayContent(meeting(c.title), {}, meetingStart - 60, std::nullopt));
        const OverlayTextBlock* title = harness.view->titleBlock();
        EXPECT_LE(title->shownLines().size(), 3);
        // 0.45 is the smallest scale the title may shrink to. The long title finds a fitting size
        // no smaller than that and keeps its full text; the endless one ends up exactly there and
        // is then cut.
        EXPECT_GE(title->scale(), 0.45);
        EXPECT_LT(title->scale(), 1);
        EXPECT_EQ(title->isElided(), c.elided);
        if (c.elided) {
            EXPECT_EQ(title->scale(), 0.45);
            EXPECT_TRUE(title->shownLines().last().endsWith(QChar(0x2026)));
        } else {
            EXPECT_EQ(title->shownLines().join(QLatin1Char(' ')), c.title);
        }
    }
}

TEST(OverlayView, ButtonsAndRowsTakeNoKeyboardFocus) {
    ViewHarness harness(contentOf({}, {zoomLink(), meetLink()}));
    // With another policy a click or the tab key could pull the keyboard focus into the view,
    // against the footnote's promise that typing can go on.
    for (const QWidget* child : harness.view->findChildren<QWidget*>()) {
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
    }
}

// Each sentence of the footnote only where it holds: the focus stays with the user's window
// only where the keys are read without it, and screen sharing is never detected. The footnote
// appears a moment after the takeover opens, once the focus is checked: the buttons stay where
// they were, under a pointer that may be on its way to them.
TEST(OverlayView, FootnotePromisesOnlyWhatTheDesktopKeeps) {
    ViewHarness harness(contentOf({}, {meetLink()}));
    OverlayView& view = *harness.view;
    EXPECT_FALSE(view.keepsKeyboardFocus());
    EXPECT_FALSE(view.footnoteBlock()->isVisibleTo(&view));
    // A copy taken while the footnote is hidden. The comparison at the end holds because the bar's
    // place already leaves room for the line.
    const QRect barBeforeTheCheck = view.actionBarRect();

    view.setKeepsKeyboardFocus(true);
    ASSERT_TRUE(view.footnoteBlock()->isVisibleTo(&view));
    EXPECT_EQ(view.footnoteBlock()->text(),
              QStringLiteral("Odak çalınmadı — yazmaya devam edebilirsin."));
    EXPECT_FALSE(view.footnoteBlock()->text().contains(QStringLiteral("paylaş")));
    // The view is 900 pixels high, so the footnote ends at 878, 22 above the lower edge, and the
    // bar ends 20 above the footnote.
    EXPECT_EQ(view.footnoteBlock()->geometry().bottom() + 1, 900 - 22);
    EXPECT_EQ(view.actionBarRect().bottom() + 1 + 20, view.footnoteBlock()->y());
    EXPECT_EQ(view.actionBarRect(), barBeforeTheCheck)
        << "the buttons moved when the footnote came";
}

// Each avatar's initials stay clear of the circle laid over it, whatever their width.
TEST(OverlayView, AvatarInitialsAreNotHiddenByTheNextCircle) {
    ViewHarness harness(contentOf(twelveAttendees()));
    const OvAvatarStack* stack = harness.view->avatarStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->circleCount(), 6);
    for (int index = 0; index < stack->circleCount(); ++index) {
        const QRectF label = stack->labelRect(index);
        const QRectF circle = stack->circleRect(index);
        EXPECT_GT(label.width(), 0) << index;
        EXPECT_GE(label.left(), circle.left() + OvAvatarStack::ringWidth) << index;
        EXPECT_GT(label.height(), stack->diameter() / 4) << "still legible: " << index;
        // The next circle lies over this one, so a label has to end before that circle's left
        // edge. The last circle is covered by none and only has to stay clear of its own ring.
        if (index + 1 < stack->circleCount()) {
            EXPECT_LE(label.right(), stack->circleRect(index + 1).left()) << index;
        } else {
            EXPECT_LE(label.right(), circle.right() - OvAvatarStack::ringWidth) << index;
        }
    }
}
