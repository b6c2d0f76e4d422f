/*
 * Builds the menu panel over a simulated model and checks what it shows: the card, conflict band,
 * day strip, rows, footer, empty state and calendar notes. In most tests a ModelHarness is given
 * meetings and calendars, startModel reads them, advance moves the time, and a MenuPanelView built
 * on the model is questioned through its accessors or probed in a saved picture. Time has to be
 * moved before the panel is built if it is to open at that moment, as its own now stays fixed. The
 * fixture uses the demo day and records the panel's actions in one list, so their order can be
 * compared.
 */
#include "ModelHarness.h"
#include "NotchLanguage.h"
#include "UITestSupport.h"

#include "CalendarKit/DemoCalendar.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelUI/CalendarColor.h"
#include "OrvelUI/CalendarPresence.h"
#include "OrvelUI/MeetingRowView.h"
#include "OrvelUI/MenuHeroView.h"
#include "OrvelUI/MenuPanelView.h"
#include "OrvelUI/PanelWidgets.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::ModelHarness;
using testsupport::savePicture;

namespace {

// 2027-05-03 09:00 UTC, a Monday; the demo day's second meeting starts at 09:30.
constexpr Date openedAt = ModelHarness::referenceStart;

// Replaces the process-wide default locale for its lifetime. m_previous is initialised before the
// body runs and so holds the old locale; guards that overlap must end in reverse order for the
// right one to come back. It changes no translator, since the untranslated texts are already
// Turkish.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale)
        : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// One row reduced to comparable texts. The stream operator lets a failed comparison print readable
// rows, with "-" where a row has no detail line; an absent detail and an empty one are different
// values here.
struct RowText {
    QString time;
    QString title;
    std::optional<QString> detail;
    friend bool operator==(const RowText&, const RowText&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const RowText& row) {
        return stream << row.time.toStdString() << " " << row.title.toStdString() << " ["
                      << row.detail.value_or(QStringLiteral("-")).toStdString() << "]";
    }
};

// Collects the rows in the order the panel holds them. The title comes from the meeting and not
// from the label, so a shortened title goes unnoticed here; the demo day test compares the labels
// separately.
QList<RowText> rowTexts(const MenuPanelView& panel) {
    QList<RowText> texts;
    for (const MeetingRowView* row : panel.rows()) {
        texts.append({row->startTimeText(), row->event().title, row->detailText()});
    }
    return texts;
}

QStringList buttonTitles(const MenuPanelView& panel) {
    QStringList titles;
    for (const QAbstractButton* button : panel.footerButtons()) {
        titles.append(button->text());
    }
    return titles;
}

class MenuPanelTest : public ::testing::Test {
protected:
    // The demo calendar's clock is pinned to the start time, so moving the harness's time leaves
    // the meetings where they are. The model is already started when a test body begins.
    MenuPanelTest()
        : harness(
              [](Scheduler& scheduler, Date start) {
                  return DemoCalendar::provider([start] { return start; }, 5, true, scheduler);
              },
              openedAt) {
        harness.startModel();
    }

    // Each action appends its name to actions, which makes the order of calls testable. Without
    // force delete an empty std::function is passed, and the panel then leaves out that button.
    // Both arms of the conditional are spelled as std::function because a lambda and an empty
    // function have no common type. The lambdas capture the fixture, so the panel must not outlive
    // it.
    std::unique_ptr<MenuPanelView> openPanel(bool withForceDelete = true) {
        auto panel = std::make_unique<MenuPanelView>(
            *harness.model, harness.now(), Calendar(QTimeZone::utc()),
            [this] { actions.append(QStringLiteral("dismiss")); },
            withForceDelete
                ? std::function<void()>([this] { actions.append(QStringLiteral("forceDelete")); })
                : std::function<void()>(),
            [this] { actions.append(QStringLiteral("quit")); });
        return panel;
    }

    // The locale is declared first so that it is in force before the harness is built and is
    // restored after the harness has gone.
    LocaleGuard turkish{QLocale(QLocale::Turkish, QLocale::Turkey)};
    ModelHarness harness;
    QStringList actions;
};

} // namespace

