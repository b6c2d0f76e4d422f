// The keep-awake tab, its trigger editor, the condition editors and the schedule editor: the
// rules as tables, the widgets through the controls a user touches.

#include "SettingsUITestSupport.h"

#include "TestSupport/FakeSystemTree.h"

#include "OrvelBase/BackgroundThreads.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "Platform/Workspace/ApplicationIdentity.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "SettingsUI/AwakeEditorRules.h"
#include "SettingsUI/AwakeSettingsView.h"
#include "SettingsUI/AwakeTriggerEditor.h"
#include "SettingsUI/EditorListRules.h"
#include "SettingsUI/ScheduleEditor.h"
#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimeEdit>
#include <QToolButton>
#include <QUuid>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include <unistd.h>

using namespace orvel;
using testsupport::labelTexts;

namespace {

using C = AwakeCondition;

// Runs the deletions the editors schedule when they rebuild their lines.
void flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The options and the match mode keep their defaults. The id is free text here, so tests can use
// short ones and repeat them.
AwakeTrigger trigger(const QString& id, const QString& name, QList<AwakeCondition> conditions = {},
                     bool isEnabled = true) {
    AwakeTrigger made;
    made.id = id;
    made.name = name;
    made.isEnabled = isEnabled;
    made.conditions = std::move(conditions);
    return made;
}

// A machine with something in each list the menus draw on. The tests below pick entries by
// position, so the order of these names matters. Installed applications are left empty, and a test
// that needs them adds them.
TriggerSystemSnapshot machineLists() {
    TriggerSystemSnapshot lists;
    lists.currentWifiNetwork = QStringLiteral("Ofis-5G");
    lists.connectedBluetoothNames = {QStringLiteral("AirPods"), QStringLiteral("MX Keys")};
    lists.mountedVolumeNames = {QStringLiteral("Yedek"), QStringLiteral("home")};
    lists.runningApplications = {
        {QStringLiteral("Firefox"), QStringLiteral("firefox")},
        {QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal")}};
    lists.runningProcessNames = {QStringLiteral("bash"), QStringLiteral("ffmpeg")};
    return lists;
}

// The line edit of condition line `index`.
QLineEdit* fieldOfLine(AwakeTriggerEditor& editor, qsizetype index) {
    // The index has to be in range, and the result is null for a line without a text field.
    return editor.conditionLines().at(index)->findChild<QLineEdit*>();
}

QToolButton* childNamed(QWidget* widget, const char* name) {
    // Null when there is no such button, which the tests use to show that a choice is not offered.
    return widget->findChild<QToolButton*>(QString::fromLatin1(name));
}

// --- The list rules ------------------------------------------------------------------------

TEST(AwakeListRules, SaveSwitchAndDeleteMatchById) {
    // The id A stands first and last, which separates an operation on the first match from one on
    // every match.
    const QList<AwakeTrigger> stored{trigger(QStringLiteral("A"), QStringLiteral("bir")),
                                     trigger(QStringLiteral("B"), QStringLiteral("iki")),
                                     trigger(QStringLiteral("A"), QStringLiteral("üç"))};
    // Save replaces the first match in place, or appends.
    const auto saved = savingElement(stored, trigger(QStringLiteral("A"), QStringLiteral("yeni")));
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].name, QStringLiteral("yeni"));
    // The second A keeps its name: saving stops at the first match.
    EXPECT_EQ(saved[2].name, QStringLiteral("üç"));
    const auto appended =
        savingElement(stored, trigger(QStringLiteral("C"), QStringLiteral("dört")));
    ASSERT_EQ(appended.size(), 4);
    EXPECT_EQ(appended[3].id, QStringLiteral("C"));
    // A switch changes only the first match, and nothing when the id is gone.
    const auto switched = switchingElement(stored, QStringLiteral("A"), false);
    // The result is optional, so a caller can tell a missing id from a changed list and write
    // nothing.
    ASSERT_TRUE(switched);
    EXPECT_FALSE((*switched)[0].isEnabled);
    EXPECT_TRUE((*switched)[2].isEnabled);
    EXPECT_FALSE(switchingElement(stored, QStringLiteral("Z"), false));
    // A delete removes every match.
    const auto deleted = deletingElements(stored, QStringLiteral("A"));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].id, QStringLiteral("B"));
    // An unknown id gives back the same list, not an empty one.
    EXPECT_EQ(deletingElements(stored, QStringLiteral("Z")), stored);
}

TEST(AwakeListRules, ValidityUsesSpacesAndTabsOnly) {
    // A name of spaces and tabs alone is blank, and so is one of no-break or ideographic spaces. A
    // newline is not counted as blank, so a name holding just that can be saved. A trigger also
    // needs at least one condition, however good its name.
    const struct {
        QString name;
        bool conditions;
        bool savable;
    } cases[] = {
        {QStringLiteral("Sunum"), true, true},
        {QStringLiteral("Sunum"), false, false},
        {QString(), true, false},
        {QStringLiteral("   \t "), true, false},
        {QStringLiteral("\u00A0\u3000"), true, false},
        {QStringLiteral("\n"), true, true},
        {QStringLiteral("  x  "), true, true},
    };
    for (const auto& c : cases) {
        AwakeTrigger made = trigger(QStringLiteral("A"), c.name);
        if (c.conditions) {
            made.conditions = {C{C::ScreenLocked{}}};
        }
        EXPECT_EQ(isSavable(made), c.savable) << c.name.toStdString();
    }
}

TEST(AwakeListRules, NewTriggerDefaults) {
    const AwakeTrigger made = newAwakeTrigger();
    // A UUID without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(made.id.size(), 36);
    // Ids are compared as text, so the case has to be the same throughout.
    EXPECT_EQ(made.id, made.id.toUpper());
    EXPECT_FALSE(QUuid::fromString(made.id).isNull());
    EXPECT_NE(made.id, newAwakeTrigger().id);
    EXPECT_EQ(made.name, QStringLiteral("Yeni tetikleyici"));
    EXPECT_TRUE(made.isEnabled);
    // Without a condition the new trigger cannot be saved yet; the editor keeps its save button
    // off until one is added.
    EXPECT_TRUE(made.conditions.isEmpty());
    EXPECT_EQ(made.matchMode, TriggerMatchMode::all);
    EXPECT_EQ(made.options, AwakeOptions::defaultValue());
}

TEST(AwakeListRules, WriteBackToAMissingLineIsDropped) {
    AwakeTrigger made =
        trigger(QStringLiteral("A"), QStringLiteral("x"),
                {C{C::ProcessRunning{QStringLiteral("node")}}, C{C::ScreenLocked{}}});
    const AwakeTrigger before = made;
    // Before the first line, just past the last of the two, and far beyond. Each must be refused
    // without touching the trigger.
    for (qsizetype index : {qsizetype(-1), qsizetype(2), qsizetype(99)}) {
        EXPECT_FALSE(replaceCondition(made, index, C{C::ProcessRunning{QStringLiteral("x")}}));
        EXPECT_FALSE(removeCondition(made, index));
    }
    EXPECT_EQ(made, before);
    // Index 1 is the last valid one, which shows that the range check does not refuse too much.
    EXPECT_TRUE(replaceCondition(made, 1, C{C::AudioOutputActive{}}));
    EXPECT_EQ(made.conditions[1], C{C::AudioOutputActive{}});
}

// --- Conversions ---------------------------------------------------------------------------

TEST(AwakeConversions, PercentOfFractionIsClampedBeforeConverting) {
    const double inf = std::numeric_limits<double>::infinity();
    // Rounded to the nearest percent: 0.335 becomes 34 and 0.333 becomes 33. Converting a double
    // that does not fit into an integer is undefined in C++, so huge values, the infinities and
    // NaN have to be dealt with before the conversion. NaN becomes 0.
    const struct {
        double fraction;
        std::int64_t percent;
    } cases[] = {
        {0.5, 50},  {0.333, 33},  {0.335, 34}, {0, 0},     {1, 100},  {-0.2, 0},
        {1.7, 100}, {1e300, 100}, {-1e300, 0}, {inf, 100}, {-inf, 0}, {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentOfFraction(c.fraction), c.percent) << c.fraction;
    }
    EXPECT_DOUBLE_EQ(fractionOfPercent(38), 0.38);
}

