// The menu panel as it ships: the card that the application shows, at the panel's width, in both
// interface languages, following the countdown in place and keeping what the user has open
// across ticks and calendar refreshes.

#include "ModelHarness.h"
#include "UITestSupport.h"

#include "CalendarKit/DemoCalendar.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelUI/CalendarColor.h"
#include "OrvelUI/MeetingRowView.h"
#include "OrvelUI/MenuHeroView.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/MenuPanelView.h"
#include "OrvelUI/PanelWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimeZone>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using testsupport::ModelHarness;
using testsupport::savePicture;

namespace {

constexpr Date nine = ModelHarness::referenceStart; // 2027-05-03 09:00 UTC

// The interface in one language for the life of a test: the formatting locale and the
// translation of every text.
class Language {
public:
    // m_previous is initialised before the body runs, so it holds the old default locale and not
    // the new one. Turkish needs no translator because the untranslated texts are already Turkish;
    // the English branch loads one on top. Create this before the model and the panel, whose texts
    // are composed while it is in force.
    explicit Language(bool english)
        : m_previous(QLocale()) {
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                    : QLocale(QLocale::Turkish, QLocale::Turkey));
        if (english) {
            // The translator is installed after loading has succeeded, and m_installed is true
            // when both steps worked. If either fails the texts stay Turkish, which isReady(true)
            // then reports.
            m_installed = Locale::loadInterfaceTranslation(m_translator, QStringLiteral("en")) &&
                          QCoreApplication::installTranslator(&m_translator);
        }
    }
    // The translator is removed just when it was installed and while the member still exists; then
    // the default locale that was in force before comes back, so the next test starts from the
    // same state.
    ~Language() {
        if (m_installed) {
            QCoreApplication::removeTranslator(&m_translator);
        }
        QLocale::setDefault(m_previous);
    }
    // m_installed stays false for Turkish, so the caller has to pass the same flag it gave the
    // constructor. The tests assert this first, because a layout checked in the wrong language
    // would prove nothing.
    [[nodiscard]] bool isReady(bool english) const { return !english || m_installed; }

private:
    QLocale m_previous;
    QTranslator m_translator;
    bool m_installed = false;
};

// A dark desktop palette for the application while it lives; the panel stays a light surface.
class DarkDesktop {
public:
    DarkDesktop()
        : m_previous(QApplication::palette()) {
        // The Fusion style is created just to read its standard palette and is deleted when the
        // constructor returns. The palette is a value, so the copy in dark stays valid, and the
        // roles not set below keep Fusion's colours.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark = fusion->standardPalette();
        // A palette holds separate colours for each group. Setting all three keeps an inactive
        // window or a disabled control from being drawn with the standard colours in the middle of
        // a dark picture.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            dark.setColor(group, QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
            dark.setColor(group, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
            dark.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
            dark.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
            dark.setColor(group, QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        }
        QApplication::setPalette(dark);
    }
    // The palette belongs to the whole application, so a dark one left behind would change what
    // later tests draw.
    ~DarkDesktop() { QApplication::setPalette(m_previous); }

private:
    QPalette m_previous;
};

// Every text of the card shows whole: no line cut with "…", each line as wide as its text
// within its view, and each view inside the card.
void expectNothingCut(const MenuHeroView& card, const std::string& where,
                      bool titleMayBeCut = false) {
    for (const MenuHeroView::ShownText& shown : card.shownTexts()) {
        const std::string name = where + " / " + shown.text.toStdString();
        // An ASSERT inside a helper returns from the helper and not from the test. After a text
        // with no lines the rest of this card's texts are skipped, while the calling test goes on
        // with its next check.
        ASSERT_FALSE(shown.lines.isEmpty()) << name;
        const bool isTitle = shown.view == card.titleView();
        if (!(isTitle && titleMayBeCut)) {
            // Spaces are dropped on both sides because a wrapped text loses the space at its
            // break: "Design review" shown as "Design" and "review" joins to "Designreview" either
            // way. An ellipsis or a missing word still makes the sides differ. A title that may be
            // cut is excused from this check alone; the width, height and position checks below
            // still apply to it.
            EXPECT_EQ(shown.lines.join(QString()).remove(QLatin1Char(' ')),
                      QString(shown.text).remove(QLatin1Char(' ')))
                << name << " shows " << shown.lines.join(QLatin1Char('|')).toStdString();
        }
        const QFontMetricsF metrics(shown.font);
        for (const QString& line : shown.lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), shown.view->width() + 0.5)
                << name << ": \"" << line.toStdString() << "\" in " << shown.view->width();
        }
        // The least height is that of all the lines less one leading for each gap between them.
        // Two lines of height 16 with a leading of 2 need 16 * 2 - 2 = 30.
        EXPECT_GE(shown.view->height() + 0.5, metrics.height() * shown.lines.size() -
                                                  metrics.leading() * (shown.lines.size() - 1))
            << name;
        // The view's own position is relative to its parent, which need not be the card, so mapTo
        // brings it into the card's coordinates before the two rectangles are compared.
        const QRect inCard(shown.view->mapTo(&card, QPoint(0, 0)), shown.view->size());
        EXPECT_TRUE(card.rect().contains(inCard))
            << name << " at " << inCard.x() << "," << inCard.y() << " " << inCard.width() << "x"
            << inCard.height();
    }
}