TEST_F(MenuPanelTest, RendersTheDemoDayOnALightSurface) {
    auto panel = openPanel();
    const QImage picture = savePicture(*panel, QStringLiteral("menu-panel.png"));
    EXPECT_EQ(panel->width(), 392);
    EXPECT_EQ(ovSurface(panel.get()), OvSurfaceKind::light);

    // No meetings start together with the next one, so the card comes first.
    EXPECT_EQ(panel->conflictBanner(), nullptr);
    ASSERT_NE(panel->card(), nullptr);
    EXPECT_EQ(panel->emptyState(), nullptr);
    EXPECT_EQ(harness.model->nextMeeting()->title, QStringLiteral("Design review"));
    EXPECT_EQ(panel->freshness(), (MenuFreshness{QStringLiteral("Güncel"), false}));

    // Today's strip holds all seven meetings, with the time marker at 09:00.
    ASSERT_NE(panel->dayStrip(), nullptr);
    // The strip covers the whole day, unlike the list: its seven blocks are the next meeting, the
    // five rows below and one more that neither the card nor the list shows.
    EXPECT_EQ(panel->dayStrip()->blocks().size(), 7);
    EXPECT_TRUE(panel->dayStrip()->nowFraction().has_value());
    EXPECT_EQ(panel->axisLabels().size(), 2);

    // The later meetings, without the next one, under today's heading.
    EXPECT_EQ(panel->sectionLabels(), QStringList{QStringLiteral("Bugün")});
    // Two meetings share 11:30, so the expected order also fixes how such a tie is listed. The
    // last one has no conferencing link and therefore no detail line.
    const QList<RowText> expected{
        {QStringLiteral("11:30"), QStringLiteral("One-to-one"), QStringLiteral("Zoom")},
        {QStringLiteral("11:30"), QStringLiteral("Vendor sync"), QStringLiteral("Microsoft Teams")},
        {QStringLiteral("13:30"), QStringLiteral("Sprint planning"), QStringLiteral("Google Meet")},
        {QStringLiteral("16:00"), QStringLiteral("Release checklist"),
         QStringLiteral("Microsoft Teams")},
        {QStringLiteral("17:30"), QStringLiteral("Swim"), std::nullopt},
    };
    EXPECT_EQ(rowTexts(*panel), expected);
    for (const MeetingRowView* row : panel->rows()) {
        EXPECT_FALSE(row->isRunning());
        EXPECT_EQ(row->titleLabel()->shownText(), row->event().title) << "titles fit unshortened";
    }
    // The personal calendar's colour reaches its row.
    EXPECT_EQ(panel->rows().last()->calendarBar()->color(),
              calendarColor(QList<double>{0.18, 0.74, 0.48, 1.0}));

    EXPECT_EQ(buttonTitles(*panel),
              (QStringList{QStringLiteral("Ayarlar…"), QStringLiteral("Zorla Sil…"),
                           QStringLiteral("Çıkış")}));

    // A few pixel probes of the picture: paper inside, the border on the edge.
    ASSERT_EQ(picture.width(), 392);
    // The picture is 392 pixels wide, as asserted above, so its pixels match the widget's
    // coordinates. Column 388 lies just inside the right edge and column 0 on the left border; the
    // row through the middle of the card avoids the corners.
    const int middle = panel->card()->geometry().center().y();
    EXPECT_EQ(picture.pixelColor(388, middle).rgb(), Ov::Paper::c100().rgb());
    EXPECT_NE(picture.pixelColor(0, middle).rgb(), Ov::Paper::c100().rgb());
}

TEST_F(MenuPanelTest, MeetingsStartingTogetherGetTheWarningBand) {
    // The move comes before openPanel so that the panel opens at 10:30.
    harness.advance(5400); // 10:30: the next two start together at 11:30
    auto panel = openPanel();
    const QImage picture = savePicture(*panel, QStringLiteral("menu-panel-conflict.png"));
    ASSERT_NE(panel->conflictBanner(), nullptr);
    EXPECT_EQ(panel->conflictTitle(), QStringLiteral("2 toplantı aynı anda başlıyor"));
    EXPECT_EQ(panel->conflictDetail(), QStringLiteral("One-to-one · Vendor sync"));
    // The card takes the first of the two meetings that start together, and the second leads the
    // list. Both are named in the band.
    EXPECT_EQ(harness.model->nextMeeting()->title, QStringLiteral("One-to-one"));
    QStringList titles;
    for (const MeetingRowView* row : panel->rows()) {
        titles.append(row->event().title);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Vendor sync"), QStringLiteral("Sprint planning"),
                                   QStringLiteral("Release checklist"), QStringLiteral("Swim")}));
    // The band is amber-tinted paper.
    const QColor band = picture.pixelColor(380, panel->conflictBanner()->geometry().center().y());
    // Full opacity shows that the band was really painted at that point. Comparing red with blue
    // accepts any warm tint, so the test does not depend on an exact shade.
    EXPECT_EQ(band.alpha(), 255);
    EXPECT_GT(band.red(), band.blue()) << band.name().toStdString();
}

