// GNOME's custom shortcuts written through the real gsettings program, into a settings file of
// the test's own (GLib's key-file back end under a temporary configuration folder).

#include "Platform/HotKeys/GnomeCustomShortcuts.h"

#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Each test has its own temporary folder, so it starts with no custom shortcuts. The helpers run
// gsettings with the same environment that the writer under test is given, so both work on one
// settings file.
class GnomeCustomShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(u"gsettings"_s).isEmpty()) {
            GTEST_SKIP() << "no gsettings (scripts/setup installs it)";
        }
        environment.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, folder.path());
        // A list that was never set still prints as "@as []", so an empty string means that
        // gsettings failed, not that there are no shortcuts.
        if (read(QString::fromLatin1(GnomeCustomShortcuts::listSchema), u"custom-keybindings"_s)
                .isEmpty()) {
            GTEST_SKIP() << "no GNOME media-keys schema (scripts/setup installs it)";
        }
    }

    // Returns the value as gsettings prints it, quotes included, so text is compared as 'name' and
    // not as name. A failure gives an empty string.
    QString read(const QString& schema, const QString& key) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(u"gsettings"_s, {u"get"_s, schema, key});
        process.waitForFinished(10'000);
        return process.exitCode() == 0
                   ? QString::fromUtf8(process.readAllStandardOutput()).trimmed()
                   : QString();
    }
    // Takes the value in the form gsettings prints. A failed ASSERT here leaves only this method,
    // so the calling test goes on, marked as failed.
    void write(const QString& schema, const QString& key, const QString& value) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(u"gsettings"_s, {u"set"_s, schema, key, value});
        process.waitForFinished(10'000);
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }
    // All entries share one relocatable schema, so gsettings needs "schema:path" to know which
    // entry is meant.
    QString entry(const QString& id, const QString& key) const {
        return read(QString::fromLatin1(GnomeCustomShortcuts::entrySchema) + u':' +
                        GnomeCustomShortcuts::entryPath(id),
                    key);
    }
    QStringList listed() const {
        return GnomeCustomShortcuts::parsePathList(
            read(QString::fromLatin1(GnomeCustomShortcuts::listSchema), u"custom-keybindings"_s));
    }
    // Turns the asynchronous add into a plain call. The outer optional says whether the completion
    // has run, the inner one whether it brought an error. If the wait runs out, a text is
    // returned, so that silence is not taken for success.
    std::optional<QString> add(GnomeCustomShortcuts& writer, const GnomeCustomShortcut& shortcut) {
        std::optional<std::optional<QString>> answer;
        writer.add(shortcut, [&](std::optional<QString> error) { answer = error; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }, 30'000));
        return answer.value_or(u"no answer"_s);
    }

    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// The name has letters outside ASCII and the command has both kinds of quote, so writing this
// entry also tests the quoting.
const GnomeCustomShortcut panel{u"orvel-togglePanel"_s, u"Orvel: Paneli aç/kapat"_s,
                                u"gdbus call --session --method x togglePanel \"[]\" it's"_s,
                                u"<Shift><Super>v"_s};

} // namespace

// The entry lands beside the user's own, and adding it again changes it in place.
TEST_F(GnomeCustomShortcutsTest, AddsTheEntryBesideTheUsersOwnAndReplacesItLater) {
    const QString users =
        u"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/"_s;
    write(QString::fromLatin1(GnomeCustomShortcuts::listSchema), u"custom-keybindings"_s,
          u"['%1']"_s.arg(users));
    GnomeCustomShortcuts writer(u"gsettings"_s, environment);
    EXPECT_EQ(add(writer, panel), std::nullopt);
    const QString path = GnomeCustomShortcuts::entryPath(panel.id);
    EXPECT_EQ(listed(), (QStringList{users, path}));
    EXPECT_EQ(entry(panel.id, u"name"_s), u"'Orvel: Paneli aç/kapat'"_s);
    EXPECT_EQ(entry(panel.id, u"binding"_s), u"'<Shift><Super>v'"_s);
    // GVariant prints a string that holds a single quote inside double quotes, so here the inner
    // double quotes are the escaped ones.
    EXPECT_EQ(entry(panel.id, u"command"_s),
              u"\"gdbus call --session --method x togglePanel \\\"[]\\\" it's\""_s);

    // The id is unchanged and so is the path made from it: the binding is overwritten and the list
    // must not grow.
    GnomeCustomShortcut changed = panel;
    changed.accelerator = u"<Control><Alt>p"_s;
    EXPECT_EQ(add(writer, changed), std::nullopt);
    EXPECT_EQ(listed(), (QStringList{users, path}));
    EXPECT_EQ(entry(panel.id, u"binding"_s), u"'<Control><Alt>p'"_s);
}