MeetingEvent meetingWithLinks(const QString& id, const QString& title, Date start,
                              TimeInterval duration, const QStringList& links) {
    // The links are passed as one text with a link on each line. The model detects them there,
    // which is how two links give a meeting its join menu.
    return ModelHarness::meeting(id, title, start, duration, links.join(QLatin1Char('\n')));
}

std::unique_ptr<MenuPanelView> openPanel(ModelHarness& harness) {
    // The panel takes the model by reference and keeps following it, so the harness must outlive
    // the panel; callers declare the harness first. The three empty actions are dismiss, force
    // delete and quit, which play no part in these tests.
    return std::make_unique<MenuPanelView>(
        *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, [] {}, [] {});
}

} // namespace

// A remaining time below the threshold is written with seconds, any other in minutes or larger
// units. The comparison is strict: 3599 against 3600 gives "59:59", while 3600 itself gives
// "1:00", an hour and no minutes. The locale is an argument here, so the units follow it without a
// translator being installed.
TEST(MenuHeroCountdown, SecondsOnlyWhileTheyTickAndUnitsInEachLanguage) {
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        CountdownState state;
        TimeInterval showsSecondsBelow;
        const char* turkish;
        const char* english;
    };
    // Partial units round up: 9.6 seconds give "0:10", and 3661 seconds, which is 61 minutes and
    // one second, give "1:02". Hours and minutes stand together up to "9:59"; from ten hours the
    // hours stand alone. A threshold of 0 turns the seconds off, and an idle state or a remaining
    // time of zero gives a dash.
    const Case cases[] = {
        {CountdownState::imminent(59), 60, "0:59", "0:59"},
        {CountdownState::imminent(9.6), 60, "0:10", "0:10"},
        {CountdownState::imminent(60), 60, "1dk", "1m"},
        {CountdownState::upcoming(1800), 60, "30dk", "30m"},
        {CountdownState::upcoming(1799.2), 60, "30dk", "30m"},
        {CountdownState::upcoming(3599), 3600, "59:59", "59:59"},
        {CountdownState::upcoming(3600), 3600, "1:00", "1:00"},
        {CountdownState::upcoming(7200), 7201, "2:00:00", "2:00:00"},
        {CountdownState::upcoming(3661), 60, "1:02", "1:02"},
        {CountdownState::inProgress(9 * 3600 + 59 * 60), 60, "9:59", "9:59"},
        {CountdownState::upcoming(10 * 3600), 60, "10sa", "10h"},
        {CountdownState::upcoming(47 * 3600), 60, "47sa", "47h"},
        {CountdownState::upcoming(3 * 86'400), 60, "3g", "3d"},
        {CountdownState::upcoming(120), 0, "2dk", "2m"},
        {CountdownState::idle(), 60, "—", "—"},
        {CountdownState::upcoming(0), 60, "—", "—"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuHeroCountdownText(c.state, c.showsSecondsBelow, turkish),
                  QString::fromUtf8(c.turkish))
            << c.state.remaining << " below " << c.showsSecondsBelow;
        EXPECT_EQ(menuHeroCountdownText(c.state, c.showsSecondsBelow, english),
                  QString::fromUtf8(c.english))
            << c.state.remaining << " below " << c.showsSecondsBelow;
    }
}

// Every countdown form, in both languages, with no link, the longest join title and a menu,
// beside the longest time range of each language, laid out at the panel's width: the
// countdown keeps its whole width and nothing of the card is cut.
TEST(MenuHeroLayout, EveryCountdownFormFitsAtThePanelsWidthInBothLanguages) {
    // The meeting runs 1 hour 59 minutes, from 10:58 to 12:57. Both ends have two-digit hours and
    // lie on either side of noon, so a 12-hour clock has to write both halves of the day.
    const Date start = Date::fromQDateTime(QDateTime(QDate(2027, 5, 3), QTime(10, 58), Qt::UTC));
    const MeetingEvent event(QStringLiteral("m"), QStringLiteral("Çeyrek sonu bütçe planlaması"),
                             start, start + 3600 + 59 * 60, false, QStringLiteral("work"),
                             std::nullopt, std::nullopt, std::nullopt, ParticipantStatus::accepted,
                             std::nullopt, std::int64_t{3});
    const DetectedLink ringCentral{QUrl(QStringLiteral("https://v.ringcentral.com/join/1")),
                                   MeetingProvider::ringCentral, LinkSource::notes};
    const DetectedLink zoom{QUrl(QStringLiteral("https://zoom.us/j/1")), MeetingProvider::zoom,
                            LinkSource::notes};
    const DetectedLink meet{QUrl(QStringLiteral("https://meet.google.com/a")),
                            MeetingProvider::googleMeet, LinkSource::notes};
    // The three sets lead to the three forms of the join control: none at all, a single pill, and
    // a button with a menu. The links go straight to the card, so no model or link detection is
    // involved.
    const QList<QList<DetectedLink>> linkSets{{}, {ringCentral}, {zoom, meet}};
    struct Form {
        CountdownState state;
        TimeInterval showsSecondsBelow;
    };
    // The threshold is paired with each time to force the wanted form. For example 7199 below 7200
    // is written "1:59:59", while 59 minutes against a threshold of 60 seconds stays in minutes.
    const Form forms[] = {
        {CountdownState::imminent(59), 60},                   // m:ss
        {CountdownState::upcoming(3599), 3600},               // mm:ss
        {CountdownState::upcoming(7199), 7200},               // h:mm:ss
        {CountdownState::upcoming(59 * 60), 60},              // minutes
        {CountdownState::inProgress(9 * 3600 + 59 * 60), 60}, // hours and minutes
        {CountdownState::upcoming(47 * 3600), 60},            // hours
        {CountdownState::upcoming(99 * 86'400), 60},          // days
    };
    for (const bool english : {false, true}) {
        const Language language(english);
        ASSERT_TRUE(language.isReady(english));
        for (const QList<DetectedLink>& links : linkSets) {
            for (const Form& form : forms) {
                QWidget panel;
                panel.setFixedWidth(menuPanelWidth - 2);
                // The card is a child of the panel and both live on the stack. It is declared
                // after the panel, so it is destroyed first and takes itself off the parent; in
                // the other order the panel would delete a stack object.
                MenuHeroView card(event, form.state, links, QColor(Qt::blue),
                                  MenuFreshness{QStringLiteral("Güncel"), false}, {},
                                  form.showsSecondsBelow, &panel);
                // heightForWidth returns -1 for a widget whose height does not depend on its
                // width, and the size hint is used then. Without an explicit height the checks
                // would measure an arbitrary one.
                card.resize(panel.width(), card.heightForWidth(panel.width()) > 0
                                               ? card.heightForWidth(panel.width())
                                               : card.sizeHint().height());
                panel.show();
                // Pending layout events have to run before any geometry is read.
                QCoreApplication::processEvents();
                const std::string where = (english ? "en " : "tr ") +
                                          card.countdownText().toStdString() + " with " +
                                          std::to_string(links.size()) + " links";
                expectNothingCut(card, where);
                const QWidget* countdown = card.countdownView();
                // Unlike the check in expectNothingCut this one allows no half pixel, since the
                // countdown must keep its full width whatever stands beside it.
                EXPECT_GE(countdown->width(),
                          QFontMetricsF(countdown->font()).horizontalAdvance(card.countdownText()))
                    << where;
                // The time range and the join control stay clear of the countdown and of each
                // other.
                QWidget* join = card.joinPill() != nullptr
                                    ? static_cast<QWidget*>(card.joinPill())
                                    : static_cast<QWidget*>(card.joinMenuButton());
                // geometry() is relative to the parent widget, so these overlap checks rely on the
                // countdown, the time range and the join control sharing one parent.
                EXPECT_FALSE(countdown->geometry().intersects(card.timeRangeView()->geometry()))
                    << where << " countdown " << countdown->geometry().x() << ","
                    << countdown->geometry().y() << " " << countdown->width() << "x"
                    << countdown->height() << " range " << card.timeRangeView()->x() << ","
                    << card.timeRangeView()->y() << " " << card.timeRangeView()->width() << "x"
                    << card.timeRangeView()->height();
                if (join != nullptr) {
                    EXPECT_FALSE(join->geometry().intersects(card.timeRangeView()->geometry()))
                        << where;
                    EXPECT_FALSE(join->geometry().intersects(countdown->geometry())) << where;
                    // QRect's right() is the last pixel inside the rectangle, x + width - 1. In a
                    // card 390 wide the join control may therefore reach pixel 374 at the
                    // furthest.
                    EXPECT_LE(join->geometry().right(), card.width() - 16) << where;
                    EXPECT_GE(join->width(), join->sizeHint().width()) << where;
                }
            }
        }
    }
}

TEST(MenuPanelRows, EveryStartTimeFitsInBothLanguages) {
    QList<MeetingEvent> events;
    // The meetings start at 10:59, 11:59 and so on to 21:59, ten minutes each, so both halves of
    // the day are covered in the language that may use a 12-hour clock.
    for (int hour = 0; hour < 12; ++hour) {
        events.append(ModelHarness::meeting(QStringLiteral("m%1").arg(hour),
                                            QStringLiteral("Görüşme %1").arg(hour),
                                            nine + 3600 + hour * 3600 + 59 * 60, 600));
    }
    for (const bool english : {false, true}) {
        const Language language(english);
        ModelHarness harness(events);
        // The limit is above the twelve meetings, so it holds none of them back.
        harness.model->setUpcomingLimit(20);
        harness.startModel();
        auto panel = openPanel(harness);
        panel->adjustSize();
        panel->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(panel->rows().isEmpty());
        for (const MeetingRowView* row : panel->rows()) {
            // shownText is what the label really draws at its width; it would differ from
            // startTimeText if the column were too narrow and the time were shortened.
            EXPECT_EQ(row->startTimeLabel()->shownText(), row->startTimeText())
                << (english ? "en " : "tr ") << row->startTimeText().toStdString();
        }
    }
}

TEST(MenuPanelRows, SeveralLinksShowAMenuCueLikeTheCard) {
    // The 09:10 meeting is the next one and goes to the card. That leaves the 10:00 meeting with
    // its two links as the single row.
    ModelHarness harness(
        {meetingWithLinks(QStringLiteral("a"), QStringLiteral("A"), nine + 600, 600,
                          {QStringLiteral("https://zoom.us/j/1")}),
         meetingWithLinks(QStringLiteral("b"), QStringLiteral("B"), nine + 3600, 600,
                          {QStringLiteral("https://zoom.us/j/2"),
                           QStringLiteral("https://meet.google.com/abc-defg-hij")})});
    harness.startModel();
    auto panel = openPanel(harness);
    ASSERT_EQ(panel->rows().size(), 1);
    auto* menu = qobject_cast<JoinMenuButton*>(panel->rows().first()->joinControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->showsMenuCue());
    const QFontMetricsF metrics(menu->font());
    EXPECT_GT(menu->sizeHint().width(), metrics.horizontalAdvance(menu->text()) + 10)
        << "room for the chevron after the title";
}

TEST(MenuPanelColours, AnUnknownCalendarTakesTheInterfaceAccentNotTheStyleHighlight) {
    EXPECT_EQ(accentColor(), OvAccent::defaultAccent().color());
    // The two colours must differ for this test to tell them apart; a fallback that read the
    // application's palette would match the highlight.
    EXPECT_NE(accentColor(), QApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(calendarColor(std::nullopt), OvAccent::defaultAccent().color());
}

// A fixture over a day whose next meeting has two links and whose later list is long enough
// to scroll, with one later meeting of two links.
class MenuPanelLiveTest : public ::testing::Test {
protected:
    // The next meeting starts at 09:01:15, so a minute and a quarter of ticks reaches it. The
    // later ones start every half hour from 10:00 to 19:30 and last twenty minutes, so none
    // overlap and no conflict band appears. The one at index 2 carries a second link, which gives
    // that row a join menu.
    static QList<MeetingEvent> day() {
        QList<MeetingEvent> events{meetingWithLinks(
            QStringLiteral("next"), QStringLiteral("Design review"), nine + 75, 2700,
            {QStringLiteral("https://zoom.us/j/1"),
             QStringLiteral("https://meet.google.com/abc-defg-hij")})};
        for (int i = 0; i < 20; ++i) {
            QStringList links{QStringLiteral("https://zoom.us/j/%1").arg(100 + i)};
            if (i == 2) {
                links.append(QStringLiteral("https://meet.google.com/klm-nopq-rst"));
            }
            events.append(meetingWithLinks(QStringLiteral("later%1").arg(i),
                                           QStringLiteral("Görüşme %1").arg(i),
                                           nine + 3600 + i * 1800, 1200, links));
        }
        return events;
    }

    MenuPanelLiveTest()
        : harness(day()) {
        // Twenty-one is the next meeting on the card plus the twenty rows of the list.
        harness.model->setUpcomingLimit(21);
        harness.startModel();
    }

    // Members are built in this order and destroyed in reverse, so the language is set before the
    // harness exists and restored after it has gone.
    Language turkish{false};
    ModelHarness harness;
};

TEST_F(MenuPanelLiveTest, TheCardAndAnOpenMenuSurviveTicksAndAnUnchangedRefresh) {
    // The popup receives the raw pointer and the test never deletes it, so the popup has to own
    // the panel.
    auto* panel = new MenuPanelView(
        *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, [] {}, [] {});
    MenuPanelPopup popup(panel);
    popup.showBeside(QRect(600, 0, 24, 24));
    QCoreApplication::processEvents();
    const int height = popup.height();

    // A QPointer turns null when its object is deleted. A rebuilt card is noticed that way even if
    // the new one were placed at the old address.
    QPointer<MenuHeroView> card = panel->card();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->joinMenuButton(), nullptr);
    card->joinMenuButton()->click();
    QPointer<QMenu> menu = card->joinMenuButton()->linkMenu();
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());

    // 90 ticks across the switch to seconds and the start of the meeting.
    QStringList shown;
    // The countdown starts at 75 seconds. It drops below a minute after 16 ticks, shows "0:10"
    // after 65, and the meeting begins at 75, leaving 15 ticks with it running. The ASSERTs stop
    // the test at once if the card or menu is gone, before either is used again.
    for (int tick = 0; tick < 90; ++tick) {
        harness.advance(1);
        QCoreApplication::processEvents();
        ASSERT_EQ(panel->card(), card.data()) << "tick " << tick;
        ASSERT_FALSE(menu.isNull()) << "tick " << tick;
        EXPECT_TRUE(menu->isVisible()) << "tick " << tick;
        EXPECT_EQ(popup.height(), height) << "tick " << tick;
        if (shown.isEmpty() || shown.last() != card->countdownText()) {
            shown.append(card->countdownText());
        }
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("0:10"))) << shown.join(u' ').toStdString();
    EXPECT_EQ(card->state().kind, CountdownState::Kind::inProgress) << "the meeting began";

    harness.model->refreshNow({});
    harness.settle();
    // The signal is sent by hand as well, so the panel is told of a snapshot even if the refresh
    // found nothing new to announce.
    emit harness.store->snapshotChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->card(), card.data());
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(popup.height(), height);
    menu->close();
}