TEST_F(MenuPanelTest, WithNothingAheadTheEmptyStateStandsInForTheCard) {
    // The last meeting of the day starts at 17:30. The panel is opened without force delete, so
    // this test also covers the footer with two buttons.
    harness.advance(11 * 3600); // 20:00, after the last meeting
    auto panel = openPanel(false);
    savePicture(*panel, QStringLiteral("menu-panel-empty.png"));
    EXPECT_EQ(panel->card(), nullptr);
    ASSERT_NE(panel->emptyState(), nullptr);
    // findChildren searches all levels below the empty state, so a size of one means there is a
    // single text in it; the same holds for the symbol.
    const auto texts = panel->emptyState()->findChildren<TextLine*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first()->text(), QStringLiteral("Yaklaşan toplantı yok"));
    const auto symbols = panel->emptyState()->findChildren<SymbolGlyph*>();
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols.first()->name(), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(symbols.first()->weight(), OvSymbolWeight::light);
    EXPECT_NE(panel->dayStrip(), nullptr) << "today's meetings are still on the strip";
    // With no later meetings the panel makes no list at all, so code that uses list() has to
    // expect null.
    EXPECT_EQ(panel->list(), nullptr);
    EXPECT_EQ(buttonTitles(*panel),
              (QStringList{QStringLiteral("Ayarlar…"), QStringLiteral("Çıkış")}));
}

TEST_F(MenuPanelTest, FooterButtonsDismissBeforeActing) {
    auto panel = openPanel();
    int settingsOpened = 0;
    // The settings action is static and so shared by all panels in the process. The lambda refers
    // to local variables of this test, which is why it is replaced by an empty action before the
    // test returns.
    MenuPanelView::setOpenSettingsAction([&] {
        actions.append(QStringLiteral("settings"));
        ++settingsOpened;
    });
    // The buttons are addressed by position: settings, force delete, quit. The first two call
    // dismiss before their own action, while quit is called with no dismiss ahead of it, which the
    // five expected entries spell out.
    panel->footerButtons().at(0)->click();
    panel->footerButtons().at(1)->click();
    panel->footerButtons().at(2)->click();
    MenuPanelView::setOpenSettingsAction({});
    EXPECT_EQ(actions, (QStringList{QStringLiteral("dismiss"), QStringLiteral("settings"),
                                    QStringLiteral("dismiss"), QStringLiteral("forceDelete"),
                                    QStringLiteral("quit")}));
}

TEST_F(MenuPanelTest, JoiningFromARowGoesThroughTheModel) {
    // The recorder is created before the click so that it is there when the join events are sent.
    testsupport::UsageRecorder usage;
    auto panel = openPanel();
    // The first row is the 11:30 One-to-one, whose link is a Zoom one; the host checked below
    // follows from that.
    auto* row = panel->rows().first();
    row->setHovered(true);
    // A row with a single link has a plain control and not a menu button, so one click opens the
    // link directly. The cast gives null for a control of another type, and the ASSERT stops the
    // test before it is used.
    auto* pill = qobject_cast<OvComponent*>(row->joinControl());
    ASSERT_NE(pill, nullptr);
    pill->click();
    ASSERT_EQ(harness.workspace->openedURLs().size(), 1);
    EXPECT_EQ(harness.workspace->openedURLs().first().host(), QStringLiteral("zoom.us"));
    // The tap is reported first and the success after it, so the list checks the order as well as
    // the two names.
    EXPECT_EQ(usage.events(),
              (QStringList{QStringLiteral("join_tapped"), QStringLiteral("join_succeeded")}));
    EXPECT_TRUE(actions.isEmpty()) << "the panel stays open after a join";
}

