/*
 * Drives the calendar tab of the settings window through its switches, buttons and labels, and
 * compares what it shows with what the settings store holds. Most tests load a list of calendars,
 * set the stored selection or the provider's authorization, build a view with makeView() and then
 * click or push a new list into the live view. Running through them is the rule that an empty
 * stored selection means every calendar, while a filled one means exactly those ids. Three tests
 * write real .ics files, list them through ICalendarEventStore and hand the result to the view.
 * The last two check the colour and folder text functions without any view.
 */
#include "SettingsUITestSupport.h"

#include "CalendarKit/EventStoreMapping.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/EventStore/ICalendarEventStore.h"
#include "SettingsUI/CalendarSettingsView.h"
#include "SettingsUI/CalendarSources.h"
#include "TestSupport/FilePermissions.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/WidgetCensus.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::calendarInfo;
using testsupport::controlOf;

namespace {

// GoogleTest builds a fresh fixture for each test, so calendars, settings and counters do not
// carry over between tests. They do carry over between the cases of a table inside one test, which
// is why the loops below set their state anew for each case.
class CalendarSettingsTest : public testsupport::SettingsUITest {
protected:
    // The order work, home, team matters to tests that edit the list by index. Only work is given
    // a source title, so a source line that later appears in the row of home is new there.
    CalendarSettingsTest() {
        loadCalendars(
            {calendarInfo(QStringLiteral("work"), QStringLiteral("İş"), QStringLiteral("Ofis")),
             calendarInfo(QStringLiteral("home"), QStringLiteral("Ev")),
             calendarInfo(QStringLiteral("team"), QStringLiteral("Ekip"))});
    }

    std::unique_ptr<CalendarSettingsView> makeView() {
        auto view = std::make_unique<CalendarSettingsView>(
            store, calendarStore, [this](std::function<void(bool)> completion) {
                // Counted before the request is passed on, so the count holds whatever the answer
                // is. The callback captures the fixture, so a view must not outlive the test that
                // made it.
                ++accessRequests;
                calendarStore.requestAccess(std::move(completion));
            });
        // A new view reports notDetermined until this read, so without it every test would start
        // with the permission card showing. Settings and provider state that a test wants at the
        // start must be in place before makeView() is called.
        view->readAuthorization();
        settle();
        return view;
    }

    // Walks a fixed list of ids, so the result comes in this order and not in that of the rows. A
    // calendar without a row is left out just like one that is switched off, and an id outside
    // these four is not reported at all.
    [[nodiscard]] QStringList switchedOn(const CalendarSettingsView& view) const {
        QStringList on;
        for (const QString& id : {QStringLiteral("work"), QStringLiteral("home"),
                                  QStringLiteral("team"), QStringLiteral("new")}) {
            if (QCheckBox* toggle = view.calendarToggle(id); toggle && toggle->isChecked()) {
                on.append(id);
            }
        }
        return on;
    }

    int accessRequests = 0;
};

// Reads the names as Latin-1, so it suits plain ASCII ids. With no names it gives the empty set,
// which as a stored selection means every calendar.
QSet<QString> ids(std::initializer_list<const char*> names) {
    QSet<QString> set;
    for (const char* name : names) {
        set.insert(QString::fromLatin1(name));
    }
    return set;
}

} // namespace

// With nothing stored all three calendars are on, so switching home off has to write the other two
// out: {} becomes {work, team}. From then on the set is explicit, and each click adds or removes
// one id.
TEST_F(CalendarSettingsTest, TheSwitchesTurnTheImplicitChoiceIntoAnExplicitSet) {
    struct Case {
        const char* name;
        QSet<QString> stored;
        const char* calendar;
        bool on;
        QSet<QString> expected;
    };
    const Case cases[] = {
        {"every calendar, one off", {}, "home", false, ids({"work", "team"})},
        {"explicit, one more on", ids({"work"}), "team", true, ids({"work", "team"})},
        {"explicit, one off", ids({"work", "home"}), "home", false, ids({"work"})},
        // Every calendar chosen one by one stays an explicit set.
        {"explicit, the last one on", ids({"work", "home"}), "team", true,
         ids({"work", "home", "team"})},
    };
    for (const Case& item : cases) {
        // Stored before the view is built, so the view opens with this selection. The click below
        // only flips a switch, so the stored set has to leave that switch in the opposite state to
        // the one the case expects.
        store.set(&Settings::selectedCalendarIDs, item.stored);
        const auto view = makeView();
        // Drops what the set() above recorded, so that the count of one below belongs to the click
        // alone.
        writes.clear();
        view->calendarToggle(QString::fromLatin1(item.calendar))->click();
        EXPECT_EQ(writes.count(), 1) << item.name;
        EXPECT_EQ(store.value(&Settings::selectedCalendarIDs), item.expected) << item.name;
        EXPECT_EQ(view->calendarToggle(QString::fromLatin1(item.calendar))->isChecked(), item.on)
            << item.name;
    }
}

