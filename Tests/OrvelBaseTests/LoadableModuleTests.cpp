// Finding and opening the application's modules: where they are looked for, from the build tree
// and from an installed tree, and why one cannot be opened.

#include "LoadableModulePaths.h"
#include "OrvelBase/LoadableModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QString fixture = QStringLiteral("orvel-fixture-module");

TEST(LoadableModule, SearchesTheInstalledTreeAndTheBuildTreeOnlyFromInsideIt) {
    const QString build = QStringLiteral("/home/dev/orvel/build");
    struct Case {
        const char* program;
        bool searchesBuildTree;
    };
    const Case cases[] = {
        {"/home/dev/orvel/build/App/orvel", true},
        {"/home/dev/orvel/build/Tests/PlatformTests/PlatformTests", true},
        {"/usr/bin/orvel", false},
        // A sibling folder whose name starts like the build tree's is not inside it.
        {"/home/dev/orvel/build-package/usr/bin/orvel", false},
    };
    for (const Case& test : cases) {
        const QString program = QString::fromLatin1(test.program);
        const QStringList folders = LoadableModule::searchFolders(program, build);
        ASSERT_FALSE(folders.isEmpty()) << test.program;
        // The installed folder, found from the program's own folder, comes first.
        EXPECT_TRUE(QDir::isAbsolutePath(folders.first())) << test.program;
        EXPECT_TRUE(folders.first().endsWith(QStringLiteral("/orvel"))) << test.program;
        EXPECT_EQ(folders.size() == 2, test.searchesBuildTree) << test.program;
    }
    // The installed folder moves with the program.
    EXPECT_EQ(LoadableModule::searchFolders(QStringLiteral("/opt/orvel/bin/orvel"), build).first(),
              QDir::cleanPath(QStringLiteral("/opt/orvel/bin/") +
                              QStringLiteral(ORVEL_TEST_INSTALLED_MODULES_FROM_PROGRAM)));
    // No build tree (it was removed): only the installed folder.
    EXPECT_EQ(
        LoadableModule::searchFolders(QStringLiteral("/home/dev/orvel/build/App/orvel"), QString())
            .size(),
        1);
}

TEST(LoadableModule, ThisTestProgramLooksInTheBuildTree) {
    EXPECT_TRUE(LoadableModule::searchFolders().contains(QStringLiteral(ORVEL_TEST_MODULES)))
        << LoadableModule::searchFolders().join(QStringLiteral(", ")).toStdString();
}

TEST(LoadableModule, OpensTheFirstFolderThatHasTheModuleAndFindsItsEntry) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QStringList folders{empty.path(), QStringLiteral(ORVEL_TEST_FIXTURE_MODULE_FOLDER)};
    EXPECT_EQ(LoadableModule::locate(fixture, folders),
              QStringLiteral(ORVEL_TEST_FIXTURE_MODULE_FOLDER "/") + fixture +
                  QStringLiteral(".so"));
    const std::expected<void*, QString> entry =
        LoadableModule::entry(fixture, "orvelFixtureAnswer", folders);
    ASSERT_TRUE(entry) << entry.error().toStdString();
    EXPECT_EQ(reinterpret_cast<int (*)()>(*entry)(), 42);
}

TEST(LoadableModule, SaysWhyAModuleCannotBeOpened) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file by the module's name that is no library, as a broken installation leaves one.
    QFile broken(folder.filePath(QStringLiteral("orvel-broken.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    const QStringList withFixture{QStringLiteral(ORVEL_TEST_FIXTURE_MODULE_FOLDER)};
    struct Case {
        QString name;
        const char* symbol;
        QStringList folders;
        QString mentions;
    };
    const Case cases[] = {
        {QStringLiteral("orvel-missing"), "entry", {folder.path()}, folder.path()},
        {QStringLiteral("orvel-broken"), "entry", {folder.path()}, QStringLiteral("orvel-broken")},
        {fixture, "orvelNoSuchEntry", withFixture, QStringLiteral("orvelNoSuchEntry")},
    };
    for (const Case& test : cases) {
        const std::expected<void*, QString> entry =
            LoadableModule::entry(test.name, test.symbol, test.folders);
        ASSERT_FALSE(entry) << test.name.toStdString();
        EXPECT_TRUE(entry.error().contains(test.mentions))
            << test.name.toStdString() << ": " << entry.error().toStdString();
    }
}

} // namespace