TEST_F(MenuPanelTest, FollowsTheModelWhileOpenButKeepsItsMoment) {
    auto panel = openPanel();
    const Date opened = panel->now();
    // The accessible name includes the countdown, so it serves as a text that must change when the
    // card is updated. One minute takes the meeting from 30 minutes ahead to 29.
    const QString before = panel->card()->accessibleName();
    harness.advance(60);
    // Updates that were queued rather than delivered directly reach the panel here.
    QCoreApplication::processEvents();
    EXPECT_NE(panel->card()->accessibleName(), before) << "the card follows the countdown";
    // The panel's own moment stays at the time it was opened, even though the harness is a minute
    // further on; the card alone is expected to move.
    EXPECT_EQ(panel->now(), opened);
    EXPECT_EQ(panel->freshness().text, QStringLiteral("Güncel"));
}

TEST_F(MenuPanelTest, TheNextMeetingAloneLeavesNoList) {
    // The limit counts the next meeting too, so a limit of one fills the card and leaves nothing
    // for the list.
    harness.model->setUpcomingLimit(1);
    auto panel = openPanel();
    EXPECT_NE(panel->card(), nullptr);
    EXPECT_EQ(panel->list(), nullptr);
    EXPECT_TRUE(panel->rows().isEmpty());
}

TEST(MenuPanelColours, AMeetingOfAnUnknownCalendarIsDrawnInTheAccentColour) {
    // Meeting "a" is the next one and goes to the card, so the single row is "b". Its calendar id,
    // "elsewhere", matches none of the harness's calendars.
    ModelHarness harness({ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("A"),
                                                ModelHarness::referenceStart + 600, 600),
                          ModelHarness::meeting(QStringLiteral("b"), QStringLiteral("B"),
                                                ModelHarness::referenceStart + 1200, 600,
                                                std::nullopt, QStringLiteral("elsewhere"))});
    harness.startModel();
    MenuPanelView panel(
        *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, {}, [] {});
    ASSERT_EQ(panel.rows().size(), 1);
    EXPECT_EQ(panel.rows().first()->calendarBar()->color(), accentColor());
    // A known calendar still gets its own colour, which shows that the accent is a fallback and
    // not simply used for all meetings.
    EXPECT_EQ(panel.color(QStringLiteral("work")),
              calendarColor(QList<double>{0.82, 0.27, 0.11, 1.0}));
}

TEST(MenuPanelList, ManyLaterMeetingsScrollWithinABoundedHeight) {
    QList<MeetingEvent> events;
    for (int day = 0; day < 5; ++day) {
        // Thirty meetings, six a day at 10:00 to 15:00 over five days. The limit below lets them
        // all through.
        for (int slot = 0; slot < 6; ++slot) {
            events.append(ModelHarness::meeting(
                QStringLiteral("m%1-%2").arg(day).arg(slot), QStringLiteral("Görüşme %1").arg(slot),
                ModelHarness::referenceStart + day * 86400 + 3600 + slot * 3600, 1800));
        }
    }
    ModelHarness harness(events);
    harness.model->setUpcomingLimit(30);
    harness.startModel();
    MenuPanelView panel(
        *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, {}, [] {});
    panel.adjustSize();
    panel.show();
    QCoreApplication::processEvents();
    // The first of the thirty is on the card, which leaves 29 rows: five today and six on each of
    // the four days after.
    EXPECT_EQ(panel.rows().size(), 29);
    EXPECT_EQ(panel.sectionLabels().size(), 5);
    EXPECT_EQ(panel.sectionLabels().first(), QStringLiteral("Bugün"));
    EXPECT_EQ(panel.sectionLabels().at(1), QStringLiteral("Yarın"));
    ASSERT_NE(panel.list(), nullptr);
    // The list stops growing at 320 pixels and scrolls beyond that, so the panel's height stays
    // bounded however many meetings there are.
    EXPECT_EQ(panel.list()->height(), 320);
    EXPECT_LT(panel.height(), 700);

    // Scrolled into the second day, that day's heading stays pinned at the top.
    panel.list()->verticalScrollBar()->setValue(panel.rows().at(7)->y());
    const auto pinned = panel.list()->viewport()->findChildren<OvMonoLabel*>();
    QStringList pinnedTexts;
    for (const OvMonoLabel* label : pinned) {
        // findChildren also returns the headings that scroll along with the rows. The pinned
        // heading is told apart by its place in the tree: its parent sits directly on the
        // viewport.
        if (label->parentWidget()->parentWidget() == panel.list()->viewport()) {
            pinnedTexts.append(label->text());
        }
    }
    EXPECT_EQ(pinnedTexts, QStringList{QStringLiteral("Yarın")});
}