TEST_F(CalendarSettingsTest, TheLastCalendarThatIsOnCannotBeTurnedOff) {
    // Turning it off would store an empty set, which reads every calendar again.
    struct Case {
        const char* name;
        QList<CalendarInfo> calendars;
        QSet<QString> stored;
        const char* calendar;
    };
    // The first two cases take their own copy of the three calendars before the loop starts. The
    // third case then loads a list of one, where work is on only because nothing is stored.
    const Case cases[] = {
        {"explicit selection of one", calendarStore.snapshot().calendars, ids({"work"}), "work"},
        // A stored id of a calendar that is gone does not keep the set from being empty.
        {"with a vanished id", calendarStore.snapshot().calendars, ids({"work", "gone"}), "work"},
        {"a single calendar, all implied", {calendarInfo(QStringLiteral("work"), {})}, {}, "work"},
    };
    for (const Case& item : cases) {
        loadCalendars(item.calendars);
        store.set(&Settings::selectedCalendarIDs, item.stored);
        const auto view = makeView();
        writes.clear();
        QCheckBox* toggle = view->calendarToggle(QString::fromLatin1(item.calendar));
        // Has to hold before the click: a switch that was off would be turned on by it, and the
        // check after the click would pass without testing the refusal.
        ASSERT_TRUE(toggle->isChecked()) << item.name;
        toggle->click();
        EXPECT_TRUE(toggle->isChecked()) << item.name;
        EXPECT_EQ(writes.count(), 0) << item.name;
        // A refused click leaves the stored set exactly as it was, so {work, gone} keeps the
        // vanished id too.
        EXPECT_EQ(store.value(&Settings::selectedCalendarIDs), item.stored) << item.name;
    }
}

// One view stays alive through the whole test, so this also checks that the switches follow
// changes to the calendar list and to the settings without being rebuilt by hand.
TEST_F(CalendarSettingsTest, ANewCalendarFollowsTheKindOfSelection) {
    const auto view = makeView();
    EXPECT_EQ(switchedOn(*view), (QStringList{"work", "home", "team"}));

    QList<CalendarInfo> more = calendarStore.snapshot().calendars;
    more.append(calendarInfo(QStringLiteral("new"), QStringLiteral("Yeni")));
    loadCalendars(more);
    EXPECT_EQ(switchedOn(*view), (QStringList{"work", "home", "team", "new"}));

    // From here the selection is explicit: home, team and new stay in the list but go off, and a
    // later newcomer would have to be chosen.
    store.set(&Settings::selectedCalendarIDs, ids({"work"}));
    EXPECT_EQ(switchedOn(*view), QStringList{"work"});
}

