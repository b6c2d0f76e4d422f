/*
 * Checks the card for the current or next meeting: state word, caption, countdown, time range,
 * freshness line and join control. The countdown state decides the words and the colour, and the
 * number of links decides between no control, a pill and a menu. Most tests build the card through
 * Hero, which records the links the card hands back, and then read the card's accessors or drive
 * it with clicks, menu actions or setState(). Minute units and the time range are checked under a
 * Turkish default locale, set before the card is built.
 */
#include "OrvelUI/MenuHeroView.h"

#include "MeetingLinks/LinkDetection.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelUI/PanelWidgets.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs from 14:00 to 14:45 UTC, which is 2700 s. The tests pass their own CountdownState, so the
// countdown need not agree with these times.
MeetingEvent meeting(QString title = QStringLiteral("Sprint planlama")) {
    const Date start = Date::fromQDateTime(QDateTime(QDate(2027, 5, 3), QTime(14, 0), Qt::UTC));
    return MeetingEvent(QStringLiteral("m"), std::move(title), start, start + 2700, false,
                        QStringLiteral("work"), std::nullopt, std::nullopt, std::nullopt,
                        ParticipantStatus::accepted, std::nullopt, std::int64_t{3});
}

DetectedLink link(const QString& address, MeetingProvider provider) {
    return DetectedLink{QUrl(address), provider, LinkSource::notes};
}

// Holds a card together with the links it reported. The callback captures this, so a Hero has to
// stay where it was built; after a move the callback would still write to the old object. joined
// is declared before view and so destroyed after it, which keeps the list alive as long as the
// card.
struct Hero {
    QList<DetectedLink> joined;
    std::unique_ptr<MenuHeroView> view;

    Hero(CountdownState state, QList<DetectedLink> links, MenuFreshness freshness = {},
         MeetingEvent event = meeting()) {
        view = std::make_unique<MenuHeroView>(
            event, state, std::move(links), QColor(Qt::blue), std::move(freshness),
            [this](const DetectedLink& chosen) { joined.append(chosen); });
        // No layout sizes the card, so it gets a fixed width and the height it asks for.
        view->resize(360, view->sizeHint().height());
    }
};

} // namespace

TEST(MenuHeroViewTest, EachStateHasItsWordCaptionColourAndCountdown) {
    struct Case {
        CountdownState state;
        QString word;
        QString caption;
        // True when the countdown takes the accent colour instead of the ink tone, which only the
        // imminent row expects.
        bool accented;
        QString countdown;
    };
    // The countdown changes form with the time left: 1500 s is written as 25 minutes, but 45 s as
    // the clock 0:45. Idle has no time to show, so it has a dash, along with the words of an
    // upcoming meeting.
    const Case cases[] = {
        {CountdownState::upcoming(1500), QStringLiteral("Sıradaki"), QStringLiteral("başlamasına"),
         false, QStringLiteral("25dk")},
        {CountdownState::imminent(45), QStringLiteral("Sıradaki"), QStringLiteral("başlamasına"),
         true, QStringLiteral("0:45")},
        {CountdownState::inProgress(600), QStringLiteral("Şu an"), QStringLiteral("bitişine"),
         false, QStringLiteral("10dk")},
        {CountdownState::idle(), QStringLiteral("Sıradaki"), QStringLiteral("başlamasına"), false,
         QStringLiteral("—")},
    };
    // The loop uses only EXPECTs, which do not leave the test on failure, so the restore at the
    // end is still reached.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); // the units' language
    for (const Case& c : cases) {
        Hero hero(c.state, {});
        EXPECT_EQ(hero.view->stateWord(), c.word);
        EXPECT_EQ(hero.view->stateLabel()->text(), c.word);
        EXPECT_EQ(hero.view->caption(), c.caption);
        EXPECT_EQ(hero.view->countdownText(), c.countdown);
        EXPECT_EQ(hero.view->countdownColor(),
                  c.accented ? ovAccent(hero.view.get()).color() : Ov::Ink::c900());
        EXPECT_EQ(hero.view->accessibleName(),
                  c.word + QStringLiteral(": Sprint planlama, ") + c.countdown);
    }
    QLocale::setDefault(previous);
}

TEST(MenuHeroViewTest, TheImminentCountdownTakesTheAccentInForce) {
    // panel must be declared before view. Both are on the stack, and in the reverse order panel
    // would be destroyed first and delete a child that was never allocated with new.
    QWidget panel;
    const OvAccent green(OvRGB{0.1, 0.6, 0.3});
    // Set on the parent, not on the card, so the countdown has to pick up the colour from the
    // widget above it.
    setOvAccent(&panel, green);
    MenuHeroView view(meeting(), CountdownState::imminent(60), {}, Qt::red, {}, {}, 60, &panel);

    EXPECT_EQ(view.countdownColor(), green.color());
}

TEST(MenuHeroViewTest, ShowsTheTimeRangeAndTheFreshnessLine) {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    Hero fresh(CountdownState::upcoming(600), {}, MenuFreshness{QStringLiteral("Güncel"), false});
    Hero late(CountdownState::upcoming(600), {},
              MenuFreshness{QStringLiteral("Takvim erişimi verilmedi"), true});
    // Read while the Turkish locale is still in force, before the default changes to C.
    const QString range = fresh.view->timeRange();
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(range, QStringLiteral("14:00 – 14:45"));
    EXPECT_EQ(fresh.view->freshnessLabel()->text(), QStringLiteral("Güncel"));
    // The flag in MenuFreshness selects the colour: false gives the ink tone, true the amber one.
    EXPECT_EQ(fresh.view->freshnessColor(), Ov::Ink::c400());
    EXPECT_EQ(late.view->freshnessColor(), Ov::Amber::c600());
}