// A long day in a list that scrolls: four meetings today, with links, and more on the days after.
// Each row keeps the height of its lines, so nothing is cut at the bottom of a line (descenders,
// the cedilla of "ş") or at the top of a capital ("Ü"), in either language.
TEST(MenuPanelList, RowsKeepTheirHeightInAListThatScrolls) {
    QList<MeetingEvent> events;
    const QString titles[] = {QStringLiteral("Sprint sync"), QStringLiteral("Perşembe retrosu"),
                              QStringLiteral("Müşteri görüşmesi"),
                              QStringLiteral("Bütçe gözden geçirme (Ağustos)")};
    // Today's meetings start at 09:30, 11:00, 12:30 and 14:00. The first becomes the card and the
    // other three become rows.
    for (int slot = 0; slot < 4; ++slot) {
        events.append(ModelHarness::meeting(
            QStringLiteral("today-%1").arg(slot), titles[slot],
            ModelHarness::referenceStart + 1800 + slot * 5400, 1800,
            QStringLiteral("https://meet.google.com/abc-defg-%1").arg(100 + slot)));
    }
    // Two meetings on each of the next three days, at 09:00 and 11:00. The index (day + slot) % 4
    // goes round the titles, so those with descenders, cedillas and dotted capitals also appear
    // further down the list.
    for (int day = 1; day < 4; ++day) {
        for (int slot = 0; slot < 2; ++slot) {
            events.append(ModelHarness::meeting(
                QStringLiteral("later-%1-%2").arg(day).arg(slot), titles[(day + slot) % 4],
                ModelHarness::referenceStart + day * 86400 + slot * 7200, 1800,
                QStringLiteral("https://zoom.us/j/98765%1%2").arg(day).arg(slot)));
        }
    }
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Turkish");
        // The language is set before the harness and the panel are built, so their texts come out
        // in it from the start; it lasts for one pass of the loop.
        testsupport::NotchLanguage language(english);
        ASSERT_TRUE(language.isReady(english));
        ModelHarness harness(events);
        harness.model->setUpcomingLimit(30);
        harness.startModel();
        MenuPanelView panel(
            *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, {}, [] {});
        const QString name = QStringLiteral("menu-panel-long-day-%1")
                                 .arg(english ? QStringLiteral("en") : QStringLiteral("tr"));
        savePicture(panel, name + QStringLiteral(".png"));
        ASSERT_NE(panel.list(), nullptr);
        // Rows can be squeezed when their total height exceeds the list's, so without something to
        // scroll the height checks would pass without testing anything.
        ASSERT_GT(panel.list()->verticalScrollBar()->maximum(), 0) << "the list does not scroll";
        // Ten meetings less the one on the card.
        ASSERT_EQ(panel.rows().size(), 9);

        const auto checkHeights = [&] {
            for (const MeetingRowView* row : panel.rows()) {
                // The size hint is the height a row asks for, and a smaller real height means that
                // the layout squeezed it.
                EXPECT_GE(row->height(), row->sizeHint().height())
                    << row->event().title.toStdString();
                for (const TextLine* line : row->findChildren<TextLine*>()) {
                    EXPECT_GE(line->height(), line->sizeHint().height())
                        << line->text().toStdString();
                    // A line's geometry is relative to its parent, so comparing it with the row's
                    // rectangle relies on the lines lying directly in the row.
                    EXPECT_TRUE(row->rect().contains(line->geometry()))
                        << line->text().toStdString();
                }
            }
        };
        checkHeights();
        // Scrolled halfway, as the user sees the next days.
        panel.list()->verticalScrollBar()->setValue(panel.list()->verticalScrollBar()->maximum() /
                                                    2);
        // Scrolling may trigger another layout, so pending events run before the heights are
        // checked a second time.
        QCoreApplication::processEvents();
        checkHeights();
        savePicture(panel, name + QStringLiteral("-scrolled.png"));
    }
}