TEST(AwakeConversions, PercentStepsByFiveWithinRange) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // A step adds or takes 5 and does not snap to multiples of 5, so 33 goes to 38. Near an end it
    // is cut short: 98 goes to 100. A value outside the range lands on the nearest end, so 150
    // stepped down gives 100 and not 95.
    const struct {
        std::int64_t from;
        int direction;
        std::int64_t to;
    } cases[] = {
        {50, 1, 55}, {33, 1, 38},    {50, -1, 45}, {98, 1, 100},   {100, 1, 100}, {2, -1, 0},
        {0, -1, 0},  {150, -1, 100}, {-20, 1, 0},  {max, -1, 100}, {min, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(steppedPercent(c.from, c.direction), c.to) << c.from << " " << c.direction;
    }
    // The sign stands before the number, as Turkish writes it.
    EXPECT_EQ(percentText(50), QStringLiteral("%50"));
}

TEST(AwakeConversions, WeekdayOrderFollowsTheFirstDay) {
    // Days are numbered from 1 for Sunday to 7 for Saturday. The list starts at the given day and
    // wraps round after 7.
    EXPECT_EQ(orderedWeekdays(2), (QList<int>{2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(orderedWeekdays(1), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(orderedWeekdays(7), (QList<int>{7, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(firstWeekday(QLocale(QStringLiteral("tr_TR"))), 2);
    EXPECT_EQ(firstWeekday(QLocale(QStringLiteral("en_US"))), 1);
    const QLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(weekdaySymbol(1, english), QStringLiteral("S"));
    EXPECT_EQ(weekdaySymbol(2, english), QStringLiteral("M"));
    // The C locale's narrow names are digits; a letter is shown instead.
    EXPECT_EQ(weekdaySymbol(2, QLocale::c()), QStringLiteral("M"));
    // Numbers outside 1 to 7 get a placeholder rather than an empty button.
    EXPECT_EQ(weekdaySymbol(0, english), QStringLiteral("?"));
    EXPECT_EQ(weekdaySymbol(8, english), QStringLiteral("?"));
}

TEST(AwakeConversions, MinutesOfTheDay) {
    // Minutes wrap round the day in both directions: 1500 is 1440 + 60 and gives 01:00, while -30
    // gives 23:30. In the last case the remainder is taken before the multiplication, so the
    // expected value cannot overflow.
    const struct {
        std::int64_t minute;
        QTime time;
    } cases[] = {
        {0, QTime(0, 0)},
        {570, QTime(9, 30)},
        {1439, QTime(23, 59)},
        {1440, QTime(0, 0)},
        {1500, QTime(1, 0)},
        {-30, QTime(23, 30)},
        {std::numeric_limits<std::int64_t>::max(),
         QTime(0, 0).addSecs(std::numeric_limits<std::int64_t>::max() % 1440 * 60)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeOfMinuteOfDay(c.minute), c.time) << c.minute;
    }
    // Every minute of a day must survive the way to a time and back. The assertion stops at the
    // first failure instead of reporting hundreds.
    for (std::int64_t minute = 0; minute < 1440; ++minute) {
        ASSERT_EQ(minuteOfDay(timeOfMinuteOfDay(minute)), minute);
    }
}

TEST(AwakeConversions, ApplicationLabel) {
    // Two entries share one identifier, and the label takes the first of them.
    const QList<ApplicationEntry> running{
        {QStringLiteral("Firefox"), QStringLiteral("firefox")},
        {QStringLiteral("Düzenleyici"), QStringLiteral("org.example.Editor")},
        {QStringLiteral("İkinci"), QStringLiteral("org.example.Editor")}};
    // Identifiers are compared exactly, so "FIREFOX" does not find "firefox" and is shown as it
    // is. Without a match the last non-empty piece is used: "a.b." gives "b", and an identifier of
    // dots alone stays whole.
    const struct {
        QString bundle;
        QString label;
    } cases[] = {
        {QString(), QStringLiteral("Seç")},
        {QStringLiteral("org.example.Editor"), QStringLiteral("Düzenleyici")},
        {QStringLiteral("com.other.Editor"), QStringLiteral("Editor")},
        {QStringLiteral("a.b."), QStringLiteral("b")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("FIREFOX"), QStringLiteral("FIREFOX")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(applicationLabel(c.bundle, running), c.label) << c.bundle.toStdString();
    }
}

// --- The add menu --------------------------------------------------------------------------

TEST(AwakeConditionMenu, EntriesWithEmptyLists) {
    const auto items = conditionMenuItems({}, QStringLiteral("Europe/Istanbul"));
    // The positions are the same whatever the machine offers, because an empty list still has its
    // entry. The editor tests below rely on this when they pick menu actions by number.
    ASSERT_EQ(items.size(), 20);
    for (int divider : {3, 10, 15, 18}) {
        EXPECT_EQ(items[divider].kind, ConditionMenuItem::Kind::divider) << divider;
    }
    // The condition each plain entry adds, with its starting values. The schedule covers days 2 to
    // 6, Monday to Friday, from minute 540 (09:00) to 1080 (18:00), in the time zone that was
    // passed in.
    const struct {
        int position;
        AwakeCondition added;
    } buttons[] = {
        {0, C{C::ExternalDisplayConnected{}}},
        {1, C{C::DisplayMirroring{}}},
        {2, C{C::PowerAdapterConnected{}}},
        {4, C{C::BatteryAtLeast{50}}},
        {5, C{C::BatteryAtMost{20}}},
        {6, C{C::CpuUsageAtLeast{0.5}}},
        {7, C{C::SystemIdleAtMost{300}}},
        {8, C{C::AudioOutputActive{}}},
        {9, C{C::ScreenLocked{}}},
        {16, C{C::WifiNetwork{}}},
        {19, C{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, QStringLiteral("Europe/Istanbul")}}},
    };
    for (const auto& b : buttons) {
        // Submenus and dividers need not carry a condition, so its presence is asserted before it
        // is read.
        ASSERT_TRUE(items[b.position].condition) << b.position;
        EXPECT_EQ(*items[b.position].condition, b.added) << b.position;
    }
    // No volumes and no applications: empty submenus.
    EXPECT_TRUE(items[11].items.isEmpty());
    EXPECT_TRUE(items[12].items.isEmpty());
    EXPECT_TRUE(items[13].items.isEmpty());
    // Processes with none read: only the entry to type a name, no divider.
    ASSERT_EQ(items[14].items.size(), 1);
    EXPECT_EQ(*items[14].items[0].condition, C{C::ProcessRunning{}});
    // Bluetooth without devices: only the entry to type a name, no divider.
    ASSERT_EQ(items[17].items.size(), 1);
    EXPECT_EQ(*items[17].items[0].condition, C{C::BluetoothDeviceConnected{}});
}

TEST(AwakeConditionMenu, EntriesFromTheMachine) {
    // The same menu with filled lists: each name becomes an entry that adds a finished condition,
    // with nothing left to type.
    const auto items = conditionMenuItems(machineLists(), QStringLiteral("UTC"));
    ASSERT_EQ(items[11].items.size(), 2);
    EXPECT_EQ(items[11].items[1].title, QStringLiteral("home"));
    EXPECT_EQ(*items[11].items[1].condition, C{C::VolumeMounted{QStringLiteral("home")}});
    ASSERT_EQ(items[12].items.size(), 2);
    EXPECT_EQ(items[12].items[1].title, QStringLiteral("Terminal"));
    // The title is the name people know, while the condition stores the identifier.
    EXPECT_EQ(*items[12].items[1].condition,
              C{C::AppRunning{QStringLiteral("org.gnome.Terminal")}});
    EXPECT_EQ(*items[13].items[0].condition, C{C::AppFrontmost{QStringLiteral("firefox")}});
    // The programs running here, after the entry to type a name.
    ASSERT_EQ(items[14].items.size(), 4);
    EXPECT_EQ(items[14].items[1].kind, ConditionMenuItem::Kind::divider);
    EXPECT_EQ(items[14].items[3].title, QStringLiteral("ffmpeg"));
    EXPECT_EQ(*items[14].items[3].condition, C{C::ProcessRunning{QStringLiteral("ffmpeg")}});
    // The current network is filled in at once; with none known the same entry adds an empty name.
    EXPECT_EQ(*items[16].condition, C{C::WifiNetwork{QStringLiteral("Ofis-5G")}});
    ASSERT_EQ(items[17].items.size(), 4);
    EXPECT_EQ(items[17].items[1].kind, ConditionMenuItem::Kind::divider);
    EXPECT_EQ(*items[17].items[3].condition,
              C{C::BluetoothDeviceConnected{QStringLiteral("MX Keys")}});
}

// --- System lists --------------------------------------------------------------------------

TEST(TriggerSystemListsTest, ReadingSortsAndDropsAnEmptyNetworkName) {
    TriggerSystemReaders readers;
    // A reader may answer with a network whose name is empty. That has to end up as no network, or
    // the menus would offer a nameless one.
    readers.currentWifiNetwork = [] { return std::optional<QString>(QString()); };
    readers.connectedBluetoothNames = [] {
        return QStringList{QStringLiteral("b"), QStringLiteral("Z"), QStringLiteral("a"),
                           QStringLiteral("a")};
    };
    // Application names are sorted without regard to case, so "Alpha" and "alpha" count as equal
    // and "zed" comes last. The identifiers are numbered in reading order to make the resulting
    // order visible.
    readers.runningApplications = [] {
        return QList<ApplicationEntry>{{QStringLiteral("zed"), QStringLiteral("1")},
                                       {QStringLiteral("Alpha"), QStringLiteral("2")},
                                       {QStringLiteral("alpha"), QStringLiteral("3")},
                                       {QStringLiteral("Beta"), QStringLiteral("4")}};
    };
    readers.runningProcessNames = [] {
        return QStringList{QStringLiteral("node"), QStringLiteral("bash"), QStringLiteral("node")};
    };
    const TriggerSystemSnapshot snapshot = readTriggerSystemSnapshot(readers);
    // Process names are sorted and each is kept once: "node" was read twice.
    EXPECT_EQ(snapshot.runningProcessNames,
              (QStringList{QStringLiteral("bash"), QStringLiteral("node")}));
    EXPECT_FALSE(snapshot.currentWifiNetwork);
    // Device names keep their duplicates and sort by character code, which puts the capital Z
    // before a.
    EXPECT_EQ(snapshot.connectedBluetoothNames,
              (QStringList{QStringLiteral("Z"), QStringLiteral("a"), QStringLiteral("a"),
                           QStringLiteral("b")}));
    QStringList bundles;
    for (const ApplicationEntry& entry : snapshot.runningApplications) {
        bundles.append(entry.bundle);
    }
    // Equal names keep the order they were read in.
    EXPECT_EQ(bundles, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                    QStringLiteral("1")}));
    // No reader was set for these two, so their lists stay empty.
    EXPECT_TRUE(snapshot.displays.isEmpty());
    EXPECT_TRUE(snapshot.mountedVolumeNames.isEmpty());
}

TEST(TriggerSystemListsTest, ProcessesAreTheUsersWithoutKernelThreads) {
    testsupport::FakeSystemTree proc;
    // The rest of the stat line is the same for every process, so the results can differ only
    // through the names and the command lines.
    const QByteArray tail = " S 1 1 1 0 -1 0 0 0 0 0 5 6 0 0 20 0 1 0 100 0 7";
    const auto add = [&](int pid, const QByteArray& name, const QByteArray& commandLine) {
        const QString folder = QString::number(pid);
        // The process name stands in brackets after the id, as in the kernel's own stat files.
        proc.write(folder + QStringLiteral("/stat"),
                   QByteArray::number(pid) + " (" + name + ")" + tail);
        proc.write(folder + QStringLiteral("/cmdline"), commandLine);
    };
    // Kernel threads have no command line.
    add(2, "kthreadd", {});
    add(9, "kworker/0:1-events", {});
    add(15, "ksoftirqd/0", {});
    // The lengths are given because the arguments are separated by NUL bytes; without them the
    // text would end at the first one.
    add(300, "bash", QByteArray("bash\0", 5));
    // The two names differ in case, and the expected result has the one from the command line.
    add(301, "FFmpeg", QByteArray("ffmpeg\0-i\0a.mkv\0", 17));
    // The fake files belong to the user running the test, so this user id finds them and the next
    // one up does not.
    QStringList names = userProcessNames(proc.path(), ::getuid());
    // Sorted here because the order in which the processes are read is not part of the check.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("bash"), QStringLiteral("ffmpeg")}));
    // Another user's processes are not offered.
    EXPECT_TRUE(userProcessNames(proc.path(), ::getuid() + 1).isEmpty());

    // On this machine: a program this test starts is there, no kernel thread is.
    QProcess sleeper;
    // Sleeps long enough to be alive during the reading and is killed straight after it, so a
    // failed expectation leaves nothing running.
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const QStringList running = userProcessNames(QStringLiteral("/proc"), ::getuid());
    sleeper.kill();
    sleeper.waitForFinished();
    EXPECT_TRUE(running.contains(QStringLiteral("sleep")));
    // The names of the real machine are not known beforehand, so only what must be absent is
    // checked for each.
    for (const QString& name : running) {
        EXPECT_FALSE(name.startsWith(QLatin1StringView("kworker")) ||
                     name.startsWith(QLatin1StringView("ksoftirqd")) ||
                     name == QLatin1StringView("kthreadd"))
            << name.toStdString();
    }
}

TEST(TriggerSystemListsTest, AProgramRunByAnInterpreterIsItsOwnApplication) {
    // Python with an entry of its own, as distributions ship it, and a Python program with
    // another: the running program is the program's entry, not the interpreter's.
    testsupport::FakeSystemTree data;
    // The system's interpreter, not a shim in front of it.
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // Without the system's interpreter there is nothing to run, so the test is skipped and not
    // failed.
    if (python.isEmpty()) {
        GTEST_SKIP() << "no /usr/bin/python3";
    }
    const QString script = data.filePath(QStringLiteral("tool.py"));
    // The script only has to stay alive while the processes are read.
    data.write(QStringLiteral("tool.py"), "import time\ntime.sleep(30)\n");
    // This entry fits the running process by its program alone.
    data.write(QStringLiteral("applications/python3.11.desktop"),
               "[Desktop Entry]\nType=Application\nName=Python (v3.11)\nExec=" + python.toUtf8() +
                   "\n");
    // This entry names the same program and the script as well, so it fits the running process
    // more closely and must be the one chosen.
    data.write(QStringLiteral("applications/org.example.Tool.desktop"),
               "[Desktop Entry]\nType=Application\nName=Tool\nIcon=tool\nExec=" + python.toUtf8() +
                   " " + script.toUtf8() + "\n");
    desktopentries::XdgDirectories directories;
    directories.dataHome = data.path();
    // The entries' program is looked up in the folder it was found in.
    directories.path = QFileInfo(python).absolutePath();
    QProcess tool;
    tool.start(python, {script});
    ASSERT_TRUE(tool.waitForStarted());
    // Read while the script still runs; afterwards there would be no process to match.
    const QList<ApplicationEntry> running =
        runningDesktopApplications(directories, QStringLiteral("/proc"), {});
    tool.kill();
    tool.waitForFinished();
    QStringList names;
    for (const ApplicationEntry& entry : running) {
        names.append(entry.name);
    }
    // Exactly one entry is expected: the process must not be listed a second time under the
    // interpreter's name.
    EXPECT_EQ(running,
              (QList<ApplicationEntry>{{QStringLiteral("Tool"), QStringLiteral("org.example.Tool"),
                                        QStringLiteral("tool")}}))
        << names.join(u'|').toStdString();
}

TEST(TriggerSystemListsTest, ReadsOffTheInterfaceThreadAndReportsChanges) {
    // Atomic because the reader counts on a background thread while the test looks at it from this
    // one.
    std::atomic<int> reads = 0;
    TriggerSystemReaders readers;
    readers.mountedVolumeNames = [&reads] {
        ++reads;
        return QStringList{QStringLiteral("Yedek")};
    };
    ReadingTriggerSystemLists lists(readers);
    // Attached before the refresh so that an early report cannot be missed.
    QSignalSpy changed(&lists, &TriggerSystemLists::changed);
    lists.refresh();
    // Waits with the event loop running, since the answer comes back to this thread through it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
    EXPECT_EQ(lists.current().mountedVolumeNames, QStringList{QStringLiteral("Yedek")});
    // The same answer again is no change.
    lists.refresh();
    // Wait for the second reading to happen first; checking at once would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 2; }, 5000));
    // The reader counts before its answer is delivered, so a wrong report would arrive a little
    // later. This gives it time to.
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 1);
}

TEST(TriggerSystemListsTest, AnswerAfterTheListsAreGoneIsDropped) {
    TriggerSystemReaders readers;
    std::atomic<bool> release = false;
    // Holds the reading open until the test releases it, so that the lists are sure to be
    // destroyed in the middle of it.
    readers.mountedVolumeNames = [&release] {
        while (!release) {
            QThread::msleep(1);
        }
        return QStringList{QStringLiteral("x")};
    };
    {
        // The block ends the lists while the reader is still waiting. Their destructor must not
        // wait for it: the release comes only after the block, so the test would hang.
        ReadingTriggerSystemLists lists(readers);
        lists.refresh();
    }
    release = true;
    // The reader refers to a local variable of this test, so it has to finish before the test
    // returns.
    backgroundThreads().waitForDone();
    // Delivers whatever the reader sent back. An answer still addressed to the destroyed lists
    // would do its harm here, so reaching the end is the whole check.
    QCoreApplication::processEvents();
    SUCCEED();
}

// --- The tab -------------------------------------------------------------------------------

class AwakeTabTest : public testsupport::SettingsUITest {
protected:
    // Declared before the view, since members are built in order and the view receives these
    // lists. Keeping the pointer lets a test change them later.
    std::shared_ptr<FixedTriggerSystemLists> lists =
        std::make_shared<FixedTriggerSystemLists>(machineLists());
    AwakeSettingsView view{store, lists};

    QList<AwakeTrigger> stored() const { return store.value(&Settings::awakeTriggers); }
};

TEST_F(AwakeTabTest, EmptyListShowsTheHintAndTheAddButton) {
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_TRUE(labelTexts(view.emptyState()).contains(QStringLiteral("Henüz tetikleyici yok")));
    // The hint stands in place of rows, not beside them.
    EXPECT_TRUE(view.triggerRows().isEmpty());
    EXPECT_EQ(view.addButton()->text(), QStringLiteral("Tetikleyici ekle"));
    view.resize(760, 440);
    render(&view, QStringLiteral("awake-empty"));
}

TEST_F(AwakeTabTest, AddThenCancelDeleteOrDismissWritesNothing) {
    // Each round opens a new draft and leaves it in another way. The screen must be able to start
    // again after every one of them.
    for (int way = 0; way < 3; ++way) {
        view.addButton()->click();
        ASSERT_NE(view.editor(), nullptr);
        ASSERT_TRUE(view.editing());
        // Gives the draft a condition, so it could be saved and there is something to lose.
        view.editor()->add(C{C::ScreenLocked{}});
        switch (way) {
        case 0:
            view.editor()->cancelButton()->click();
            break;
        case 1:
            view.editor()->deleteButton()->click();
            break;
        default:
            QTest::keyClick(view.editor(), Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(view.editing()) << way;
        // The editor counts as closed at once, even though the widget itself may be deleted later.
        EXPECT_EQ(view.editor(), nullptr) << way;
        flush();
    }
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(AwakeTabTest, NewTriggerSavesAtTheEndWithDefaultOptions) {
    // These options differ from the defaults on purpose: a new trigger takes the fixed defaults
    // and not what the tab is set to.
    store.set(&Settings::awakeOptions, AwakeOptions{false, true, true});
    store.set(&Settings::awakeTriggers,
              {trigger(QStringLiteral("A"), QStringLiteral("bir"), {C{C::ScreenLocked{}}})});
    // The two settings made above are writes too and must not be counted.
    writes.clear();
    view.addButton()->click();
    AwakeTriggerEditor* editor = view.editor();
    ASSERT_NE(editor, nullptr);
    // The name is already filled in, so it is the missing condition that keeps the button off.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->add(C{C::PowerAdapterConnected{}});
    editor->saveButton()->click();
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[1].name, QStringLiteral("Yeni tetikleyici"));
    EXPECT_EQ(stored()[1].options, AwakeOptions::defaultValue());
    EXPECT_EQ(stored()[1].conditions, QList<AwakeCondition>{C{C::PowerAdapterConnected{}}});
    // Opening the editor and adding a condition write nothing; the whole trigger is written once,
    // on saving.
    EXPECT_EQ(writes.count(), 1);
    EXPECT_FALSE(view.editing());
}

TEST_F(AwakeTabTest, DuplicateIdsSaveAndSwitchTheFirstDeleteBoth) {
    // Each trigger has a condition so that the editor lets it be saved.
    store.set(&Settings::awakeTriggers,
              {trigger(QStringLiteral("A"), QStringLiteral("bir"), {C{C::ScreenLocked{}}}),
               trigger(QStringLiteral("B"), QStringLiteral("iki"), {C{C::ScreenLocked{}}}),
               trigger(QStringLiteral("A"), QStringLiteral("üç"), {C{C::ScreenLocked{}}})});
    flush();
    // Triggers with the same id still get a row each.
    ASSERT_EQ(view.triggerRows().size(), 3);
    // The row switch of the third row flips the first trigger with its id.
    view.triggerRows()[2]->findChild<QCheckBox*>()->click();
    EXPECT_FALSE(stored()[0].isEnabled);
    EXPECT_TRUE(stored()[2].isEnabled);
    // The switch changed the list, so the rows are fetched again after the old ones are gone.
    flush();

    // "Düzenle" on the second row, a rename, a save: in place.
    view.triggerRows()[1]->findChild<QPushButton*>()->click();
    ASSERT_NE(view.editor(), nullptr);
    // The spaces round the name are kept, as the check after saving shows.
    view.editor()->nameField()->setText(QStringLiteral("  iki  "));
    view.editor()->saveButton()->click();
    EXPECT_EQ(stored()[1].name, QStringLiteral("  iki  "));
    EXPECT_EQ(stored().size(), 3);
    flush();

    // The editor is opened on the last row, but deleting goes by id and so takes the first trigger
    // as well.
    view.triggerRows()[2]->findChild<QPushButton*>()->click();
    view.editor()->deleteButton()->click();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].id, QStringLiteral("B"));
}

TEST_F(AwakeTabTest, SwitchesWriteOnlyChanges) {
    store.set(&Settings::awakeTriggers, {trigger(QStringLiteral("A"), QStringLiteral("bir"))});
    writes.clear();
    // The trigger is already on, and the id in the next call is not stored, so neither call may
    // write.
    view.setTriggerEnabled(QStringLiteral("A"), true);
    view.setTriggerEnabled(QStringLiteral("gone"), false);
    EXPECT_EQ(writes.count(), 0);
    // A pointer to the member names the option, so the toggle and the value it changes cannot be
    // confused.
    QCheckBox* display = view.optionToggle(&AwakeOptions::keepsDisplayAwake);
    QCheckBox* disk = view.optionToggle(&AwakeOptions::keepsDiskAwake);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isChecked());
    disk->click();
    // The options are stored as one value: changing the disk's leaves the other two as they were.
    EXPECT_EQ(store.value(&Settings::awakeOptions), (AwakeOptions{true, false, true}));
    EXPECT_EQ(writes.count(), 1);
    // A change from elsewhere is shown.
    store.set(&Settings::awakeOptions, AwakeOptions{false, false, false});
    // The switches follow the store at once, without a flush, so they are updated and not rebuilt.
    EXPECT_FALSE(display->isChecked());
    EXPECT_FALSE(disk->isChecked());
}

TEST_F(AwakeTabTest, RowsShowNameAndSummary) {
    store.set(&Settings::awakeTriggers,
              {trigger(QStringLiteral("A"), QStringLiteral("Sunum"),
                       {C{C::ExternalDisplayConnected{}}, C{C::PowerAdapterConnected{}}}),
               trigger(QStringLiteral("B"), QStringLiteral("Boş"), {}, false)});
    // The fixture started with an empty list, so the hint has to give way to the rows.
    flush();
    ASSERT_EQ(view.triggerRows().size(), 2);
    EXPECT_EQ(view.emptyState(), nullptr);
    auto* summary = view.triggerRows()[1]->findChild<QLabel*>(QStringLiteral("summary"));
    ASSERT_NE(summary, nullptr);
    // A trigger without conditions never applies, even though all of none might be taken as true,
    // and the row says so.
    EXPECT_EQ(summary->text(), QStringLiteral("koşul yok — hiçbir zaman çalışmaz"));
    // The warning has another colour than an ordinary summary. The two are compared with each
    // other, so the test does not depend on the theme.
    EXPECT_NE(summary->palette().color(QPalette::WindowText),
              view.triggerRows()[0]
                  ->findChild<QLabel*>(QStringLiteral("summary"))
                  ->palette()
                  .color(QPalette::WindowText));
    EXPECT_FALSE(view.triggerRows()[1]->findChild<QCheckBox*>()->isChecked());
    view.resize(760, 440);
    render(&view, QStringLiteral("awake-triggers"));
}

// Applications are named as their desktop entries name them, running or not, in the rows and in
// the editor; the lists read after the tab was built rename them in place.
TEST_F(AwakeTabTest, ApplicationsAreNamedAfterTheirDesktopEntries) {
    // Kept as a copy, so the editor's lists can be switched to it after the first check.
    TriggerSystemSnapshot named = machineLists();
    named.installedApplications = {{QStringLiteral("Trial Notes"), QStringLiteral("trialnotes")},
                                   {QStringLiteral("Yan Uygulama"), QStringLiteral("bystander")}};
    store.set(&Settings::awakeTriggers,
              {trigger(QStringLiteral("A"), QStringLiteral("Notlar"),
                       {C{C::AppRunning{QStringLiteral("trialnotes")}},
                        C{C::AppFrontmost{QStringLiteral("org.gnome.Terminal")}},
                        C{C::AppRunning{QStringLiteral("org.example.Unknown")}}})});
    flush();
    ASSERT_EQ(view.triggerRows().size(), 1);
    // Looks the label up on each call, so the check holds whether the row was updated or replaced.
    const auto summary = [&] {
        return view.triggerRows()[0]->findChild<QLabel*>(QStringLiteral("summary"))->text();
    };
    // "trialnotes" is in no list yet and has no dots, so it is shown as stored. The terminal is
    // named from the running applications, and the unknown one by its last piece.
    EXPECT_EQ(summary(),
              QStringLiteral("trialnotes çalışıyor ve Terminal önde ve Unknown çalışıyor"))
        << "before the installed applications are read";
    // Setting the lists announces the change, and the text is compared straight after it with no
    // events processed in between.
    lists->set(named);
    EXPECT_EQ(summary(),
              QStringLiteral("Trial Notes çalışıyor ve Terminal önde ve Unknown çalışıyor"));

    // Each of these two stands in just one of the lists, so between them they show that both are
    // searched.
    EXPECT_EQ(applicationLabel(QStringLiteral("bystander"), named.runningApplications,
                               named.installedApplications),
              QStringLiteral("Yan Uygulama"));
    EXPECT_EQ(applicationLabel(QStringLiteral("org.gnome.Terminal"), named.runningApplications,
                               named.installedApplications),
              QStringLiteral("Terminal"));
}

// Services with a desktop entry kept out of menus (NoDisplay), such as the desktop portal's three
// backends, which all call themselves "Portal", are no application a user starts: the running
// list leaves them out.
TEST(TriggerSystemListsTest, EntriesKeptOutOfMenusAreNotOffered) {
    testsupport::FakeSystemTree data;
    const QString sleep =
        QStandardPaths::findExecutable(QStringLiteral("sleep"), {QStringLiteral("/usr/bin")});
    ASSERT_FALSE(sleep.isEmpty());
    // Writes one entry. All of them start the same program, and the number of seconds is what ties
    // a running process to its own entry.
    const auto entry = [&](const QString& id, const QByteArray& name, const QByteArray& seconds,
                           const QByteArray& extra) {
        data.write(QStringLiteral("applications/") + id + QStringLiteral(".desktop"),
                   "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + sleep.toUtf8() +
                       " " + seconds + "\n" + extra);
    };
    entry(QStringLiteral("trialnotes"), "Trial Notes", "31", {});
    entry(QStringLiteral("xdg-desktop-portal-gnome"), "Portal", "32", "NoDisplay=true\n");
    entry(QStringLiteral("xdg-desktop-portal-gtk"), "Portal", "33", "NoDisplay=true\n");
    entry(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"), "Portal", "34",
          "NoDisplay=true\n");
    desktopentries::XdgDirectories directories;
    directories.dataHome = data.path();
    directories.path = QFileInfo(sleep).absolutePath();
    // A process object cannot be copied or moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> running;
    // The same numbers as in the entries above, one process for each. They differ by a second so
    // that no two command lines are alike.
    for (const char* seconds : {"31", "32", "33", "34"}) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(sleep, {QString::fromLatin1(seconds)});
        ASSERT_TRUE(running.back()->waitForStarted());
    }
    // Read while all four run, so an entry that is missing was left out by choice.
    const QList<ApplicationEntry> offered =
        runningDesktopApplications(directories, QStringLiteral("/proc"), {});
    // Ended before the expectation, so they are gone whatever it finds.
    for (const auto& process : running) {
        process->kill();
        process->waitForFinished();
    }
    QStringList names;
    for (const ApplicationEntry& application : offered) {
        names.append(application.name);
    }
    // The whole list is compared, so a single portal entry getting through would fail the test.
    EXPECT_EQ(names, QStringList{QStringLiteral("Trial Notes")});
}

// --- The trigger editor --------------------------------------------------------------------

class TriggerEditorTest : public testsupport::SettingsUITest {
protected:
    // Shared with the editor, so a test can change the lists while it is open and watch the lines
    // follow.
    std::shared_ptr<FixedTriggerSystemLists> lists =
        std::make_shared<FixedTriggerSystemLists>(machineLists());
    // Empty until the editor reports a save; the two counters do the same for cancelling and
    // deleting.
    std::optional<AwakeTrigger> saved;
    int cancels = 0;
    int deletes = 0;

    // The callbacks write into this fixture, so the editor must be gone before it. The tests hold
    // it in a local variable, which sees to that.
    std::unique_ptr<AwakeTriggerEditor> open(AwakeTrigger trigger) {
        return std::make_unique<AwakeTriggerEditor>(
            std::move(trigger), lists, [this](AwakeTrigger t) { saved = std::move(t); },
            [this] { ++cancels; }, [this] { ++deletes; });
    }
};

TEST_F(TriggerEditorTest, HintAndSaveFollowTheConditions) {
    auto editor = open(newAwakeTrigger());
    // The default button answers Return only while the sheet is shown.
    editor->show();
    // A new trigger has no conditions, so the hint is there from the start.
    ASSERT_NE(editor->emptyHint(), nullptr);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->add(C{C::ScreenLocked{}});
    // The hint is replaced when the lines are rebuilt, and the old one is deleted only now.
    flush();
    EXPECT_EQ(editor->emptyHint(), nullptr);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    // A condition is present, so the blank name alone must turn the button off.
    editor->nameField()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Return does not save while the button is off.
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    EXPECT_FALSE(saved);
    editor->nameField()->setText(QStringLiteral(" Gece "));
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    ASSERT_TRUE(saved);
    // The name is saved as typed, with its spaces.
    EXPECT_EQ(saved->name, QStringLiteral(" Gece "));
    // Saving does not close the editor; that is left to its owner. So it can be used further, and
    // losing its last condition brings the hint back.
    editor->conditionLines()[0]
        ->findChild<QToolButton*>(QStringLiteral("removeCondition"))
        ->click();
    flush();
    EXPECT_NE(editor->emptyHint(), nullptr);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
}

TEST_F(TriggerEditorTest, MenuAddsAtTheEndEvenTwice) {
    auto editor = open(newAwakeTrigger());
    QMenu* menu = editor->conditionMenu();
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 20);
    // The same entry twice gives two equal conditions: the editor does not filter duplicates. The
    // actions were fetched once, so they must stay valid when the lines are rebuilt.
    actions[4]->trigger();
    actions[4]->trigger();
    QMenu* bluetooth = actions[17]->menu();
    ASSERT_NE(bluetooth, nullptr);
    // The last device in the list, after the entry to type a name, the divider and the first
    // device.
    bluetooth->actions().back()->trigger();
    EXPECT_EQ(editor->trigger().conditions,
              (QList<AwakeCondition>{C{C::BatteryAtLeast{50}}, C{C::BatteryAtLeast{50}},
                                     C{C::BluetoothDeviceConnected{QStringLiteral("MX Keys")}}}));
}

TEST_F(TriggerEditorTest, ALongListOfProcessesIsOneSearchableColumn) {
    TriggerSystemSnapshot many = machineLists();
    many.runningProcessNames.clear();
    // Names run from program-000 to program-169, padded to three digits so that they sort in
    // order.
    for (int i = 0; i < 170; ++i) {
        many.runningProcessNames.append(QStringLiteral("program-%1").arg(i, 3, 10, QChar(u'0')));
    }
    many.runningProcessNames.append(QStringLiteral("ffmpeg"));
    // Set before the editor is opened, so its menu is built from the long list.
    lists->set(many);
    auto editor = open(newAwakeTrigger());
    QMenu* processes = editor->conditionMenu()->actions()[14]->menu();
    ASSERT_NE(processes, nullptr);
    // A menu that may not scroll breaks a long list into several columns; this style hint makes it
    // scroll as one.
    EXPECT_TRUE(processes->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, processes));
    auto* field = processes->findChild<QLineEdit*>(QStringLiteral("menuSearch"));
    ASSERT_NE(field, nullptr);
    const auto shown = [processes] {
        QStringList titles;
        // Counts what a user can pick: entries that are visible, leaving out dividers and the
        // entry that holds the search field.
        for (QAction* action : processes->actions()) {
            if (action->isVisible() && !action->isSeparator() &&
                qobject_cast<QWidgetAction*>(action) == nullptr) {
                titles.append(action->text());
            }
        }
        return titles;
    };
    // 170 numbered programs, ffmpeg and the entry to type a name.
    EXPECT_EQ(shown().size(), 172);
    // Typed in capitals to show that the search ignores case.
    field->setText(QStringLiteral("FFM"));
    // Typing a name by hand stays on offer.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Adı elle yaz…"), QStringLiteral("ffmpeg")}));
    field->clear();
    // Clearing the search brings every entry back, so they were hidden and not removed.
    EXPECT_EQ(shown().size(), 172);
    // A short list needs no field.
    EXPECT_EQ(editor->conditionMenu()->actions()[17]->menu()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(TriggerEditorTest, RemovingTheMiddleShiftsTheLines) {
    auto editor = open(trigger(QStringLiteral("A"), QStringLiteral("x"),
                               {C{C::ProcessRunning{QStringLiteral("ffmpeg")}},
                                C{C::ProcessRunning{QStringLiteral("node")}},
                                C{C::ProcessRunning{QStringLiteral("rsync")}}}));
    QLineEdit* third = fieldOfLine(*editor, 2);
    // The last line moves up from index 2 to index 1.
    editor->removeCondition(1);
    flush();
    ASSERT_EQ(editor->conditionLines().size(), 2);
    EXPECT_EQ(fieldOfLine(*editor, 1)->text(), QStringLiteral("rsync"));
    // The edit must reach index 1. A field still tied to its former index 2 would point past the
    // end, and its text would be lost.
    fieldOfLine(*editor, 1)->setText(QStringLiteral("rsync2"));
    EXPECT_EQ(editor->trigger().conditions[1], C{C::ProcessRunning{QStringLiteral("rsync2")}});
    // The line before the removed one keeps its place and its text.
    EXPECT_EQ(editor->trigger().conditions[0], C{C::ProcessRunning{QStringLiteral("ffmpeg")}});
    Q_UNUSED(third);
}

TEST_F(TriggerEditorTest, ATextReportedAfterItsLineWasRemovedIsDropped) {
    auto editor =
        open(trigger(QStringLiteral("A"), QStringLiteral("x"),
                     {C{C::ScreenLocked{}}, C{C::ProcessRunning{QStringLiteral("node")}}}));
    // Taken before the removal, because afterwards the editor no longer lists this line.
    QLineEdit* stale = fieldOfLine(*editor, 1);
    editor->removeCondition(1);
    // The removed line's field is still alive until the event loop runs; what it reports now
    // must not land anywhere.
    stale->setText(QStringLiteral("late"));
    // Index 1 no longer exists, so the late text is dropped, and the first condition is not
    // overwritten by it.
    EXPECT_EQ(editor->trigger().conditions, QList<AwakeCondition>{C{C::ScreenLocked{}}});
    flush();
}

TEST_F(TriggerEditorTest, PercentEditors) {
    // A fraction between two whole percents, an ordinary one, a value at the upper end and one
    // that is no number.
    auto editor = open(trigger(QStringLiteral("A"), QStringLiteral("x"),
                               {C{C::CpuUsageAtLeast{0.333}}, C{C::CpuUsageAtLeast{0.5}},
                                C{C::BatteryAtMost{100}}, C{C::CpuUsageAtLeast{std::nan("")}}}));
    EXPECT_TRUE(labelTexts(editor->conditionLines()[0]).contains(QStringLiteral("%33")));
    // NaN is shown as zero instead of a meaningless number.
    EXPECT_TRUE(labelTexts(editor->conditionLines()[3]).contains(QStringLiteral("%0")));
    // At 100 there is no step up, so the button is off.
    EXPECT_FALSE(childNamed(editor->conditionLines()[2], "percentUp")->isEnabled());
    // The step starts from the percent shown: 0.333 is shown as 33, goes to 38 and is stored as
    // 0.38, not as 0.383.
    childNamed(editor->conditionLines()[0], "percentUp")->click();
    // Lines may be rebuilt after a change, so leftovers are cleared and each line is looked up
    // again before the next click.
    flush();
    childNamed(editor->conditionLines()[1], "percentUp")->click();
    flush();
    childNamed(editor->conditionLines()[2], "percentDown")->click();
    flush();
    const auto& conditions = editor->trigger().conditions;
    EXPECT_DOUBLE_EQ(std::get<C::CpuUsageAtLeast>(conditions[0].value).fraction, 0.38);
    EXPECT_DOUBLE_EQ(std::get<C::CpuUsageAtLeast>(conditions[1].value).fraction, 0.55);
    // The battery is stored in whole percents, unlike the processor's fraction, but moves by the
    // same step of 5.
    EXPECT_EQ(std::get<C::BatteryAtMost>(conditions[2].value).percent, 95);
    EXPECT_TRUE(labelTexts(editor->conditionLines()[1]).contains(QStringLiteral("%55")));
}

TEST_F(TriggerEditorTest, IdleWifiVolumeBluetoothAndApplicationEditors) {
    // The machine's lists without a network and without devices, made in place. They are set
    // before the editor opens, so its lines start without those choices.
    lists->set([] {
        TriggerSystemSnapshot without = machineLists();
        without.currentWifiNetwork.reset();
        without.connectedBluetoothNames.clear();
        return without;
    }());
    auto editor = open(
        trigger(QStringLiteral("A"), QStringLiteral("x"),
                {C{C::SystemIdleAtMost{600}}, C{C::WifiNetwork{}},
                 C{C::VolumeMounted{QStringLiteral("Eski disk")}}, C{C::BluetoothDeviceConnected{}},
                 C{C::AppRunning{QStringLiteral("com.other.Editor")}}}));
    auto* idle = editor->conditionLines()[0]->findChild<DurationPicker*>();
    ASSERT_NE(idle, nullptr);
    // 600 seconds is not among the choices offered, so the picker shows none and leaves the value
    // alone.
    EXPECT_FALSE(idle->shownSeconds());
    // The third choice is 900 seconds, as the next check shows.
    idle->choose(2);
    EXPECT_EQ(editor->trigger().conditions[0], C{C::SystemIdleAtMost{900}});
    // Without a network name there is no "Şu anki"; without devices no "Bağlı".
    EXPECT_EQ(editor->conditionLines()[1]->findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(childNamed(editor->conditionLines()[3], "choices"), nullptr);
    // A volume no longer mounted stays the menu's title; the items are the mounted ones.
    auto* volume = childNamed(editor->conditionLines()[2], "choices");
    EXPECT_EQ(volume->text(), QStringLiteral("Eski disk"));
    ASSERT_EQ(volume->menu()->actions().size(), 2);
    // Only picking an entry replaces the old name; until then the condition keeps the volume that
    // is gone.
    volume->menu()->actions()[0]->trigger();
    flush();
    EXPECT_EQ(editor->trigger().conditions[2], C{C::VolumeMounted{QStringLiteral("Yedek")}});
    auto* app = childNamed(editor->conditionLines()[4], "choices");
    // The application is not in any list, so its button shows the last piece of the identifier.
    EXPECT_EQ(app->text(), QStringLiteral("Editor"));
    // The second running application is the terminal, and it is the identifier that gets stored.
    app->menu()->actions()[1]->trigger();
    EXPECT_EQ(editor->trigger().conditions[4],
              C{C::AppRunning{QStringLiteral("org.gnome.Terminal")}});
    flush();

    // Once the lists know a network and devices, the rows offer them.
    lists->set(machineLists());
    // New lists can replace the lines, so everything below is looked up again and no earlier
    // pointer is used.
    flush();
    auto* current = editor->conditionLines()[1]->findChild<QPushButton*>();
    ASSERT_NE(current, nullptr);
    // One click fills in the network currently connected.
    current->click();
    EXPECT_EQ(editor->trigger().conditions[1], C{C::WifiNetwork{QStringLiteral("Ofis-5G")}});
    auto* connected = childNamed(editor->conditionLines()[3], "choices");
    ASSERT_NE(connected, nullptr);
    // With devices known, the first entry of the choices is the first device.
    connected->menu()->actions()[0]->trigger();
    EXPECT_EQ(editor->trigger().conditions[3],
              C{C::BluetoothDeviceConnected{QStringLiteral("AirPods")}});
}

TEST_F(TriggerEditorTest, MatchModeOptionsAndCancelKeepTheRest) {
    // Made disabled on purpose: the editor does not offer this switch and must carry the value
    // through.
    AwakeTrigger original =
        trigger(QStringLiteral("A"), QStringLiteral("x"), {C{C::ScreenLocked{}}}, false);
    auto editor = open(original);
    // The second entry stands for any condition being enough.
    editor->matchModePicker()->setCurrentIndex(1);
    editor->optionToggle(&AwakeOptions::worksWithLidClosed)->click();
    // Cancelling only tells the owner. The edits stay in the editor, which is why saving
    // afterwards still reports them.
    editor->cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(saved);
    editor->saveButton()->click();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->matchMode, TriggerMatchMode::any);
    EXPECT_TRUE(saved->options.worksWithLidClosed);
    EXPECT_EQ(saved->id, original.id);
    EXPECT_FALSE(saved->isEnabled);
}

TEST_F(TriggerEditorTest, ScheduleEditsKeepTheTimeZone) {
    // Minute 1320 is 22:00 and 360 is 06:00, so the end lies before the start.
    auto editor =
        open(trigger(QStringLiteral("A"), QStringLiteral("x"),
                     {C{C::Schedule{{2, 3}, 1320, 360, QStringLiteral("America/New_York")}}}));
    auto* schedule = editor->conditionLines()[0]->findChild<ScheduleEditor*>();
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->startPicker()->time(), QTime(22, 0));
    // 09:30 is 9 * 60 + 30 = 570.
    schedule->startPicker()->setTime(QTime(9, 30));
    const auto& stored = std::get<C::Schedule>(editor->trigger().conditions[0].value);
    EXPECT_EQ(stored.startMinuteOfDay, 570);
    // The end stays at 360 although it is earlier than the new start; the editor does not adjust
    // it.
    EXPECT_EQ(stored.endMinuteOfDay, 360);
    EXPECT_EQ(stored.timeZoneIdentifier, QStringLiteral("America/New_York"));
    // Found by its number, because the order of the buttons depends on the locale.
    for (const auto& [day, button] : schedule->weekdayButtons()) {
        if (day == 2) {
            button->click();
        }
    }
    const auto& after = std::get<C::Schedule>(editor->trigger().conditions[0].value);
    // Day 2 was on, so the click removes it. The start set before is still 570, which shows that
    // one edit does not undo another.
    EXPECT_EQ(after.weekdays, (std::set<std::int64_t>{3}));
    EXPECT_EQ(after.startMinuteOfDay, 570);
    EXPECT_EQ(after.timeZoneIdentifier, QStringLiteral("America/New_York"));
}

TEST(ScheduleEditorTest, ReportsEveryEditAsAWholeTriple) {
    // One record for each report: the days, the start and the end.
    std::vector<std::tuple<std::set<std::int64_t>, std::int64_t, std::int64_t>> reports;
    ScheduleEditor editor({1, 2, 3, 4, 5, 6, 7}, 1500, 600,
                          [&reports](auto weekdays, auto start, auto end) {
                              reports.emplace_back(weekdays, start, end);
                          });
    // A stored value beyond the day shows its rolled-over time.
    EXPECT_EQ(editor.startPicker()->time(), QTime(1, 0));
    ASSERT_EQ(editor.weekdayButtons().size(), 7);
    // The buttons begin with the first day of the default locale.
    EXPECT_EQ(editor.weekdayButtons()[0].first, firstWeekday(QLocale()));
    // Switching off every day reports an empty set at the end; the editor keeps showing what it
    // was given until told otherwise.
    for (const auto& [day, button] : editor.weekdayButtons()) {
        // Each click is worked out from the seven days last given to the editor, so each report
        // lacks one day and has six. It is the owner's job to hand the new state back.
        button->click();
        EXPECT_EQ(std::get<0>(reports.back()).size(), 6u);
    }
    editor.show({}, 1500, 600);
    // Still the seven reports from the clicks: showing new values is not an edit and reports
    // nothing.
    EXPECT_TRUE(reports.size() == 7);
    // Editing the end sends the start along as it was given, 1500, and not as the 60 it is shown
    // as. A stored value is thus not rewritten by an edit elsewhere.
    editor.endPicker()->setTime(QTime(6, 0));
    EXPECT_EQ(reports.back(),
              std::make_tuple(std::set<std::int64_t>{}, std::int64_t{1500}, std::int64_t{360}));
}

TEST_F(TriggerEditorTest, Renders) {
    // One condition of nearly every kind, so the picture shows the different line editors
    // together.
    auto editor = open(trigger(
        QStringLiteral("A"), QStringLiteral("Sunum modu"),
        {C{C::ExternalDisplayConnected{}}, C{C::BatteryAtLeast{40}}, C{C::CpuUsageAtLeast{0.5}},
         C{C::SystemIdleAtMost{300}}, C{C::WifiNetwork{QStringLiteral("Ofis-5G")}},
         C{C::VolumeMounted{QStringLiteral("Yedek")}},
         C{C::BluetoothDeviceConnected{QStringLiteral("AirPods")}},
         C{C::AppRunning{QStringLiteral("firefox")}},
         C{C::AppFrontmost{QStringLiteral("org.gnome.Terminal")}},
         C{C::ProcessRunning{QStringLiteral("ffmpeg")}},
         C{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, QStringLiteral("Europe/Istanbul")}}}));
    render(editor.get(), QStringLiteral("awake-trigger-editor"));
    // The same editor with no conditions, which shows the hint and the disabled save button.
    auto fresh = open(newAwakeTrigger());
    render(fresh.get(), QStringLiteral("awake-trigger-editor-new"));
    ScheduleEditor schedule({2, 3, 4, 5, 6}, 540, 1080, [](auto, auto, auto) {});
    render(&schedule, QStringLiteral("awake-schedule-editor"));
}

} // namespace