// A new list of calendars reaches the rows of those that stay in place: a calendar renamed,
// recoloured or now unreadable keeps its row and its switch (and the focus in it), one that joins
// gets a row and one that leaves loses its own alone.
TEST_F(CalendarSettingsTest, ACalendarThatStaysKeepsItsRow) {
    using testsupport::WidgetCensus;
    const auto view = makeView();
    // Takes the row to be the direct parent of the switch. It dereferences the switch, so it may
    // only be asked for a calendar that has a row.
    const auto rowOf = [&](const char* id) {
        return view->calendarToggle(QString::fromLatin1(id))->parentWidget();
    };
    QList<CalendarInfo> calendars = calendarStore.snapshot().calendars;
    // Taken once the view is complete and before the list changes, so any widget made or deleted
    // by the reload shows up as a difference.
    const WidgetCensus all(*view);
    // Index 1 is home and index 2 is team, in the order the fixture loaded them.
    calendars[1].title = QStringLiteral("Ev (paylaşılan)");
    calendars[1].sourceTitle = QStringLiteral("Paylaşılan");
    calendars[1].colorRGBA = QList<double>{0.2, 0.4, 0.8};
    calendars[2].failure = QStringLiteral("Dosya okunamadı");
    loadCalendars(calendars);
    // The source title of home and the failure of team are both new here, yet no widget may be
    // created for them, so the rows have to show them with widgets they already had.
    EXPECT_TRUE(all.unchanged()) << "no widget made or deleted";
    ASSERT_NE(view->calendarFailureLabel(QStringLiteral("team")), nullptr);
    EXPECT_EQ(view->calendarFailureLabel(QStringLiteral("team"))->text(),
              QStringLiteral("Dosya okunamadı"));
    EXPECT_EQ(view->calendarToggle(QStringLiteral("team"))->accessibleDescription(),
              QStringLiteral("Dosya okunamadı"));
    EXPECT_EQ(view->calendarToggle(QStringLiteral("home"))->accessibleName(),
              QStringLiteral("Ev (paylaşılan)"));
    QStringList texts;
    for (const QLabel* label : rowOf("home")->findChildren<QLabel*>()) {
        // The view is never shown in this test, so isVisible() would be false for every label.
        // isVisibleTo() asks whether the label would show if its row did, which filters out just
        // the ones that are hidden themselves.
        if (label->isVisibleTo(rowOf("home"))) {
            texts.append(label->text());
        }
    }
    EXPECT_EQ(texts, (QStringList{"Ev (paylaşılan)", "Paylaşılan"}));

    // Readable again, and one calendar more, one less.
    const WidgetCensus work(*rowOf("work"));
    // Each row gets its own census because the view as a whole must now lose one row and gain
    // another. This one is taken while team still has its failure, so it also covers the
    // withdrawal of that text.
    const WidgetCensus team(*rowOf("team"));
    QCheckBox* const workToggle = view->calendarToggle(QStringLiteral("work"));
    // Comes before removeAt(1), which takes out home and moves team from index 2 to index 1.
    calendars[2].failure.reset();
    calendars.removeAt(1);
    calendars.append(calendarInfo(QStringLiteral("new"), QStringLiteral("Yeni")));
    loadCalendars(calendars);
    EXPECT_TRUE(work.unchanged()) << "no widget made or deleted";
    EXPECT_TRUE(team.unchanged()) << "no widget made or deleted";
    EXPECT_EQ(view->calendarToggle(QStringLiteral("work")), workToggle);
    // The label lookup answers null once the failure is gone, although the census above shows that
    // no widget of the row was deleted. Null therefore means there is no failure to show, not that
    // the row lacks a label.
    EXPECT_EQ(view->calendarFailureLabel(QStringLiteral("team")), nullptr);
    EXPECT_EQ(view->calendarToggle(QStringLiteral("home")), nullptr);
    EXPECT_EQ(switchedOn(*view), (QStringList{"work", "team", "new"}));
}