TEST(CalendarPresence, OnlyTheDesktopServicesEmptyCalendarsAreNoCalendar) {
    const CalendarInfo personal{
        QStringLiteral("eds:system-calendar"), QStringLiteral("Personal"), {}, {}, true};
    const CalendarInfo birthdays{
        QStringLiteral("eds:birthdays"), QStringLiteral("Birthdays"), {}, {}, false};
    const CalendarInfo work{QStringLiteral("eds:1f3a"), QStringLiteral("Work"), {}, {}, true};
    const Date read(1000);
    // The event belongs to the service's own calendar. Holding it is enough to make that calendar
    // count as one in use.
    const MeetingEvent inPersonal =
        ModelHarness::meeting(QStringLiteral("e1"), QStringLiteral("Dentist"), Date(5000), 1800,
                              std::nullopt, personal.id);
    struct Case {
        const char* name;
        CalendarSnapshot snapshot;
        bool none;
    };
    // The answer is true when a read has succeeded, there are no events, and the calendars are
    // none or just the service's two. A snapshot that was never read, or whose last read failed,
    // gives false even with empty lists, because nothing is known yet about the user's calendars.
    const Case cases[] = {
        {"no calendar", CalendarSnapshot({}, {}, read), true},
        {"the service's two, empty", CalendarSnapshot({}, {personal, birthdays}, read), true},
        {"the service's own calendar holding an event",
         CalendarSnapshot({inPersonal}, {personal, birthdays}, read), false},
        {"a calendar of the user's", CalendarSnapshot({}, {personal, work}, read), false},
        {"never read yet", CalendarSnapshot({}, {}, std::nullopt), false},
        {"the last read failed",
         CalendarSnapshot({}, {}, read, CalendarProviderError::provider(QStringLiteral("x"))),
         false},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(hasNoCalendarOfTheirOwn(item.snapshot), item.none) << item.name;
    }
}

