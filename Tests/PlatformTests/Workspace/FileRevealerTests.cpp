/*
 * Tests revealing files in the file manager over a private bus, and opening their folders through
 * the workspace when no file manager does it. A reveal ends in a callback with one outcome, which
 * a helper waits for. The tests then compare what reached the file manager with what reached the
 * workspace, since a reveal that the file manager handles must leave the workspace untouched.
 */
#include "Platform/Workspace/FreedesktopFileRevealer.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

using Outcome = FileRevealer::Outcome;

// Two files in one folder and one in a folder below it, with names that need encoding.
class RevealedFiles {
public:
    // The subfolder has to exist before the file in it can be created. The first two files share
    // the top folder and the third lies below it; tests count on that order.
    RevealedFiles() {
        QDir(m_dir.path()).mkpath(u"alt klasör"_s);
        for (const QString& name :
             {u"rapor 1.pdf"_s, u"notlar#2.txt"_s, u"alt klasör/çizim.png"_s}) {
            QFile file(m_dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            files.append(QUrl::fromLocalFile(file.fileName()));
        }
    }
    // Without an argument this is the top folder itself.
    [[nodiscard]] QUrl folder(const QString& relative = {}) const {
        return QUrl::fromLocalFile(relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative));
    }

    QList<QUrl> files;

private:
    // Removes the folder with its files when destroyed, so the object has to outlive the reveals
    // that use it.
    QTemporaryDir m_dir;
};

// Reveals the files and waits for the outcome. If none comes in time the result is empty and
// equals no outcome, so the caller's comparison fails.
std::optional<Outcome> revealAndWait(FileRevealer& revealer, const QList<QUrl>& files,
                                     InProcessWorkspace* workspace = nullptr,
                                     bool foldersOpen = true) {
    std::optional<Outcome> outcome;
    revealer.reveal(files, [&](Outcome ended) { outcome = ended; });
    testsupport::waitUntil([&] {
        if (workspace != nullptr) {
            // Opens stay pending until they are completed here, with the result the caller chose.
            // This is repeated in each round of the wait, because the fallback may ask for a
            // folder only after the call to the file manager has failed.
            while (workspace->completeNextOpen(foldersOpen)) {
            }
        }
        return outcome.has_value();
    });
    return outcome;
}

} // namespace

TEST(FreedesktopFileRevealerTest, TheFileManagerShowsTheFilesAndNoFolderIsOpened) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const auto& services = bus.startServices({u"file-manager"_s});
    ASSERT_TRUE(services.isReady());
    auto workspace = std::make_shared<InProcessWorkspace>();
    FreedesktopFileRevealer revealer(bus.connection(), workspace);
    RevealedFiles fixture;

    EXPECT_EQ(revealAndWait(revealer, {fixture.files[0]}), Outcome::shownByFileManager);
    EXPECT_EQ(revealAndWait(revealer, {fixture.files[1], fixture.files[2]}),
              Outcome::shownByFileManager);

    // The file manager records one item for each call, with the URIs of a call joined by line
    // breaks. Two reveals therefore give two items, the second holding two URIs.
    const QStringList shown =
        services.controlValue(u"file-manager"_s, u"ShownItems"_s).toStringList();
    ASSERT_EQ(shown.size(), 2);
    // URIs go out encoded, so a space or a '#' in a name cannot cut the path short.
    EXPECT_EQ(shown[0], fixture.files[0].toString(QUrl::FullyEncoded));
    EXPECT_TRUE(shown[0].contains(u"rapor%201.pdf"_s)) << shown[0].toStdString();
    EXPECT_EQ(shown[1], fixture.files[1].toString(QUrl::FullyEncoded) + u'\n' +
                            fixture.files[2].toString(QUrl::FullyEncoded));
    EXPECT_TRUE(workspace->requests().isEmpty());
}