// The calendars folder as its source lists it: a file that cannot be read, or only in part, is a
// calendar that says why under its title; one that reads says nothing more.
TEST_F(CalendarSettingsTest, CalendarFilesThatCannotBeReadSayWhyUnderTheirTitle) {
    // Made before defaultFolder() is asked for and kept to the end of the test, since the files
    // are written into that folder.
    const testsupport::TemporaryHome home;
    const QDir folder(ICalendarEventStore::defaultFolder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    struct Case {
        const char* file;
        QByteArray content;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        {"good.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:İş\r\nBEGIN:VEVENT\r\nUID:a@test\r\n"
         "DTSTART:20261214T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         std::nullopt},
        {"secret.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n",
         QStringLiteral("Okunamıyor: dosyayı okuma izni yok")},
        {"notes.ics", "Toplantı notları\r\n",
         QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok")},
        {"broken.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:b@test\r\nDTSTART:dün\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n",
         QStringLiteral("Hasarlı: 5. satır okunamadı")},
    };
    for (const Case& item : cases) {
        // The file closes at the end of each pass, which flushes its content before the source
        // reads the folder.
        QFile file(folder.filePath(QString::fromLatin1(item.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(item.content);
    }
    const QString secret = folder.filePath(QStringLiteral("secret.ics"));
    // Taken away only after the content is written, because the loop above could not open a file
    // without permissions for writing.
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::Permissions{}));
    QList<CalendarInfo> calendars;
    bool secretReadable = false;
    {
        // The source reads on the calling thread here, so the permissions hold for root too.
        const testsupport::WithoutPermissionOverride unprivileged;
        // Probed under the same guard as the source's own read, so the flag tells whether the
        // source could open the file as well.
        secretReadable = QFile(secret).open(QIODevice::ReadOnly);
        // Declared before the source that is given it, so it is destroyed after it.
        ManualScheduler folderScheduler;
        ICalendarEventStore source(folder.path(), folderScheduler);
        for (const EventStoreCalendar& calendar : source.calendars()) {
            calendars.append(calendarInfo(calendar));
        }
    }
    loadCalendars(sortedByTitle(calendars));
    const auto view = makeView();

    EXPECT_TRUE(view->emptyCalendarsLabel()->isHidden());
    for (const Case& item : cases) {
        const QString id = QString::fromLatin1(item.file);
        SCOPED_TRACE(id.toStdString());
        if (id == QStringLiteral("secret.ics") && secretReadable) {
            continue;
        }
        ASSERT_NE(view->calendarToggle(id), nullptr);
        QLabel* failure = view->calendarFailureLabel(id);
        // Checks both directions: the good file must have no failure label and the others must
        // have one. Being an ASSERT, it also ends the test before a missing label could be
        // compared.
        ASSERT_EQ(failure != nullptr, item.failure.has_value());
        if (failure != nullptr) {
            EXPECT_EQ(failure->text(), *item.failure);
            EXPECT_FALSE(failure->isHidden());
            EXPECT_EQ(view->calendarToggle(id)->accessibleDescription(), *item.failure);
        }
    }
    render(view.get(), QStringLiteral("tab-calendars-failing-files"));
    // GTEST_SKIP returns from the test, so it stands last: the other files have been checked and
    // the view rendered by then.
    if (secretReadable) {
        GTEST_SKIP() << "this process reads files of mode 000 (root that cannot drop its "
                        "capabilities), so the unreadable file was not checked";
    }
}

// What a read said of the calendars it read all the same stands under each one's title, apart
// from why a calendar cannot be read: two copies of one event, a change of one occurrence left
// out (which does not make its file a damaged one); a folder whose items say many lines shows the
// first few and counts the rest.
TEST_F(CalendarSettingsTest, CalendarsReadInSpiteOfAProblemListItsLinesUnderTheirTitle) {
    const testsupport::TemporaryHome home;
    const QDir folder(ICalendarEventStore::defaultFolder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("ekip")));
    // Wraps the events in a calendar and turns every \n into \r\n, the line ending iCalendar uses.
    // The events must therefore be written with a bare \n, or the carriage return would be
    // doubled.
    const auto calendar = [](const QString& events) {
        return QString(QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\n") + events +
                       QStringLiteral("END:VCALENDAR\n"))
            .replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
            .toUtf8();
    };
    // Two events with one UID and no RECURRENCE-ID, so they are two versions of the same event. A
    // single arg() fills both %1 places. The version written later, Sonra at 10:00, is kept, and
    // the message names the dropped one, Önce at 09:00.
    const auto twice = [](const QString& uid) {
        return QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTART:20261214T090000Z\nSUMMARY:Önce\n"
                              "END:VEVENT\nBEGIN:VEVENT\nUID:%1\nDTSTART:20261214T100000Z\n"
                              "SUMMARY:Sonra\nEND:VEVENT\n")
            .arg(uid);
    };
    const QString twiceLine = QStringLiteral(
        "%1: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, “Önce” (20261214T090000Z) "
        "atlandı");
    // The series runs daily on 14, 15 and 16 December. The second event would move the 15th to
    // 11:00, but its RECURRENCE-ID has nine digits, which is neither a date of eight nor a date
    // with a time, so that one change is left out and the series stays.
    const QString move = QStringLiteral(
        "BEGIN:VEVENT\nUID:plan@test\nDTSTART:20261214T090000Z\nRRULE:FREQ=DAILY;COUNT=3\n"
        "SUMMARY:Plan\nEND:VEVENT\nBEGIN:VEVENT\nUID:plan@test\nRECURRENCE-ID:202612151\n"
        "DTSTART:20261215T110000Z\nSUMMARY:Plan (bozuk)\nEND:VEVENT\n");
    const QString moveLine = QStringLiteral(
        "degisik.ics: “Plan (bozuk)” etkinliğinin değiştirilmiş bir tekrarının RECURRENCE-ID "
        "değeri “202612151” okunamadı; yalnızca o atlandı");
    // Every item in ekip has a UID of its own, so each file yields exactly one line about its own
    // two events and none about another file. That makes seven lines for the folder.
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("ayni-uid.ics"), calendar(twice(QStringLiteral("a@test")))},
        {QStringLiteral("degisik.ics"), calendar(move)},
        {QStringLiteral("bozuk.ics"), "Toplantı notları\r\n"},
        {QStringLiteral("ekip/1.ics"), calendar(twice(QStringLiteral("e1@test")))},
        {QStringLiteral("ekip/2.ics"), calendar(twice(QStringLiteral("e2@test")))},
        {QStringLiteral("ekip/3.ics"), calendar(twice(QStringLiteral("e3@test")))},
        {QStringLiteral("ekip/4.ics"), calendar(twice(QStringLiteral("e4@test")))},
        {QStringLiteral("ekip/5.ics"), calendar(twice(QStringLiteral("e5@test")))},
        {QStringLiteral("ekip/6.ics"), calendar(twice(QStringLiteral("e6@test")))},
        {QStringLiteral("ekip/7.ics"), calendar(twice(QStringLiteral("e7@test")))},
    };
    for (const auto& [name, content] : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QList<CalendarInfo> calendars;
    {
        ManualScheduler folderScheduler;
        ICalendarEventStore source(folder.path(), folderScheduler);
        QSet<QString> all;
        for (const EventStoreCalendar& listed : source.calendars()) {
            all.insert(listed.identifier);
        }
        // The week from 14 to 21 December covers all the events above. The calendars are listed
        // once before this read to get the ids it takes, and again after it, and only the second
        // list goes to the view, since the lines tell what a read found.
        const auto read = source.events(
            Date::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc())),
            Date::fromQDateTime(QDateTime(QDate(2026, 12, 21), QTime(0, 0), QTimeZone::utc())),
            all);
        ASSERT_FALSE(read.problems.isEmpty());
        for (const EventStoreCalendar& listed : source.calendars()) {
            calendars.append(calendarInfo(listed));
        }
    }
    loadCalendars(sortedByTitle(calendars));
    const auto view = makeView();

    struct Expected {
        const char* id;
        std::optional<QString> failure;
        QStringList problems;
    };
    // Seven items give seven lines: those of items 1 to 5 are written out in file order, and the
    // closing line counts the remaining two.
    QStringList team;
    for (int item = 1; item <= 5; ++item) {
        team.append(twiceLine.arg(QStringLiteral("ekip/%1.ics").arg(item)));
    }
    team.append(QStringLiteral("ve 2 sorun daha"));
    // A failure and problem lines are kept apart: bozuk.ics has only the first, the other three
    // only the second. A calendar that is a single file has the file name as its id, a folder has
    // the folder name.
    const Expected expected[] = {
        {"ayni-uid.ics", std::nullopt, {twiceLine.arg(QStringLiteral("ayni-uid.ics"))}},
        {"degisik.ics", std::nullopt, {moveLine}},
        {"bozuk.ics", QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok"), {}},
        {"ekip", std::nullopt, team},
    };
    for (const Expected& item : expected) {
        const QString id = QString::fromLatin1(item.id);
        SCOPED_TRACE(id.toStdString());
        ASSERT_NE(view->calendarToggle(id), nullptr);
        QLabel* failure = view->calendarFailureLabel(id);
        ASSERT_EQ(failure != nullptr, item.failure.has_value());
        if (failure != nullptr) {
            EXPECT_EQ(failure->text(), *item.failure);
        }
        QLabel* problems = view->calendarProblemsLabel(id);
        ASSERT_EQ(problems != nullptr, !item.problems.isEmpty());
        if (problems != nullptr) {
            EXPECT_EQ(problems->text(), item.problems.join(QLatin1Char('\n')));
            EXPECT_FALSE(problems->isHidden());
            // Only the first line is required to be in the accessible description, so a longer
            // description still passes.
            EXPECT_TRUE(
                view->calendarToggle(id)->accessibleDescription().contains(item.problems.first()));
        }
    }
    render(view.get(), QStringLiteral("tab-calendars-problem-lines"));
}