// With nothing to show, the empty state tells a user with no calendar where calendars come from,
// and a calendar that cannot be read keeps its whole error in view instead of a green tick.
TEST(MenuPanelEmptyState, SaysWhyNothingIsShown) {
    const QString problem = QStringLiteral(
        "İş.ics: 12. satır okunamadı: DTSTART değeri bir tarih değil (\"2027-13-45\"); bu "
        "takvimin geri kalanı da okunmadı");
    struct Case {
        const char* name;
        QList<CalendarInfo> calendars;
        std::optional<CalendarProviderError> failure;
        const char* symbol;
        const char* title;
        bool showsSources;
        bool showsProblem;
        // The calendars that failed, where every one did.
        const char* unreadable;
    };
    // The sixth field of a calendar is the text of its own failure. Both calendars here have one,
    // while the read as a whole reports no failure.
    const QList<CalendarInfo> unreadable{{QStringLiteral("ics:work.ics"),
                                          QStringLiteral("work"),
                                          {},
                                          {},
                                          false,
                                          QStringLiteral("Hasarlı: 36. satır okunamadı")},
                                         {QStringLiteral("ics:home.ics"),
                                          QStringLiteral("home"),
                                          {},
                                          {},
                                          false,
                                          QStringLiteral("Okunamıyor: dosyayı okuma izni yok")}};
    // A copy of the first failing calendar with a readable one beside it. The two names differ in
    // case alone, as do their ids, and still count as two calendars.
    QList<CalendarInfo> oneUnreadable = unreadable.mid(0, 1);
    oneUnreadable.append({QStringLiteral("ics:Work.ics"), QStringLiteral("Work"), {}, {}, true});
    // Each case fixes the symbol, the title and which extra text appears. No calendars, or just
    // the service's empty ones, give the hint about sources; a failed read or a failure in every
    // calendar gives the triangle. If at least one calendar can be read and the read itself did
    // not fail, the tick stays.
    const Case cases[] = {
        {"no calendar at all",
         {},
         std::nullopt,
         "calendar.badge.exclamationmark",
         "Takvim bulunamadı",
         true,
         false,
         nullptr},
        {"a calendar that cannot be read", ModelHarness::defaultCalendars(),
         CalendarProviderError::provider(problem), "exclamationmark.triangle",
         "Yaklaşan toplantı yok", false, true, nullptr},
        {"calendars with nothing ahead", ModelHarness::defaultCalendars(), std::nullopt,
         "checkmark.circle", "Yaklaşan toplantı yok", false, false, nullptr},
        {"every calendar unreadable", unreadable, std::nullopt, "exclamationmark.triangle",
         "Takvimler okunamadı", false, false,
         "work: Hasarlı: 36. satır okunamadı\nhome: Okunamıyor: dosyayı okuma izni yok"},
        // One that reads (and holds nothing ahead) beside one that does not: the settings say
        // which fails; the day is truly clear.
        {"one calendar unreadable beside one that reads", oneUnreadable, std::nullopt,
         "checkmark.circle", "Yaklaşan toplantı yok", false, false, nullptr},
        // A new user's desktop calendar service: only the two calendars it makes by itself.
        {"only the desktop service's empty calendars",
         {{QStringLiteral("eds:system-calendar"), QStringLiteral("Personal"), {}, {}, true},
          {QStringLiteral("eds:birthdays"), QStringLiteral("Birthdays"), {}, {}, false}},
         std::nullopt,
         "calendar.badge.exclamationmark",
         "Takvim bulunamadı",
         true,
         false,
         nullptr},
        {"the service's calendar beside one of the user's",
         {{QStringLiteral("eds:system-calendar"), QStringLiteral("Personal"), {}, {}, true},
          {QStringLiteral("ics:Work.ics"), QStringLiteral("Work"), {}, {}, true}},
         std::nullopt,
         "checkmark.circle",
         "Yaklaşan toplantı yok",
         false,
         false,
         nullptr},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // No meetings in any of the cases, so the empty state always takes the card's place and
        // the calendars and the failure alone decide what it says.
        ModelHarness harness({}, item.calendars, ModelHarness::referenceStart, item.failure);
        harness.startModel();
        MenuPanelView panel(
            *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, {}, [] {});
        // The case's name becomes part of the file name, with spaces turned into hyphens and
        // apostrophes removed: "a calendar that cannot be read" gives
        // "a-calendar-that-cannot-be-read".
        savePicture(panel,
                    QStringLiteral("menu-panel-empty-%1.png")
                        .arg(QString::fromLatin1(item.name).replace(u' ', u'-').remove(u'\'')));
        ASSERT_EQ(panel.card(), nullptr);
        QWidget* empty = panel.emptyState();
        ASSERT_NE(empty, nullptr);
        const auto symbols = empty->findChildren<SymbolGlyph*>();
        ASSERT_EQ(symbols.size(), 1);
        EXPECT_EQ(symbols.first()->name(), QString::fromLatin1(item.symbol));
        const auto texts = empty->findChildren<TextLine*>();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first()->text(), QString::fromUtf8(item.title));

        // The optional labels are found by object name, so renaming them in the view breaks these
        // lookups without a compile error.
        auto* sources = empty->findChild<QLabel*>(QStringLiteral("calendarSources"));
        EXPECT_EQ(sources != nullptr, item.showsSources);
        if (sources != nullptr) {
            // Two fragments are compared instead of the whole text, so the wording around them and
            // the beginning of the folder's path are free to vary.
            EXPECT_TRUE(sources->text().contains(QStringLiteral("çevrimiçi hesaplarından")));
            EXPECT_TRUE(sources->text().contains(QStringLiteral("/Orvel/Calendars")));
            EXPECT_TRUE(sources->wordWrap());
        }

        auto* where = empty->findChild<QLabel*>(QStringLiteral("unreadableCalendars"));
        // The check is that the label exists exactly when the case expects it. Being an ASSERT, it
        // also keeps a null expected text from being read below.
        ASSERT_EQ(where != nullptr, item.unreadable != nullptr);
        if (where != nullptr) {
            // One line for each calendar, its title, a colon and its failure, in the order the
            // calendars were given.
            EXPECT_EQ(where->text(), QString::fromUtf8(item.unreadable));
            EXPECT_TRUE(where->wordWrap());
        }

        QLabel* note = panel.calendarProblem();
        // The note belongs to a failure of the read as a whole. Where every calendar failed on its
        // own, the reasons are already in the label above and no note is expected.
        EXPECT_EQ(note != nullptr, item.showsProblem);
        if (note != nullptr) {
            // The whole error, on as many lines as it needs within the panel.
            EXPECT_EQ(note->text(), QStringLiteral("Bir takvim okunamadı: ") + problem);
            EXPECT_TRUE(note->wordWrap());
            EXPECT_LE(note->width(), panel.width());
            EXPECT_GT(note->height(), note->fontMetrics().height()) << "wrapped, not cut";
        }
    }
}

