/*
 * Checks how files belonging to a chosen item are found. For an application's desktop entry, its
 * identifier and program name are matched against the configuration, data, cache, state and
 * container folders, each with its own rule. For other items, neighbours sharing the base name are
 * offered as sidecars. Most tests build a home in a temporary folder and point the real
 * environment at it, so the matching rules and the reading of the disk are tested together. Files
 * have to be written before the search, which looks at the disk as it is at that moment.
 */
#include "DirarIvezuzIri/RelatedFiles.h"
#include "DirarIvezuzIri/SystemRelatedFileEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orvel;

namespace {

// Makes the parent folders as needed. With no contents it leaves an empty file, which is enough
// wherever the name alone decides.
void write(const QString& path, const QByteArray& contents = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// A home folder with XDG folders, an application's desktop entry and what it left behind.
class RelatedFilesFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Declared after root and before environment and entry, because members are initialised in
    // that order and each of these uses the one before it.
    QString home = root.path() + QStringLiteral("/home");
    // The lambda is called on the spot: the XDG folders are set to places inside the temporary
    // home, so the settings of the account running the tests play no part.
    SystemRelatedFileEnvironment environment{[this] {
        desktopentries::XdgDirectories directories;
        directories.configHome = home + QStringLiteral("/.config");
        directories.dataHome = home + QStringLiteral("/.local/share");
        return SystemRelatedFileEnvironment::foldersOf(directories, home);
    }()};
    // The file name without ".desktop" is the application's identifier, here org.sample.Notes.
    QString entry = home + QStringLiteral("/.local/share/applications/org.sample.Notes.desktop");

    void SetUp() override {
        // Exec supplies the second thing to match: the program's name without its folder and
        // arguments, here "notes".
        write(entry, "[Desktop Entry]\nType=Application\nName=Notes\nExec=/usr/bin/notes %U\n");
    }

    QString at(const char* relative) const { return home + QLatin1Char('/') + relative; }

    // name relative to home → (kind, selected)
    QMap<QString, std::pair<QString, bool>> found(const QString& item) const {
        // Being a map, this hides a path that was reported twice. The test for duplicates
        // therefore reads the list itself.
        QMap<QString, std::pair<QString, bool>> result;
        for (const RelatedFile& file : relatedFiles(QUrl::fromLocalFile(item), environment)) {
            // Cutting home.size() + 1 characters removes the home folder and the slash after it,
            // which leaves the form used in the tables.
            result.insert(file.url.toLocalFile().mid(home.size() + 1),
                          {rawValue(file.kind), file.selectedByDefault});
        }
        return result;
    }
};

} // namespace

TEST_F(RelatedFilesFixture,
       AnApplicationsLeftoversAreFoundByRuleAndOnlyExactIdentifiersStartSelected) {
    // A match on the identifier starts selected, while a match on the program's name alone is
    // listed unselected, since another program may share so short a name. How loosely the
    // identifier may match depends on the folder: caches accept parts before and after it at a
    // dot, as in TEAM1.org.sample.Notes, but .var/app takes the exact name alone. Case counts, and
    // autostart needs the .desktop ending.
    const struct {
        const char* path;
        const char* kind; // nullptr: not found
        bool selected;
    } cases[] = {
        {".config/org.sample.Notes", "preferences", true},
        {".config/org.sample.Notes.conf", "preferences", true},
        {".config/notes", "preferences", false}, // only the program's name
        {".config/org.sample.NotesX", nullptr, false},
        {".config/xorg.sample.Notes", nullptr, false},
        {".config/ORG.SAMPLE.NOTES", nullptr, false},
        {".config/autostart/org.sample.Notes.desktop", "launchAgent", true},
        {".config/autostart/notes.desktop", "launchAgent", false},
        {".config/autostart/org.sample.Notes.txt", nullptr, false},
        {".config/systemd/user/org.sample.Notes.service", "launchAgent", true},
        {".local/share/org.sample.Notes", "applicationSupport", true},
        {".local/share/notes", "applicationSupport", false},
        {".cache/org.sample.Notes", "caches", true},
        {".cache/TEAM1.org.sample.Notes", "caches", true},
        {".cache/org.sample.Notes.agent", "caches", true},
        {".cache/org.sample.Notesy.agent", nullptr, false},
        {".local/state/org.sample.Notes", "savedState", true},
        {".var/app/org.sample.Notes", "container", true},
        {".var/app/org.sample.Notes.extension", nullptr, false},
        {".var/app/notes", nullptr, false},
    };
    // Everything is created before the one search, so the names that must not match lie beside
    // those that must.
    for (const auto& testCase : cases) {
        write(at(testCase.path));
    }
    const auto result = found(entry);
    for (const auto& testCase : cases) {
        const QString path = QString::fromUtf8(testCase.path);
        if (!testCase.kind) {
            EXPECT_FALSE(result.contains(path)) << testCase.path;
            continue;
        }
        // Stops here if the path is missing, because value() would hand back an empty pair and add
        // two misleading failures.
        ASSERT_TRUE(result.contains(path)) << testCase.path;
        EXPECT_EQ(result.value(path).first, QString::fromUtf8(testCase.kind)) << testCase.path;
        EXPECT_EQ(result.value(path).second, testCase.selected) << testCase.path;
    }
    // The desktop entry itself lies in the data folder but is never its own leftover.
    EXPECT_FALSE(result.contains(QStringLiteral(".local/share/applications")));
}