// A calendar that is a folder of items names, under its title, each item that cannot be read; a
// link whose target is gone is a calendar that cannot be read.
TEST_F(CalendarSettingsTest, CalendarFoldersAndLinksThatCannotBeReadSayWhyUnderTheirTitle) {
    const testsupport::TemporaryHome home;
    const QDir folder(ICalendarEventStore::defaultFolder());
    // This directory is never created, so every link that points into it is dangling.
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
    const QByteArray meeting = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a@test\r\n"
                               "DTSTART:20261214T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QByteArray notes = "Toplantı notları\r\n";
    struct Case {
        QString id;
        QList<std::pair<QString, QByteArray>> files;
        QStringList danglingLinks;
        std::optional<QString> failure;
    };
    const QString notCalendar = QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok");
    // Messages from inside a folder start with the item's file name, one line per item, while a
    // link that is itself the calendar has no such prefix. In mixed, one readable item does not
    // hide the lost one, and the message names only lost.ics.
    const Case cases[] = {
        {QStringLiteral("team"), {{QStringLiteral("team/one.ics"), meeting}}, {}, std::nullopt},
        {QStringLiteral("broken"),
         {{QStringLiteral("broken/a.ics"), notes}, {QStringLiteral("broken/b.ics"), notes}},
         {},
         QStringLiteral("a.ics: ") + notCalendar + QStringLiteral("\nb.ics: ") + notCalendar},
        {QStringLiteral("mixed"),
         {{QStringLiteral("mixed/one.ics"), meeting}},
         {QStringLiteral("mixed/lost.ics")},
         QStringLiteral("lost.ics: Okunamıyor: bağlantının gösterdiği %1/mixed/lost.ics yok")
             .arg(elsewhere)},
        {QStringLiteral("work.ics"),
         {},
         {QStringLiteral("work.ics")},
         QStringLiteral("Okunamıyor: bağlantının gösterdiği %1/work.ics yok").arg(elsewhere)},
    };
    for (const Case& item : cases) {
        for (const auto& [name, content] : item.files) {
            // Creates the parent of each file or link, which for work.ics is the calendars folder
            // itself, so that folder needs no step of its own.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(folder.filePath(name)).absolutePath()));
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        for (const QString& link : item.danglingLinks) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(folder.filePath(link)).absolutePath()));
            ASSERT_TRUE(QFile::link(elsewhere + QLatin1Char('/') + link, folder.filePath(link)));
        }
    }
    QList<CalendarInfo> calendars;
    {
        ManualScheduler folderScheduler;
        ICalendarEventStore source(folder.path(), folderScheduler);
        // The failures come with the listing, so no events() call is needed here, unlike for the
        // problem lines in the test before.
        for (const EventStoreCalendar& calendar : source.calendars()) {
            calendars.append(calendarInfo(calendar));
        }
    }
    loadCalendars(sortedByTitle(calendars));
    const auto view = makeView();

    for (const Case& item : cases) {
        SCOPED_TRACE(item.id.toStdString());
        ASSERT_NE(view->calendarToggle(item.id), nullptr);
        QLabel* failure = view->calendarFailureLabel(item.id);
        ASSERT_EQ(failure != nullptr, item.failure.has_value());
        if (failure != nullptr) {
            EXPECT_EQ(failure->text(), *item.failure);
            EXPECT_EQ(view->calendarToggle(item.id)->accessibleDescription(), *item.failure);
        }
    }
    render(view.get(), QStringLiteral("tab-calendars-failing-folders"));
}

