/*
 * Checks the autostart entry that stands for a login item under the XDG rules: its text, its path,
 * its escaping and the choice of its Exec line. Tests that register or read an entry first create
 * a TemporaryHome, because the service finds its folder through the environment, and then compare
 * the service's answers with the file itself. The escaping tests look at text alone and write
 * nothing. The InstalledLayoutTest cases build a small install tree and ask autostartExecLine
 * whether a program starts through its menu entry's Exec or by its own path. The last two tests
 * cover a ready-made Exec line and the one worked out for the running program.
 */
#include "Platform/LoginItem/XdgAutostartLoginService.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Gives a null string when the file cannot be opened, so a missing entry shows up as a failed text
// comparison in the calling test.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Creates missing parent folders, which QFile::open would not do, and replaces what the file held.
// It returns void because ASSERT_TRUE needs that.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Passes no config folder, so the entry's path comes from the environment. A test that writes
// through this service must therefore have its TemporaryHome alive first, or the entry would land
// in the real home of whoever runs the tests.
XdgAutostartLoginService makeService() {
    return XdgAutostartLoginService(QStringLiteral("com.qelvoran.Orvel"), QStringLiteral("Orvel"),
                                    {QStringLiteral("/opt/Orvel/bin/orvel")});
}

} // namespace

TEST(XdgAutostartLoginService, EnableWritesTheEntryDisableRemovesItStatusReadsIt) {
    testsupport::TemporaryHome home;
    auto service = makeService();
    const QString path =
        home.configHome() + QStringLiteral("/autostart/com.qelvoran.Orvel.desktop");
    // Compares an optional with a plain path, so an empty optional fails here as well, before the
    // rest of the test depends on the path.
    ASSERT_EQ(service.entryPath(), path);
    EXPECT_EQ(service.status(), LoginServiceStatus::notRegistered);

    ASSERT_TRUE(service.registerApplication());
    EXPECT_EQ(service.status(), LoginServiceStatus::enabled);
    EXPECT_EQ(readFile(path), QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=Orvel\n"
                                             "Exec=/opt/Orvel/bin/orvel\n"
                                             "Terminal=false\n"
                                             "NoDisplay=true\n"
                                             "X-GNOME-Autostart-enabled=true\n"));
    // Registering again rewrites the same entry and leaves no temporary files behind.
    ASSERT_TRUE(service.registerApplication());
    EXPECT_EQ(QDir(home.configHome() + QStringLiteral("/autostart")).entryList(QDir::Files),
              QStringList{QStringLiteral("com.qelvoran.Orvel.desktop")});

    ASSERT_TRUE(service.unregisterApplication());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(service.status(), LoginServiceStatus::notRegistered);
    EXPECT_TRUE(service.unregisterApplication()) << "removing an absent entry is not an error";
}

// Having the file is not enough to count as enabled: the entry must also hold a [Desktop Entry]
// group that does not switch it off. The switch is looked for in that group alone, so Hidden=true
// under [Extra] still gives enabled, and "False" with a capital letter counts as false.
TEST(XdgAutostartLoginService, EntriesSwitchedOffOrUnreadableCountAsNotRegistered) {
    struct Case {
        const char* name;
        QByteArray text;
        LoginServiceStatus expected;
    };
    const Case cases[] = {
        {"hidden", "[Desktop Entry]\nType=Application\nExec=orvel\nHidden=true\n",
         LoginServiceStatus::notRegistered},
        {"gnome switch off", "[Desktop Entry]\nExec=orvel\nX-GNOME-Autostart-enabled=False\n",
         LoginServiceStatus::notRegistered},
        {"hidden in another group only", "[Desktop Entry]\nExec=orvel\n[Extra]\nHidden=true\n",
         LoginServiceStatus::enabled},
        {"hidden false", "# comment\n[Desktop Entry]\nExec=orvel\nHidden=false\n",
         LoginServiceStatus::enabled},
        {"no desktop entry group", "garbage without groups\n", LoginServiceStatus::notRegistered},
        {"empty", "", LoginServiceStatus::notRegistered},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new home for each case, since the registration at the end of the previous one left an
        // enabled entry behind.
        testsupport::TemporaryHome home;
        auto service = makeService();
        // The optional may be dereferenced because TemporaryHome provides a config folder. The
        // file is written by hand, past the service, to stand for an entry edited by the user or a
        // desktop tool.
        writeFile(*service.entryPath(), testCase.text);
        EXPECT_EQ(service.status(), testCase.expected);
        // Enabling always leaves a valid, switched-on entry, whatever was there.
        ASSERT_TRUE(service.registerApplication());
        EXPECT_EQ(service.status(), LoginServiceStatus::enabled);
    }
}