namespace {

TEST(ScheduleEditorTest, TimesFollowTheLocaleWithoutSeconds) {
    struct Case {
        QLocale locale;
        QTime time;
        const char* shown;
    };
    // Evening, early morning and the C locale. With a 12-hour clock 22:35 has to read 10:35.
    const Case cases[] = {
        {QLocale(QLocale::Turkish, QLocale::Turkey), QTime(22, 35), "22:35"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QTime(22, 35), "10:35"},
        {QLocale(QLocale::German, QLocale::Germany), QTime(7, 5), "07:05"},
        {QLocale::c(), QTime(9, 0), "09:00"},
    };
    for (const Case& item : cases) {
        const QString format = Locale::hourMinuteFormat(item.locale);
        EXPECT_FALSE(format.contains(u's')) << format.toStdString();
        // Only the beginning is compared, because a 12-hour format goes on with the half of the
        // day.
        EXPECT_TRUE(
            item.locale.toString(item.time, format).startsWith(QString::fromUtf8(item.shown)))
            << item.locale.name().toStdString() << " " << format.toStdString();
    }
    // Without this marker 10:35 could be the morning or the evening.
    EXPECT_TRUE(Locale::hourMinuteFormat(QLocale(QLocale::English, QLocale::UnitedStates))
                    .contains(QStringLiteral("AP")));
}

TEST(ScheduleEditorTest, ATypedTimeIsReportedWholeWhileTheEditorIsShownAgain) {
    std::vector<std::tuple<std::set<std::int64_t>, std::int64_t, std::int64_t>> reports;
    // A default-made locale is a copy of the current default, kept so that it can be put back.
    const QLocale previous;
    // Set before the editor is made, since the time fields take their format from the default
    // locale at that moment. It can be restored right after, before anything is typed.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The callback needs the editor, which does not exist yet when the callback is made, so it
    // goes through this pointer. It is set before the first edit.
    ScheduleEditor* shown = nullptr;
    // As the trigger editor does: every report is stored and shown again at once.
    ScheduleEditor editor(
        {2, 3, 4, 5, 6}, 540, 1080,
        [&](std::set<std::int64_t> weekdays, std::int64_t start, std::int64_t end) {
            reports.emplace_back(weekdays, start, end);
            // Showing must not report again, or this would call itself without end. It also must
            // not disturb the field being edited.
            shown->show(std::move(weekdays), start, end);
        });
    shown = &editor;
    QLocale::setDefault(previous);
    // The class has a show of its own that takes a schedule and hides the widget's, so the
    // widget's is named in full.
    editor.QWidget::show();
    QTimeEdit* end = editor.endPicker();
    end->setFocus();
    // Typing starts at the hour, the first part of the field.
    end->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(end, QStringLiteral("22:35"));
    // A report for each key would store half-typed times such as 02:00 on the way to 22:35.
    EXPECT_TRUE(reports.empty()) << "nothing is reported while typing";
    QTest::keyClick(end, Qt::Key_Return);
    ASSERT_FALSE(reports.empty());
    // The last report has both parts of the time, 1355 minutes, and not just the hour.
    EXPECT_EQ(std::get<2>(reports.back()), 22 * 60 + 35);
    EXPECT_EQ(end->time(), QTime(22, 35));
}

TEST(ScheduleEditorTest, ATimeTypedAfterAClickReplacesThePartClickedAndLettersPickTheHalfOfDay) {
    struct Case {
        const char* name;
        QLocale locale;
        std::int64_t end; // shown before typing
        QString typed;
        std::int64_t reported;
    };
    // Minute 540 is 09:00 and 1080 is 18:00. A letter changes only the half of the day: p turns
    // 09:00 into 21:00, and a turns 18:00 into 06:00.
    const Case cases[] = {
        {"24-hour: digits over the hour", QLocale(QLocale::Turkish, QLocale::Turkey), 1080,
         QStringLiteral("22:35"), 22 * 60 + 35},
        {"12-hour: digits over the hour", QLocale(QLocale::English, QLocale::UnitedStates), 540,
         QStringLiteral("11:45"), 11 * 60 + 45},
        {"12-hour: p for the afternoon", QLocale(QLocale::English, QLocale::UnitedStates), 540,
         QStringLiteral("p"), 21 * 60},
        {"12-hour: a for the morning", QLocale(QLocale::English, QLocale::UnitedStates), 1080,
         QStringLiteral("a"), 6 * 60},
    };
    const QLocale previous;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The locale has to be in place before the editor is made, as it decides between the
        // 12-hour and the 24-hour field.
        QLocale::setDefault(item.locale);
        std::vector<std::int64_t> ends;
        ScheduleEditor editor({2}, 0, item.end,
                              [&ends](auto, auto, std::int64_t end) { ends.push_back(end); });
        editor.QWidget::show();
        QTimeEdit* end = editor.endPicker();
        // The click goes to a position inside the field, which needs a window that is on screen
        // and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        // A click at the start of the field, as a user clicks into it: no part selected yet.
        QLineEdit* field = end->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // Four pixels from the left edge lies over the hour.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        // Lets the field finish its own reaction to the click before the first key arrives.
        QCoreApplication::processEvents();
        QTest::keyClicks(end, item.typed);
        QTest::keyClick(end, Qt::Key_Return);
        ASSERT_FALSE(ends.empty());
        // The last report counts here, since the test does not fix how many there are.
        EXPECT_EQ(ends.back(), item.reported);
        QLocale::setDefault(previous);
    }
}