// The note about the last read, under the card or in the empty state: a calendar that cannot be
// read leads it and is said to have failed, even when the read said a problem of another first;
// a read where nothing failed says its first line as a problem, not as a failure.
TEST(MenuPanelCalendarNote, SaysAFailureAsAFailureAndAProblemAsAProblem) {
    const QString twice = QStringLiteral(
        "ayni-uid.ics: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, “İlk yazılan” "
        "(20270503T100000Z) atlandı");
    const QString move = QStringLiteral(
        "degisik.ics: “Plan (bozuk)” etkinliğinin değiştirilmiş bir tekrarının RECURRENCE-ID "
        "değeri “202705101” okunamadı; yalnızca o atlandı");
    const QString unreadable = QStringLiteral("zbozuk.ics: iCalendar takvimi olarak okunamadı");
    // The seventh field lists the problems of a calendar that was still read, using the same texts
    // the provider reports as lines. A line found in such a list is a problem; the broken calendar
    // has a failure in the sixth field and no list.
    const CalendarInfo twiceCalendar{QStringLiteral("ayni-uid.ics"),
                                     QStringLiteral("ayni-uid"),
                                     {},
                                     {},
                                     true,
                                     std::nullopt,
                                     {twice}};
    const CalendarInfo moveCalendar{QStringLiteral("degisik.ics"),
                                    QStringLiteral("degisik"),
                                    {},
                                    {},
                                    false,
                                    std::nullopt,
                                    {move}};
    const CalendarInfo brokenCalendar{QStringLiteral("zbozuk.ics"),
                                      QStringLiteral("zbozuk"),
                                      {},
                                      {},
                                      false,
                                      QStringLiteral("Hasarlı: dosya yarıda kesilmiş")};
    // lines is what the read reports, in order, and calendars says which of those lines belong to
    // a calendar that was read. The expected note depends on both.
    struct Case {
        const char* name;
        QList<CalendarInfo> calendars;
        QStringList lines;
        bool withMeeting;
        QString note;
    };
    // In the second case the first two lines are listed by their calendars and the third by none.
    // The third is therefore quoted as a failure although it comes last, and the other two are
    // counted: 3 - 1 = 2 more. With no failure the first line is quoted as a problem, and a single
    // line gets no count.
    const Case cases[] = {
        {"problems only",
         {twiceCalendar, moveCalendar},
         {twice, move},
         true,
         QStringLiteral("Bir takvimde sorun var: ") + twice + QStringLiteral(" (ve 1 sorun daha)")},
        {"a failed calendar after the problems",
         {twiceCalendar, moveCalendar, brokenCalendar},
         {twice, move, unreadable},
         true,
         QStringLiteral("Bir takvim okunamadı: ") + unreadable +
             QStringLiteral(" (ve 2 sorun daha)")},
        {"one problem and nothing ahead",
         {twiceCalendar},
         {twice},
         false,
         QStringLiteral("Bir takvimde sorun var: ") + twice},
        // A line no calendar lists (a sub-folder that cannot be listed) is a failure.
        {"a line of no calendar",
         {twiceCalendar},
         {twice, QStringLiteral("eski: klasör okunamadı")},
         false,
         QStringLiteral("Bir takvim okunamadı: eski: klasör okunamadı (ve 1 sorun daha)")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QList<MeetingEvent> events;
        // With a meeting the note is shown under the card, without one in the empty state. The
        // meeting's calendar is in the list of both cases that use it.
        if (item.withMeeting) {
            events.append(ModelHarness::meeting(QStringLiteral("plan"), QStringLiteral("Plan"),
                                                openedAt + 1800, 1800, std::nullopt,
                                                QStringLiteral("degisik.ics")));
        }
        ModelHarness harness(events, item.calendars, openedAt);
        // The lines are set before the model starts, so that its first read already carries them.
        harness.provider->setReadProblems(item.lines);
        harness.startModel();
        MenuPanelView panel(
            *harness.model, harness.now(), Calendar(QTimeZone::utc()), [] {}, {}, [] {});
        savePicture(panel, QStringLiteral("menu-panel-calendar-note-%1.png")
                               .arg(QString::fromLatin1(item.name).replace(u' ', u'-')));
        EXPECT_EQ(panel.card() != nullptr, item.withMeeting);
        QLabel* note = panel.calendarProblem();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), item.note);
    }
}
