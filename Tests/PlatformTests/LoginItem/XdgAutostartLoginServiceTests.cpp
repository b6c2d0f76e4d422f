#include "Platform/LoginItem/XdgAutostartLoginService.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
        testsupport::TemporaryHome home;
        auto service = makeService();
        writeFile(*service.entryPath(), testCase.text);
        EXPECT_EQ(service.status(), testCase.expected);
        // Enabling always leaves a valid, switched-on entry, whatever was there.
        ASSERT_TRUE(service.registerApplication());
        EXPECT_EQ(service.status(), LoginServiceStatus::enabled);
    }
}

TEST(XdgAutostartLoginService, ConfigFolderFollowsTheXdgRules) {
    testsupport::TemporaryHome home;
    auto service = makeService();
    {
        // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and ignored.
        testsupport::EnvironmentGuard relative("XDG_CONFIG_HOME", QByteArray("relative/config"));
        EXPECT_EQ(service.entryPath(),
                  home.path() + QStringLiteral("/.config/autostart/com.qelvoran.Orvel.desktop"));
    }
    {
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
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("autostart")));
    EXPECT_EQ(service.status(), LoginServiceStatus::notRegistered);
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

TEST(DesktopEntryExec, EntryTextPutsEveryArgumentOnTheExecLine) {
    XdgAutostartLoginService service(
        QStringLiteral("com.qelvoran.Orvel"), QStringLiteral("Orvel\nTwo"),
        {QStringLiteral("/a b/orvel"), QStringLiteral("--x")}, QStringLiteral("/tmp/unused"));
    const QString text = service.entryText();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/a b/orvel\" --x\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Orvel\\nTwo\n")));
}