// Over the whole field selected (a click, then Ctrl+A) a whole time is typed and read on Return;
// what reads as no time leaves the time as it was.
TEST(ScheduleEditorTest, AWholeTimeTypedOverTheSelectedFieldReplacesTheTime) {
    struct Case {
        const char* name;
        QLocale locale;
        std::int64_t end; // shown before typing
        QString typed;
        std::int64_t shown; // after Return
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Small letters, a missing colon and a dot are all understood: "645p" takes the last two
    // digits as minutes and gives 18:45, or 1125. Noon is 720. An hour of 25 is refused as a whole
    // and not cut to something near it, so the old 1080 stays.
    const Case cases[] = {
        {"12-hour: the morning", english, 540, QStringLiteral("6:45 AM"), 6 * 60 + 45},
        {"12-hour: the afternoon in small letters", english, 540, QStringLiteral("6:45 pm"),
         18 * 60 + 45},
        {"12-hour: noon", english, 540, QStringLiteral("12:00 PM"), 12 * 60},
        {"12-hour: digits run together", english, 540, QStringLiteral("645p"), 18 * 60 + 45},
        {"24-hour", turkish, 1080, QStringLiteral("6:45"), 6 * 60 + 45},
        {"24-hour: a dot between", turkish, 1080, QStringLiteral("22.05"), 22 * 60 + 5},
        {"no such hour", turkish, 1080, QStringLiteral("25:10"), 1080},
        {"no time at all", english, 540, QStringLiteral("soon"), 540},
    };
    const QLocale previous;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Each case makes a new editor under its own locale, so nothing typed in one case reaches
        // the next.
        QLocale::setDefault(item.locale);
        std::vector<std::int64_t> ends;
        ScheduleEditor editor({2}, 0, item.end,
                              [&ends](auto, auto, std::int64_t end) { ends.push_back(end); });
        editor.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QTimeEdit* end = editor.endPicker();
        QLineEdit* field = end->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        // The click selects the part clicked, once the field has placed its cursor.
        ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasSelectedText(); }));
        QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
        // Makes sure the whole field is selected and not just the part clicked, since typing over
        // a part is another case.
        ASSERT_EQ(field->selectedText(), field->text());
        QTest::keyClicks(end, item.typed);
        EXPECT_TRUE(ends.empty()) << "nothing is reported while typing";
        QTest::keyClick(end, Qt::Key_Return);
        // Read from the field itself, so the refused inputs are checked by the same line as the
        // accepted ones.
        EXPECT_EQ(minuteOfDay(end->time()), item.shown);
        // A changed time is reported exactly once. An unchanged one is not reported at all, and
        // the refused text is replaced by the time in its usual form.
        if (item.shown != item.end) {
            EXPECT_EQ(ends, std::vector<std::int64_t>{item.shown});
        } else {
            EXPECT_TRUE(ends.empty());
            EXPECT_EQ(field->text(), end->locale().toString(end->time(), end->displayFormat()));
        }
        QLocale::setDefault(previous);
    }
}