TEST(FreedesktopFileRevealerTest, WithoutAnAnsweringFileManagerTheFoldersAreOpened) {
    // The first three rows fail to reach a working file manager in different ways and have to end
    // alike. In the last row the fallback fails as well.
    const struct {
        const char* name;
        std::optional<QString> mode; // the file-manager mode, or none on the bus
        bool connected;
        bool foldersOpen;
        Outcome expected;
    } cases[] = {
        {"no one owns the name", std::nullopt, true, true, Outcome::openedFolders},
        {"the file manager fails", u"file-manager=failing"_s, true, true, Outcome::openedFolders},
        {"no session bus", std::nullopt, false, true, Outcome::openedFolders},
        {"the folders do not open either", std::nullopt, true, false, Outcome::failed},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new bus for each row, so no file manager of an earlier row is left on it.
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        if (each.mode) {
            ASSERT_TRUE(bus.startServices({*each.mode}).isReady());
        }
        auto workspace = std::make_shared<InProcessWorkspace>();
        // A connection made from a name that was never registered is not connected, which plays
        // the missing session bus.
        FreedesktopFileRevealer revealer(
            each.connected ? bus.connection() : QDBusConnection(u"orvel.nobus"_s), workspace);
        RevealedFiles fixture;

        // Three files lie in two folders, so two opens are expected. The list is the same when
        // opening fails, so a failure at the first folder must not keep the second from being
        // tried.
        EXPECT_EQ(revealAndWait(revealer, fixture.files, workspace.get(), each.foldersOpen),
                  each.expected);
        // One open per folder, in the order of the files, each folder once.
        EXPECT_EQ(workspace->openedURLs(),
                  (QList<QUrl>{fixture.folder(), fixture.folder(u"alt klasör"_s)}));
    }
}

TEST(FreedesktopFileRevealerTest, OnlyLocalFilesAreRevealed) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const auto& services = bus.startServices({u"file-manager"_s});
    ASSERT_TRUE(services.isReady());
    auto workspace = std::make_shared<InProcessWorkspace>();
    FreedesktopFileRevealer revealer(bus.connection(), workspace);
    RevealedFiles fixture;

    // An empty list is answered with a failure; the callback is not left waiting.
    EXPECT_EQ(revealAndWait(revealer, {}), Outcome::failed);
    EXPECT_EQ(revealAndWait(revealer, {QUrl(u"https://example.org/a.pdf"_s)}), Outcome::failed);
    // The web address is dropped and the local file is still shown, so one unusable URL does not
    // fail the whole reveal.
    EXPECT_EQ(revealAndWait(revealer, {QUrl(u"https://example.org/a.pdf"_s), fixture.files[0]}),
              Outcome::shownByFileManager);
    // A single item with a single URI shows that the two failed reveals never reached the file
    // manager, and that the web address was not passed on with the file.
    EXPECT_EQ(services.controlValue(u"file-manager"_s, u"ShownItems"_s).toStringList(),
              QStringList{fixture.files[0].toString(QUrl::FullyEncoded)});
    // A URL that is not local must not lead to the folder fallback either.
    EXPECT_TRUE(workspace->requests().isEmpty());
}

TEST(FreedesktopFileRevealerTest, ARevealerGoneBeforeTheAnswerCallsNothing) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(bus.startServices({u"file-manager"_s}).isReady());
    RevealedFiles fixture;
    bool called = false;
    {
        FreedesktopFileRevealer revealer(bus.connection(), std::make_shared<InProcessWorkspace>());
        // The revealer is destroyed right after this call, before the event loop has run to
        // deliver an answer.
        revealer.reveal({fixture.files[0]}, [&](Outcome) { called = true; });
    }
    // The file manager answers in order, so once a later reveal is answered the first answer
    // has arrived too, with nothing left to receive it.
    FreedesktopFileRevealer later(bus.connection(), std::make_shared<InProcessWorkspace>());
    EXPECT_EQ(revealAndWait(later, {fixture.files[1]}), Outcome::shownByFileManager);
    EXPECT_FALSE(called);
}