// One service object is used throughout while the environment changes around it, so entryPath must
// work out the folder at each call. Storing the path in the constructor would break this test.
TEST(XdgAutostartLoginService, ConfigFolderFollowsTheXdgRules) {
    testsupport::TemporaryHome home;
    auto service = makeService();
    {
        // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and ignored.
        testsupport::EnvironmentGuard relative("XDG_CONFIG_HOME", QByteArray("relative/config"));
        // With the relative value ignored, the path falls back to .config under HOME, just as if
        // XDG_CONFIG_HOME were not set.
        EXPECT_EQ(service.entryPath(),
                  home.path() + QStringLiteral("/.config/autostart/com.qelvoran.Orvel.desktop"));
    }
    {
        // Both variables have to go: with HOME still set, the .config fallback would supply a
        // path.
        testsupport::EnvironmentGuard noConfig("XDG_CONFIG_HOME", std::nullopt);
        testsupport::EnvironmentGuard noHome("HOME", std::nullopt);
        EXPECT_EQ(service.entryPath(), std::nullopt);
        EXPECT_EQ(service.status(), LoginServiceStatus::notFound);
        const auto result = service.registerApplication();
        ASSERT_FALSE(result);
        EXPECT_FALSE(result.error().message.isEmpty());
    }
}

TEST(XdgAutostartLoginService, WriteFailuresAreReportedAndChangeNothing) {
    testsupport::TemporaryHome home;
    // The autostart "folder" is a file, so the entry cannot be written.
    writeFile(home.configHome() + QStringLiteral("/autostart"), "not a folder");
    auto service = makeService();
    const auto result = service.registerApplication();
    ASSERT_FALSE(result);
    // The message has to mention the autostart location, so that the user can tell what stands in
    // the way.
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("autostart")));
    // The path is known here and merely holds no entry, hence notRegistered. The status notFound
    // is for the case where no path can be worked out at all.
    EXPECT_EQ(service.status(), LoginServiceStatus::notRegistered);
    // The file in the way must survive: registering may not delete or replace it to make room for
    // a folder.
    EXPECT_EQ(readFile(home.configHome() + QStringLiteral("/autostart")),
              QStringLiteral("not a folder"));
}

TEST(XdgAutostartLoginService, HasNoLoginItemsSettingsPage) {
    testsupport::TemporaryHome home;
    auto service = makeService();
    const auto result = service.openLoginItemsSettings();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("no settings page")));
}