// A keyboard types ":" and capitals with Shift held: the desktop sends Shift's own press
// (no text) before the character. That press is part of the typing, not a key that ends it, so
// a time typed as it is shown replaces the time in either locale. (keyClicks alone sends no
// such press, which is how the fault hid from the tests above.)
TEST(ScheduleEditorTest, AWholeTimeTypedWithShiftHeldForItsCharactersReplacesTheTime) {
    const struct {
        const char* name;
        QLocale locale;
        std::int64_t end; // shown before typing
        QString typed;
        std::int64_t shown; // after Return
    } cases[] = {
        {"24-hour with a colon", QLocale(QLocale::Turkish, QLocale::Turkey), 1080,
         QStringLiteral("08:30"), 8 * 60 + 30},
        {"12-hour with a colon and capitals", QLocale(QLocale::English, QLocale::UnitedStates), 540,
         QStringLiteral("7:06 PM"), 19 * 60 + 6},
        {"12-hour in the morning", QLocale(QLocale::English, QLocale::UnitedStates), 1080,
         QStringLiteral("7:06 AM"), 7 * 60 + 6},
    };
    // The characters a US or Turkish keyboard types with Shift held.
    const QString shifted = QStringLiteral(":ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Kept so that each round can put the default locale back.
    const QLocale previous;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        QLocale::setDefault(item.locale);
        std::vector<std::int64_t> ends;
        ScheduleEditor editor({2}, 0, item.end,
                              [&ends](auto, auto, std::int64_t end) { ends.push_back(end); });
        editor.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QTimeEdit* end = editor.endPicker();
        QLineEdit* field = end->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // The focus is set directly here; the mouse plays no part in what is tested.
        end->setFocus();
        // With a modifier, QTest sends the modifier's own press first, as a keyboard does.
        QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
        // If the field were not wholly selected, the typing below would go into one part of it.
        ASSERT_EQ(field->selectedText(), field->text());
        // Sent one at a time, because each character needs its own modifier: in "7:06 PM" the
        // colon, the P and the M have Shift, the digits and the space do not.
        for (const QChar character : item.typed) {
            QTest::keyClick(end, character.toLatin1(),
                            shifted.contains(character) ? Qt::ShiftModifier : Qt::NoModifier);
        }
        // Checked before Return, while the field still holds the raw typing. If a Shift press
        // ended the typing, part of the text would already be gone.
        EXPECT_EQ(field->text(), item.typed) << "the typing shows as typed";
        QTest::keyClick(end, Qt::Key_Return);
        EXPECT_EQ(minuteOfDay(end->time()), item.shown);
        // One report in all: none of the Shift presses may have sent an unfinished time.
        EXPECT_EQ(ends, std::vector<std::int64_t>{item.shown});
        QLocale::setDefault(previous);
    }
}