TEST_F(MenuPanelLiveTest, AnUnchangedRefreshKeepsTheListsScrollHoverAndOpenMenu) {
    auto panel = openPanel(harness);
    panel->adjustSize();
    panel->show();
    QCoreApplication::processEvents();
    ASSERT_NE(panel->list(), nullptr);
    // The row pointers are kept to compare identity: equal lists mean the same widgets are still
    // there, not new ones with the same texts.
    const QList<MeetingRowView*> rows = panel->rows();
    ASSERT_EQ(rows.size(), 20);
    QScrollBar* scroll = panel->list()->verticalScrollBar();
    scroll->setValue(120);
    rows.at(2)->setHovered(true);
    auto* menuButton = qobject_cast<JoinMenuButton*>(rows.at(2)->joinControl());
    ASSERT_NE(menuButton, nullptr);
    menuButton->click();
    QPointer<QMenu> menu = menuButton->linkMenu();
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());

    // The periodic refresh, a wake and a tick: nothing the panel shows changed.
    harness.model->refreshNow({});
    harness.settle();
    emit harness.store->snapshotChanged();
    harness.post(SessionNotification::didWake);
    // Sixty seconds stop short of the next meeting's start at 75, so the same meeting stays on the
    // card and the list has no reason to change.
    harness.advance(60);
    QCoreApplication::processEvents();

    EXPECT_EQ(panel->list()->verticalScrollBar(), scroll);
    EXPECT_EQ(scroll->value(), 120);
    EXPECT_EQ(panel->rows(), rows);
    EXPECT_TRUE(rows.at(2)->isHovered());
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    // A real change rebuilds the list, and only the list.
    QPointer<MenuHeroView> card = panel->card();
    QList<MeetingEvent> changed = day();
    // Index 0 is the card's meeting, so index 5 is the fifth row. After the rebuild the old
    // pointers in rows may point to deleted widgets; they are compared below and no longer
    // dereferenced.
    changed[5].title = QStringLiteral("Yeni başlık");
    harness.provider->replaceEvents(changed);
    harness.model->refreshNow({});
    harness.settle();
    QCoreApplication::processEvents();
    EXPECT_NE(panel->rows(), rows);
    EXPECT_EQ(panel->card(), card.data());
}