// Two layers of escaping apply in turn. Quoting wraps the argument and puts a backslash before a
// quote, dollar, backtick or backslash; the string value layer then doubles each backslash. So
// /x/"q" first becomes "/x/\"q\"" and ends as "/x/\\"q\\"" in the file. A line break forces the
// quotes but is written as \n by the second layer alone. A percent sign is doubled without quotes,
// and an empty argument becomes "" so that it does not vanish from the command.
TEST(DesktopEntryExec, QuotesReservedCharactersAndEscapesTheStringValue) {
    struct Case {
        QString argument;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("/usr/bin/orvel"), QStringLiteral("/usr/bin/orvel")},
        {QStringLiteral("/home/a b/orvel"), QStringLiteral("\"/home/a b/orvel\"")},
        {QStringLiteral("/x/\"q\""), QStringLiteral("\"/x/\\\\\"q\\\\\"\"")},
        {QStringLiteral("/x/$HOME`"), QStringLiteral("\"/x/\\\\$HOME\\\\`\"")},
        // A literal backslash in a quoted argument takes four backslashes in the file.
        {QStringLiteral("/x\\y"), QStringLiteral("\"/x\\\\\\\\y\"")},
        {QStringLiteral("/x/100%"), QStringLiteral("/x/100%%")},
        {QStringLiteral("/x/line\nbreak"), QStringLiteral("\"/x/line\\nbreak\"")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("/çalışma/orvel"), QStringLiteral("/çalışma/orvel")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.argument.toStdString());
        EXPECT_EQ(desktopEntryExecArgument(testCase.argument), testCase.expected);
    }
}

// Each argument is escaped by itself and then joined with a space, so /a b/orvel gets quotes while
// --x stays bare. The line break in the name must come out as \n, or "Two" would start a line of
// its own in the entry. The newlines around the searched text make sure that whole lines match.
TEST(DesktopEntryExec, EntryTextPutsEveryArgumentOnTheExecLine) {
    XdgAutostartLoginService service(
        QStringLiteral("com.qelvoran.Orvel"), QStringLiteral("Orvel\nTwo"),
        {QStringLiteral("/a b/orvel"), QStringLiteral("--x")}, QStringLiteral("/tmp/unused"));
    const QString text = service.entryText();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/a b/orvel\" --x\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Orvel\\nTwo\n")));
}

namespace {

// An install prefix and a build folder side by side in a temporary folder.
class InstalledLayoutTest : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are initialised from root.path() in the order of
    // declaration.
    QTemporaryDir root;
    QString prefix = root.path() + QStringLiteral("/usr");
    QString installedProgram = prefix + QStringLiteral("/bin/orvel");
    QString userData = root.path() + QStringLiteral("/home/.local/share");
    QString systemData = prefix + QStringLiteral("/share");

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        writeFile(installedProgram, "#!/bin/sh\n");
        // The space in "build dir" is deliberate input: this program's Exec needs quotes, so the
        // expected line differs from the bare path.
        writeFile(root.path() + QStringLiteral("/build dir/App/orvel"), "#!/bin/sh\n");
    }

    // The keys follow the fixed lines inside the [Desktop Entry] group and bring their own line
    // ends. The fixed part has no Exec, which lets a case install an entry without one.
    void installEntry(const QString& dataDir, const QByteArray& keys) {
        writeFile(dataDir + QStringLiteral("/applications/com.qelvoran.Orvel.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Orvel\n" + keys);
    }

    // Hands over the bin folder and the data folders explicitly, so the result does not depend on
    // the machine's environment. The user's folder comes before the system's, and that order
    // decides which entry is used.
    [[nodiscard]] QString execFor(const QString& program) const {
        return autostartExecLine(QStringLiteral("com.qelvoran.Orvel"), program,
                                 {prefix + QStringLiteral("/bin"), {userData, systemData}});
    }
};

} // namespace

// The installed program starts as its menu entry starts it, so that an update that moves or
// wraps the program keeps the login item working; a build's program starts by its own path.
TEST_F(InstalledLayoutTest, TheInstalledProgramStartsAsItsDesktopEntrySays) {
    installEntry(systemData, "Exec=orvel\n");
    EXPECT_EQ(execFor(installedProgram), QStringLiteral("orvel"));
    // The same menu entry is still installed, so the different answer comes from the program's
    // location alone.
    EXPECT_EQ(execFor(root.path() + QStringLiteral("/build dir/App/orvel")),
              desktopEntryExecArgument(root.path() + QStringLiteral("/build dir/App/orvel")))
        << "a program outside the install's bin folder is not the installed one";
}