TEST_F(RelatedFilesFixture, AnEntryReachedTwiceIsListedOnceWithTheFirstRulesKind) {
    // The data folder is the configuration folder too: the configuration rule comes first.
    SystemRelatedFileEnvironment shared(LeftoverFolders{at(".config"), at(".config"), {}, {}, {}});
    // The cache, state and container folders are left empty in this environment, so one folder is
    // read under two rules and nothing else can add to the list.
    write(at(".config/org.sample.Notes/settings.ini"));
    const auto files = relatedFiles(QUrl::fromLocalFile(entry), shared);
    // Without the removal of duplicates the folder would appear a second time as application
    // support, and a deletion would be asked for it twice.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().kind, RelatedFileKind::preferences);
}

TEST_F(RelatedFilesFixture, ProgramsThatOnlyLaunchOthersGiveNoNameMatches) {
    const QString flatpak =
        home + QStringLiteral("/.local/share/applications/org.sample.Boxed.desktop");
    write(flatpak, "[Desktop Entry]\nType=Application\nName=Boxed\n"
                   "Exec=/usr/bin/flatpak run org.sample.Boxed\n");
    // This name equals the program in the Exec line. Were "flatpak" taken as the application's
    // name, the cache shared by other Flatpak applications would be offered for deletion.
    write(at(".cache/flatpak"));
    write(at(".var/app/org.sample.Boxed/config/x"));
    const auto result = found(flatpak);
    EXPECT_FALSE(result.contains(QStringLiteral(".cache/flatpak")));
    // The identifier still works when the program's name is disregarded.
    EXPECT_TRUE(result.contains(QStringLiteral(".var/app/org.sample.Boxed")));
}

TEST_F(RelatedFilesFixture, WhatIsNotAnApplicationGetsItsSidecarsUnselected) {
    const QString folder = root.path() + QStringLiteral("/docs");
    // The base name is what remains after the last extension is cut. Report.docx gives "Report",
    // which fits Report.pdf and the folder Report but not Report2.pdf. Archive.tar.gz gives
    // "Archive.tar", which fits Archive.tar.sig but not Archive.zip. Nothing stands before the dot
    // in .hidden, so it has no base name to share.
    for (const char* name : {"Report.docx", "Report.pdf", "Report2.pdf", "Archive.tar.gz",
                             "Archive.tar.sig", "Archive.zip", ".hidden"}) {
        write(folder + QLatin1Char('/') + QLatin1String(name));
    }
    QDir().mkpath(folder + QStringLiteral("/Report"));
    write(folder + QStringLiteral("/Link.desktop"), "[Desktop Entry]\nType=Link\nURL=x\n");
    write(folder + QStringLiteral("/Link.url"));

    // Also checks each file found: a shared name is weak evidence, so sidecars must not start
    // selected. The names are sorted so that the order of the folder listing does not matter.
    const auto names = [&](const char* item) {
        QStringList result;
        for (const RelatedFile& file :
             relatedFiles(QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(item)),
                          environment)) {
            EXPECT_EQ(file.kind, RelatedFileKind::sidecar);
            EXPECT_FALSE(file.selectedByDefault);
            result << file.url.fileName();
        }
        result.sort();
        return result;
    };
    // The item itself shares its own base name and must not turn up among its sidecars.
    EXPECT_EQ(names("Report.docx"), (QStringList{"Report", "Report.pdf"}));
    EXPECT_EQ(names("Archive.tar.gz"), (QStringList{"Archive.tar.sig"}));
    EXPECT_EQ(names(".hidden"), QStringList());
    // A desktop entry that is not an application is an ordinary file.
    EXPECT_EQ(names("Link.desktop"), (QStringList{"Link.url"}));
}