TEST_F(CalendarSettingsTest, WithoutCalendarsTheSectionSaysSoAndWhereCalendarsComeFrom) {
    // Replaces the three calendars of the fixture. The same view is later given one calendar, so
    // the two labels must also go away again in a live view.
    loadCalendars({});
    const auto view = makeView();
    EXPECT_FALSE(view->emptyCalendarsLabel()->isHidden());
    EXPECT_EQ(view->emptyCalendarsLabel()->text(), QStringLiteral("Takvim bulunamadı"));
    EXPECT_FALSE(view->calendarSourcesLabel()->isHidden());
    EXPECT_EQ(view->calendarSourcesLabel()->text(), calendarSourcesText());
    EXPECT_EQ(view->calendarToggle(QStringLiteral("work")), nullptr);

    loadCalendars({calendarInfo(QStringLiteral("work"), QStringLiteral("İş"))});
    EXPECT_TRUE(view->emptyCalendarsLabel()->isHidden());
    EXPECT_TRUE(view->calendarSourcesLabel()->isHidden());
}

TEST_F(CalendarSettingsTest, ThePermissionCardFollowsTheAuthorization) {
    struct Case {
        CalendarAuthorization authorization;
        bool card;
        const char* button;
        const char* explanation;
    };
    // Everything short of full access shows the card, and only denied changes its button and text,
    // since asking again is not offered there. The empty strings of the last case are never
    // compared.
    const Case cases[] = {
        {CalendarAuthorization::notDetermined, true, "İzin ver",
         "Orvel toplantılarını gösterebilmek için takvimini okumalı."},
        {CalendarAuthorization::restricted, true, "İzin ver",
         "Orvel toplantılarını gösterebilmek için takvimini okumalı."},
        {CalendarAuthorization::writeOnly, true, "İzin ver",
         "Orvel toplantılarını gösterebilmek için takvimini okumalı."},
        {CalendarAuthorization::denied, true, "Ayarları aç",
         "Orvel takvim klasörünü okuyamıyor; klasörü kullanıcın için okunabilir yap."},
        {CalendarAuthorization::fullAccess, false, "", ""},
    };
    for (const Case& item : cases) {
        // Set before makeView(), whose read of the authorization is what brings it into the view.
        provider->authorization = item.authorization;
        const auto view = makeView();
        EXPECT_EQ(!view->permissionCard()->isHidden(), item.card);
        if (item.card) {
            EXPECT_EQ(view->permissionButton()->text(), QString::fromUtf8(item.button));
            EXPECT_EQ(view->permissionExplanation()->text(), QString::fromUtf8(item.explanation));
        }
    }
}