TEST(MenuHeroViewTest, NoLinkNoJoinControl) {
    Hero hero(CountdownState::upcoming(600), {});
    EXPECT_EQ(hero.view->joinPill(), nullptr);
    EXPECT_EQ(hero.view->joinMenuButton(), nullptr);
}

TEST(MenuHeroViewTest, OneLinkIsAPillWithTheServicesJoinTitle) {
    const DetectedLink unknown =
        link(QStringLiteral("https://example.com/room"), MeetingProvider::unknown);
    Hero hero(CountdownState::upcoming(600), {unknown});
    // The card is shown first because the click below is sent as a mouse event, not through
    // click().
    hero.view->show();

    ASSERT_NE(hero.view->joinPill(), nullptr);
    // An unknown service has no name to offer, so the title is a general one.
    EXPECT_EQ(hero.view->joinPill()->title(), QStringLiteral("Toplantıya katıl"));
    EXPECT_EQ(hero.view->joinPill()->systemImage(), QStringLiteral("video.fill"));
    EXPECT_EQ(hero.view->joinMenuButton(), nullptr);
    QTest::mouseClick(hero.view->joinPill(), Qt::LeftButton);
    EXPECT_EQ(hero.joined, QList<DetectedLink>{unknown});
}

TEST(MenuHeroViewTest, SeveralLinksAreAMenuOfTheirServicesEachJoiningItsOwn) {
    // Both links belong to the same service, so their menu titles are equal and only the addresses
    // tell them apart.
    const DetectedLink first = link(QStringLiteral("https://zoom.us/j/111"), MeetingProvider::zoom);
    const DetectedLink second =
        link(QStringLiteral("https://zoom.us/j/222"), MeetingProvider::zoom);
    Hero hero(CountdownState::upcoming(600), {first, second});

    ASSERT_NE(hero.view->joinMenuButton(), nullptr);
    EXPECT_EQ(hero.view->joinPill(), nullptr);
    EXPECT_EQ(hero.view->joinMenuButton()->text(), QStringLiteral("Katıl"));
    EXPECT_TRUE(hero.view->joinMenuButton()->showsMenuCue());
    EXPECT_EQ(hero.view->joinMenuButton()->symbol(), QStringLiteral("video.fill"));
    const QList<QAction*> actions = hero.view->joinMenuButton()->linkMenu()->actions();
    // The count has to be right before the list is indexed, so a mismatch stops the test here.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), actions[1]->text());
    // Triggered in reverse order, so a menu whose actions all joined the same link, or joined by
    // click order, would fail the comparison.
    actions[1]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(hero.joined, (QList<DetectedLink>{second, first}));
}

TEST(MenuHeroViewTest, ALongTitleIsCutAfterTheSecondLine) {
    const QString longTitle =
        QStringLiteral("Çeyrek sonu planlama ve bütçe gözden geçirme toplantısı "
                       "bütün ekiplerin katılımıyla uzun uzun sürecek");
    Hero hero(CountdownState::upcoming(600), {}, {}, meeting(longTitle));
    hero.view->resize(240, 400);
    hero.view->show();
    // The height is asked for a width of 200, less than the card's 240. With a line spacing of 20,
    // for example, it must be above 21 and at most 41: more than one line but no more than two,
    // with one pixel for rounding.
    const int twoLines = hero.view->titleView()->heightForWidth(200);
    const int oneLine = QFontMetrics(hero.view->titleView()->font()).lineSpacing();

    EXPECT_LE(twoLines, 2 * oneLine + 1);
    EXPECT_GT(twoLines, oneLine + 1);
    // The cut affects only what is drawn; assistive tools still get the whole title.
    EXPECT_EQ(hero.view->titleView()->accessibleName(), longTitle);
}

TEST(MenuHeroViewTest, ANewStateFadesToTheNewCountdown) {
    Hero hero(CountdownState::upcoming(125), {});
    // The checks follow at once, without waiting or processing events, so the accessible name,
    // word and caption must hold the new state before a fade could finish.
    hero.view->setState(CountdownState::inProgress(30));

    EXPECT_EQ(hero.view->countdownView()->accessibleName(), QStringLiteral("0:30"));
    EXPECT_EQ(hero.view->stateLabel()->text(), QStringLiteral("Şu an"));
    EXPECT_EQ(hero.view->caption(), QStringLiteral("bitişine"));
}

TEST(MenuHeroViewTest, TheContentBuildsTheCardForThePanel) {
    QWidget parent;
    MenuHeroContent content{meeting(), CountdownState::upcoming(60), {}, QColor(Qt::red), {}, {},
                            120};
    // Allocated with new because the parent takes ownership and deletes the card at the end of the
    // scope; the test must not delete it as well.
    auto* hero = new MenuHeroView(content, &parent);

    EXPECT_EQ(hero->parent(), &parent);
    EXPECT_EQ(hero->calendarColor(), QColor(Qt::red));
    EXPECT_EQ(hero->showsSecondsBelow(), 120);
    // 60 s is below the limit of 120 s, so the countdown is written as a clock and not in minutes.
    EXPECT_EQ(hero->countdownText(), QStringLiteral("1:00"));
}