TEST_F(RelatedFilesFixture, UnreadableFoldersContributeNothing) {
    write(at(".cache/org.sample.Notes"));
    if (::geteuid() != 0) {
        QFile::setPermissions(at(".config"), QFileDevice::Permissions());
    } else {
        QDir(at(".config")).removeRecursively(); // root reads everything: a missing folder instead
    }
    const auto result = found(entry);
    EXPECT_TRUE(result.contains(QStringLiteral(".cache/org.sample.Notes")));
    QFile::setPermissions(at(".config"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(RelatedFiles, TheEntryIdIsTheFileNameAndOnlyApplicationsCount) {
    QTemporaryDir root;
    // No leftover folders are needed, because these cases only read the desktop entry itself.
    const SystemRelatedFileEnvironment environment(LeftoverFolders{});
    // Both the ending and the contents decide: f.txt holds a valid application entry and is still
    // refused. For "env X=1 c" the identity exists but its program name is empty, since env merely
    // launches something else. An empty name must later match nothing.
    const struct {
        const char* name;
        QByteArray contents;
        std::optional<ApplicationIdentity> expected;
    } cases[] = {
        {"org.a.B.desktop", "[Desktop Entry]\nType=Application\nExec=b\n",
         ApplicationIdentity{"org.a.B", "b"}},
        {"c.desktop", "[Desktop Entry]\nType=Application\nExec=env X=1 c\n",
         ApplicationIdentity{"c", ""}},
        {"d.desktop", "[Desktop Entry]\nType=Link\nURL=x\n", std::nullopt},
        {"e.desktop", "not an entry", std::nullopt},
        {"f.txt", "[Desktop Entry]\nType=Application\nExec=f\n", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const QString path = root.path() + QLatin1Char('/') + QLatin1String(testCase.name);
        write(path, testCase.contents);
        EXPECT_EQ(environment.application(QUrl::fromLocalFile(path)), testCase.expected)
            << testCase.name;
    }
}

TEST(RelatedFiles, ContainsIdentifierMatchesOnlyAtDotBoundaries) {
    const QString id = QStringLiteral("org.sample.Notes");
    // The identifier must begin and end at a dot or at an end of the name. In
    // xorg.sample.Notes.org.sample.Notes the first occurrence follows an "x" and does not count,
    // so the search has to go on to the second. The dots are literal: org-sample-Notes does not
    // match.
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"org.sample.Notes", true},   {"A.org.sample.Notes", true},
        {"org.sample.Notes.b", true}, {"A.org.sample.Notes.b", true},
        {"org.sample.NotesX", false}, {"Xorg.sample.Notes", false},
        {"org.sample.Note", false},   {"xorg.sample.Notes.org.sample.Notes", true},
        {"org-sample-Notes", false},  {"", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(containsIdentifier(QString::fromUtf8(testCase.name), id), testCase.matches)
            << testCase.name;
    }
    // An empty string is contained in any text, so without a rule of its own an empty identifier
    // would match each name.
    EXPECT_FALSE(containsIdentifier(QStringLiteral("anything"), QString()));
}

TEST(RelatedFiles, AnEmptyIdentifierFindsNothing) {
    // An environment in which a careless match would be sure to show: the item counts as an
    // application, but both its identifier and its program name are empty.
    class EmptyId final : public RelatedFileEnvironment {
    public:
        std::optional<ApplicationIdentity> application(const QUrl&) const override {
            return ApplicationIdentity{};
        }
        QList<QUrl> children(const QUrl& folder) const override {
            // Whatever folder is asked for has one child, so there is something to match by
            // mistake.
            return {QUrl::fromLocalFile(folder.toLocalFile() + QStringLiteral("/x"))};
        }
        std::optional<std::int64_t> byteSize(const QUrl&) const override { return 1; }
        LeftoverFolders leftoverFolders() const override {
            return {QStringLiteral("/tmp/c"), {}, {}, {}, {}};
        }
    } environment;
    EXPECT_TRUE(
        relatedFiles(QUrl::fromLocalFile(QStringLiteral("/tmp/x.desktop")), environment).isEmpty());
}

TEST(RelatedFiles, SizesAreAllocatedBytesAndLargeFoldersHaveNone) {
    QTemporaryDir root;
    const SystemRelatedFileEnvironment environment(LeftoverFolders{});
    const auto sizeOf = [&](const QString& path) {
        return environment.byteSize(QUrl::fromLocalFile(path));
    };
    // A missing item has no size, which is different from a size of 0.
    EXPECT_EQ(sizeOf(root.path() + QStringLiteral("/missing")), std::nullopt);
    const QString empty = root.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    // The folder's own blocks are not counted, only what lies in it.
    EXPECT_EQ(sizeOf(empty), 0);

    const QString file = root.path() + QStringLiteral("/data/file");
    write(file, QByteArray(10000, 'x'));
    const auto fileSize = sizeOf(file);
    ASSERT_TRUE(fileSize);
    // Allocated space is rounded up to the file system's blocks, so it is at least the length
    // written. Linux reports it in units of 512 bytes, hence the remainder check below.
    EXPECT_GE(*fileSize, 10000);
    EXPECT_EQ(*fileSize % 512, 0);
    // A link inside a folder is counted as itself, never as what it points to.
    ASSERT_TRUE(QFile::link(file, root.path() + QStringLiteral("/data/link")));
    // Following the link would count the 10000-byte file twice and make the folder larger than the
    // file.
    EXPECT_EQ(sizeOf(root.path() + QStringLiteral("/data")), fileSize);

    const auto folderOf = [&](const QString& name, int entries) {
        const QString folder = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder + QStringLiteral("/inner"));
        // Starts at 1 because the inner folder is already one entry: for 3 entries it makes the
        // files 1 and 2 beside "inner". Starting at 0 would put the folder meant to be exactly at
        // the cap one past it.
        for (int index = 1; index < entries; ++index) {
            QFile(folder + QStringLiteral("/inner/%1").arg(index)).open(QIODevice::WriteOnly);
        }
        return folder;
    };
    // Entries are counted at every depth: the inner folder is one of them.
    EXPECT_TRUE(
        sizeOf(folderOf(QStringLiteral("at-cap"), SystemRelatedFileEnvironment::sizeEntryCap)));
    // One entry too many gives no size at all, not the sum reached so far, which would pass for
    // the real one.
    EXPECT_EQ(sizeOf(folderOf(QStringLiteral("past-cap"),
                              SystemRelatedFileEnvironment::sizeEntryCap + 1)),
              std::nullopt);
}

TEST(RelatedFiles, KindsHaveTitlesAndStableKeys) {
    // Goes through the whole list of kinds, so a kind added there without a title, or with a key
    // that does not lead back to it, fails here.
    for (const RelatedFileKind kind : allRelatedFileKinds) {
        EXPECT_FALSE(title(kind).isEmpty());
        EXPECT_EQ(relatedFileKind(rawValue(kind)), kind);
    }
    // An unknown key gives nothing and does not fall back to some other kind.
    EXPECT_EQ(relatedFileKind(QStringLiteral("webKit")), std::nullopt);
}