TEST(ScheduleEditorTest, TheDayButtonsShowWhetherTheyAreOn) {
    // Only day 2, Monday, is on, so its neighbour serves as the comparison.
    ScheduleEditor editor({2}, 540, 1080, [](auto, auto, auto) {});
    editor.QWidget::show();
    QToolButton* monday = nullptr;
    QToolButton* tuesday = nullptr;
    // Found by number, because a locale may start the week on another day.
    for (const auto& [day, button] : editor.weekdayButtons()) {
        if (day == 2) {
            monday = button;
        } else if (day == 3) {
            tuesday = button;
        }
    }
    ASSERT_NE(monday, nullptr);
    ASSERT_NE(tuesday, nullptr);
    // The state must be right first; otherwise the colours below would be compared the wrong way
    // round.
    ASSERT_TRUE(monday->isChecked());
    ASSERT_FALSE(tuesday->isChecked());
    // The fill beside the letter, away from the rounded corners.
    const QColor on = monday->grab().toImage().pixelColor(3, 10);
    const QColor off = tuesday->grab().toImage().pixelColor(3, 10);
    // The fill is compared with the palette's own highlight colour, so the check holds under any
    // theme.
    EXPECT_EQ(on, monday->palette().color(QPalette::Highlight));
    // Being checked is not enough: the two states must also look different on screen.
    EXPECT_NE(on, off);
}

} // namespace