TEST_F(CalendarSettingsTest, UntilTheFirstReadTheCardAsksForAccess) {
    // Built directly because makeView() would already read the authorization. The access callback
    // can stay empty, as nothing clicks the button.
    CalendarSettingsView view(store, calendarStore, {});
    EXPECT_EQ(view.authorization(), CalendarAuthorization::notDetermined);
    EXPECT_FALSE(view.permissionCard()->isHidden());
    EXPECT_EQ(view.permissionButton()->text(), QStringLiteral("İzin ver"));
}

TEST_F(CalendarSettingsTest, AskingForAccessReadsTheStateAgainAfterwards) {
    provider->authorization = CalendarAuthorization::notDetermined;
    const auto view = makeView();

    // Decides the state that the request below leads to, so it has to be set before the click.
    provider->afterRequest = CalendarAuthorization::denied;
    view->permissionButton()->click();
    settle();
    EXPECT_EQ(accessRequests, 1);
    EXPECT_EQ(view->authorization(), CalendarAuthorization::denied);
    EXPECT_EQ(view->permissionButton()->text(), QStringLiteral("Ayarları aç"));

    // There is no privacy page to open here: the card says so and asks nothing.
    view->permissionButton()->click();
    settle();
    EXPECT_EQ(accessRequests, 1);
    EXPECT_TRUE(view->permissionExplanation()->text().startsWith(
        QStringLiteral("Bu sistemde takvim izni için bir ayar sayfası yok")));

    // Changing the provider alone does not reach the view. It still holds denied, for which the
    // button asks nothing, until readAuthorization() brings back the state in which a click asks.
    provider->authorization = CalendarAuthorization::notDetermined;
    view->readAuthorization();
    settle();
    provider->afterRequest = CalendarAuthorization::fullAccess;
    view->permissionButton()->click();
    settle();
    // Two requests for three clicks: the click made while access was denied did not count.
    EXPECT_EQ(accessRequests, 2);
    EXPECT_TRUE(view->permissionCard()->isHidden());
}