// The search stops at the first folder that has the entry, even if that entry is of no use. With
// "Icon=x" for the user and "Exec=orvel" for the system, the result is the program's own path, not
// "orvel". An Exec that is found is taken over unchanged: escaping it again would turn %%u into
// %%%%u.
TEST_F(InstalledLayoutTest, TheFirstDataFolderHoldingTheEntryDecides) {
    struct Case {
        const char* name;
        QByteArray userEntry;   // empty: no entry in the user's data folder
        QByteArray systemEntry; // empty: no entry in the system's data folder
        bool installed;         // expected: the entry's Exec rather than the program's path
        QString exec;
    };
    const Case cases[] = {
        {"no entry anywhere: not installed", {}, {}, false, {}},
        {"the user's entry wins over the system's", "Exec=orvel --user\n", "Exec=orvel\n", true,
         QStringLiteral("orvel --user")},
        {"only the system's entry", {}, "Exec=orvel\n", true, QStringLiteral("orvel")},
        {"an entry without Exec starts the program itself", "Icon=x\n", "Exec=orvel\n", false, {}},
        {"Exec is used escaped as it stands",
         {},
         "Exec=\"/opt/my apps/orvel\" %%u\n",
         true,
         QStringLiteral("\"/opt/my apps/orvel\" %%u")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // All cases share one fixture and so one folder tree. Without this, an entry from an
        // earlier case would decide a later one.
        QDir(userData).removeRecursively();
        QDir(systemData).removeRecursively();
        if (!testCase.userEntry.isEmpty()) {
            installEntry(userData, testCase.userEntry);
        }
        if (!testCase.systemEntry.isEmpty()) {
            installEntry(systemData, testCase.systemEntry);
        }
        EXPECT_EQ(execFor(installedProgram),
                  testCase.installed ? testCase.exec : desktopEntryExecArgument(installedProgram));
    }
}

TEST_F(InstalledLayoutTest, ABinFolderReachedThroughALinkIsTheInstallsOwn) {
    installEntry(systemData, "Exec=orvel\n");
    const QString linked = root.path() + QStringLiteral("/linked-bin");
    ASSERT_TRUE(QFile::link(prefix + QStringLiteral("/bin"), linked));
    // The text of this path does not begin with the install's bin folder, so comparing strings
    // would take the program for a build. The folders must be compared with links resolved.
    EXPECT_EQ(execFor(linked + QStringLiteral("/orvel")), QStringLiteral("orvel"));
}

TEST(XdgAutostartLoginService, AnExecLineIsWrittenAsItStandsAndAnEmptyOneRegistersNothing) {
    testsupport::TemporaryHome home;
    auto service = XdgAutostartLoginService::withExecLine(
        QStringLiteral("com.qelvoran.Orvel"), QStringLiteral("Orvel"), QStringLiteral("orvel"));
    ASSERT_TRUE(service.registerApplication());
    EXPECT_TRUE(readFile(*service.entryPath()).contains(QStringLiteral("\nExec=orvel\n")));
    EXPECT_EQ(service.status(), LoginServiceStatus::enabled);

    // Uses another id, because the entry registered above would otherwise make this service read
    // as enabled. The line is a single space, so blank text has to count as empty too.
    auto empty = XdgAutostartLoginService::withExecLine(
        QStringLiteral("com.qelvoran.Orvel.Empty"), QStringLiteral("Orvel"), QStringLiteral(" "));
    EXPECT_FALSE(empty.registerApplication());
    EXPECT_EQ(empty.status(), LoginServiceStatus::notRegistered);
}

// The test program is a build's program, never the installed one.
TEST(XdgAutostartLoginService, TheRunningBuildStartsByItsOwnPath) {
    // Needs no TemporaryHome, since it asks for the text alone and registers nothing. The expected
    // path goes through the same escaping because a build folder may contain spaces or other
    // reserved characters.
    const QString text = XdgAutostartLoginService::forCurrentApplication().entryText();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") +
                              desktopEntryExecArgument(QCoreApplication::applicationFilePath()) +
                              QStringLiteral("\n")))
        << text.toStdString();
}