TEST_F(GnomeCustomShortcutsTest, WritesOneAtATimeInOrder) {
    GnomeCustomShortcuts writer(u"gsettings"_s, environment);
    GnomeCustomShortcut join = panel;
    join.id = u"orvel-joinNextMeeting"_s;
    std::vector<QString> answered;
    // Both are asked for before either has finished. The list is a single settings value that is
    // rewritten as a whole, so two overlapping adds could each write it back without the other's
    // path.
    writer.add(panel,
               [&](std::optional<QString> error) { answered.push_back(error.value_or(panel.id)); });
    writer.add(join,
               [&](std::optional<QString> error) { answered.push_back(error.value_or(join.id)); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered.size() == 2; }, 30'000));
    // An error's text would stand in place of an id, so this checks success as well as order.
    EXPECT_EQ(answered, (std::vector<QString>{panel.id, join.id}));
    // Neither lost the other's place in the list.
    EXPECT_EQ(listed(), (QStringList{GnomeCustomShortcuts::entryPath(panel.id),
                                     GnomeCustomShortcuts::entryPath(join.id)}));
}

// Nothing is written where GNOME's settings are not there, and the answer says why.
TEST_F(GnomeCustomShortcutsTest, FailuresAreAnsweredWithTheirReason) {
    // GLib looks for installed schemas under XDG_DATA_DIRS, so with a folder that does not exist
    // gsettings starts but fails.
    QProcessEnvironment noSchemas = environment;
    noSchemas.insert(u"XDG_DATA_DIRS"_s, folder.filePath(u"nothing"_s));
    GnomeCustomShortcuts withoutSchemas(u"gsettings"_s, noSchemas);
    const std::optional<QString> schemaError = add(withoutSchemas, panel);
    ASSERT_TRUE(schemaError.has_value());
    EXPECT_FALSE(schemaError->isEmpty());

    // Here the program cannot start at all, which is a different failure from one that exits with
    // an error.
    GnomeCustomShortcuts withoutProgram(folder.filePath(u"no-gsettings"_s), environment);
    const std::optional<QString> programError = add(withoutProgram, panel);
    ASSERT_TRUE(programError.has_value());
    EXPECT_TRUE(programError->contains(u"no-gsettings"_s)) << qPrintable(*programError);
    EXPECT_TRUE(listed().isEmpty());
}

// "@as []" is GVariant's text for an empty string array, which carries its type because no element
// shows it. Parsing removes the escapes that quoting adds: \' is read back as a plain quote.
TEST(GnomeCustomShortcutsText, ListsAndLiteralsReadAndWriteBack) {
    EXPECT_EQ(GnomeCustomShortcuts::parsePathList(u"@as []"_s), QStringList());
    EXPECT_EQ(GnomeCustomShortcuts::parsePathList(u"['/a/', '/b\\'c/']"_s),
              (QStringList{u"/a/"_s, u"/b'c/"_s}));
    EXPECT_EQ(GnomeCustomShortcuts::quoted(u"it's a \\ test"_s), u"'it\\'s a \\\\ test'"_s);
}

// A writer that goes while its program runs ends the program without waiting for it: the program
// is collected later by the event loop, and the completion is never called.
TEST(GnomeCustomShortcutsLifetime, AWriterDestroyedWhileItsProgramRunsEndsItWithoutAnAnswer) {
    QTemporaryDir folder;
    const QString program = folder.filePath(u"gsettings"_s);
    const QString pidFile = folder.filePath(u"pid"_s);
    {
        // The block closes the file before the writer runs it, since Linux refuses to execute a
        // file that is open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // exec puts sleep in the shell's place under the same process id, so the id in the file is
        // that of the program the writer started.
        script.write(
            QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 60\n").arg(pidFile).toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    auto writer =
        std::make_unique<GnomeCustomShortcuts>(program, QProcessEnvironment::systemEnvironment());
    bool answered = false;
    writer->add(panel, [&](std::optional<QString>) { answered = true; });
    pid_t pid = 0;
    // The file can exist before the id is in it; an empty read gives 0 and the wait goes on. A 0
    // must not reach kill, where it means the test's own process group.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QFile file(pidFile);
        pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
        return pid > 0;
    }));

    writer.reset();
    // Signal 0 only asks whether the process exists. An ended child that is not yet collected
    // still does, so ESRCH shows that it was collected too.
    EXPECT_TRUE(testsupport::waitUntil([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }))
        << "the program outlived its writer";
    EXPECT_FALSE(answered);
}