TEST_F(CalendarSettingsTest, TheListCountsShowTheirValuesAndStopAtTheirEnds) {
    // The controls are looked up by their label text, so rewording a label in the view breaks this
    // test. The expected 8 and 7 are the values the settings start with.
    const auto view = makeView();
    auto* meetings =
        controlOf<StepperValue>(view.get(), QStringLiteral("Kaç toplantı gösterilsin"));
    auto* days = controlOf<StepperValue>(view.get(), QStringLiteral("Kaç gün ileriye bakılsın"));
    EXPECT_EQ(meetings->text(), QStringLiteral("8"));
    EXPECT_EQ(days->text(), QStringLiteral("7 gün"));

    struct Case {
        StepperValue* control;
        std::int64_t Settings::*field;
        std::int64_t minimum;
        std::int64_t maximum;
    };
    // Each limit is put into the store first and the button then pressed once outwards: at 20
    // meetings or 30 days up, at 3 or 1 down. The stored value must not move. A pointer to member
    // lets one loop serve both settings.
    for (const Case& item : {Case{meetings, &Settings::upcomingLimit, 3, 20},
                             Case{days, &Settings::lookAheadDays, 1, 30}}) {
        store.set(item.field, item.maximum);
        item.control->stepper()->incrementButton()->click();
        EXPECT_EQ(store.value(item.field), item.maximum);
        store.set(item.field, item.minimum);
        item.control->stepper()->decrementButton()->click();
        EXPECT_EQ(store.value(item.field), item.minimum);
    }
    // The loop leaves the look-ahead at its minimum of 1, and the control must show that stored
    // value with its unit.
    EXPECT_EQ(days->text(), QStringLiteral("1 gün"));
}

TEST(CalendarColor, UsesTheComponentsOrTheAccentColour) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0x2c, 0x53, 0xa8));
    struct Case {
        std::optional<QList<double>> components;
        QColor expected;
    };
    // Fewer than three components fall back to the highlight colour, as no components do. Three
    // get an alpha of 1, a fourth is the alpha, and values outside 0 to 1 are clamped, so 2
    // becomes 1 and -1 becomes 0.
    const Case cases[] = {
        {std::nullopt, QColor(0x2c, 0x53, 0xa8)},
        {QList<double>{1, 0}, QColor(0x2c, 0x53, 0xa8)},
        {QList<double>{1, 0, 0}, QColor::fromRgbF(1, 0, 0, 1)},
        {QList<double>{0, 0, 1, 0.5}, QColor::fromRgbF(0, 0, 1, 0.5)},
        {QList<double>{2, -1, 0.5}, QColor::fromRgbF(1, 0, 0.5, 1)},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(calendarColor(item.components, palette), item.expected);
    }
}

TEST(CalendarSources, TheFolderIsShownTheWayAUserTypesIt) {
    const QString home = QDir::homePath();
    struct Case {
        QString folder;
        QString shown;
    };
    // The home folder is shortened to a tilde only as a whole path component, and a slash at the
    // end is dropped, so /takvimler/ under home is shown as ~/takvimler. A folder outside home is
    // shown unchanged.
    const Case cases[] = {
        {home + QStringLiteral("/.local/share/Orvel/Calendars"),
         QStringLiteral("~/.local/share/Orvel/Calendars")},
        {home + QStringLiteral("/takvimler/"), QStringLiteral("~/takvimler")},
        {home, QStringLiteral("~")},
        // A folder that merely starts with the same letters is not inside the home folder.
        {home + QStringLiteral("-other/Calendars"), home + QStringLiteral("-other/Calendars")},
        {QStringLiteral("/srv/calendars"), QStringLiteral("/srv/calendars")},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(displayedFolder(item.folder), item.shown) << item.folder.toStdString();
    }
    // A folder passed in is shortened the same way and closes the text after a colon. Without an
    // argument only the last part of the path is checked, so the test does not depend on where the
    // default folder lies.
    EXPECT_TRUE(
        calendarSourcesText(home + QStringLiteral("/cal")).endsWith(QStringLiteral(": ~/cal")));
    EXPECT_TRUE(calendarSourcesText().contains(QStringLiteral("/Orvel/Calendars")));
}