// Pictures of the shipped panel for a person to look at, in the light and under a dark desktop
// palette: the demo day at four moments, a long title with two links and an empty day. Each
// checks that the card shows every text whole.
TEST(MenuPanelPictures, TheShippedPanelLightAndDark) {
    struct Moment {
        const char* name;
        TimeInterval after;
    };
    const Moment moments[] = {{"0900", 0}, {"0925", 1500}, {"0940", 2400}, {"1030", 5400}};
    for (const bool dark : {false, true}) {
        // The optional lets the dark palette last for one pass of the loop; it is destroyed at the
        // end of the pass, which puts the former palette back.
        std::optional<DarkDesktop> desktop;
        if (dark) {
            desktop.emplace();
        }
        const QString shade = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const Language turkish(false);
        for (const Moment& moment : moments) {
            // The demo calendar gets a clock that stays at the start time, so its day remains
            // where it was while the harness's own time is moved on.
            ModelHarness harness(
                [](Scheduler& scheduler, Date start) {
                    return DemoCalendar::provider([start] { return start; }, 5, true, scheduler);
                },
                nine);
            harness.startModel();
            // Time moves before the panel is built, because the panel takes harness.now() once,
            // when it is constructed.
            harness.advance(moment.after);
            auto panel = openPanel(harness);
            const QImage picture =
                savePicture(*panel, QStringLiteral("menu-panel-%1-%2.png").arg(moment.name, shade));
            ASSERT_NE(panel->card(), nullptr) << moment.name;
            expectNothingCut(*panel->card(), moment.name);
            // The panel keeps its own paper whatever the desktop's palette.
            EXPECT_EQ(
                picture.pixelColor(388, panel->card()->mapTo(panel.get(), QPoint(0, 40)).y()).rgb(),
                Ov::Paper::c100().rgb())
                << moment.name << " " << shade.toStdString();
        }

        // The title is too long to be promised in full, so expectNothingCut is told it may be
        // shortened. The two links bring in the join menu, which the card must still fit beside
        // it.
        ModelHarness longTitle({meetingWithLinks(
            QStringLiteral("long"),
            QStringLiteral("Çeyrek sonu planlama ve bütçe gözden geçirme toplantısı, bütün "
                           "ekiplerin katılımıyla"),
            nine + 1500, 3600,
            {QStringLiteral("https://zoom.us/j/1"),
             QStringLiteral("https://teams.microsoft.com/l/meetup-join/x")})});
        longTitle.startModel();
        auto panel = openPanel(longTitle);
        savePicture(*panel, QStringLiteral("menu-panel-long-title-%1.png").arg(shade));
        ASSERT_NE(panel->card(), nullptr);
        ASSERT_NE(panel->card()->joinMenuButton(), nullptr);
        expectNothingCut(*panel->card(), "long title", true);

        // The empty list is given its type so that the constructor taking meetings is chosen, not
        // the one taking a function that makes a provider.
        ModelHarness empty(QList<MeetingEvent>{});
        empty.startModel();
        auto emptyPanel = openPanel(empty);
        savePicture(*emptyPanel, QStringLiteral("menu-panel-empty-day-%1.png").arg(shade));
        EXPECT_EQ(emptyPanel->card(), nullptr);
        EXPECT_NE(emptyPanel->emptyState(), nullptr);
    }
}
