/*
 * Checks moveWithoutReplacing on real entries in temporary folders. Each table case describes both
 * names as MovedEntry values, builds them with makeEntry, moves, and reads them back with entryAt,
 * so one comparison covers the kind and the content. A separate test sets two threads against each
 * other for one free name.
 */
#include "OrvelBase/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <latch>
#include <ostream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// What stands at a name, read without following a link or opening a pipe.
struct MovedEntry {
    // PrintTo uses these values as indexes into its list of names, so both must keep the same
    // order.
    enum class Kind { none, file, link, folder, pipe };
    Kind kind = Kind::none;
    // A file's bytes, a link's target, a folder's entries joined by commas.
    QByteArray detail;

    friend bool operator==(const MovedEntry&, const MovedEntry&) = default;
    friend void PrintTo(const MovedEntry& entry, std::ostream* out) {
        static constexpr const char* names[] = {"none", "file", "link", "folder", "pipe"};
        *out << names[static_cast<int>(entry.kind)] << " \"" << entry.detail.constData() << '"';
    }
};

MovedEntry noEntry() {
    return {};
}

MovedEntry fileEntry(QByteArray bytes) {
    return {MovedEntry::Kind::file, std::move(bytes)};
}

MovedEntry linkEntry(QByteArray target) {
    return {MovedEntry::Kind::link, std::move(target)};
}

MovedEntry folderEntry(QByteArray entries) {
    return {MovedEntry::Kind::folder, std::move(entries)};
}

MovedEntry pipeEntry() {
    return {MovedEntry::Kind::pipe, {}};
}

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, so the
// parameterized test confirms the result with entryAt before it moves anything.
void makeEntry(const QString& path, const MovedEntry& entry) {
    const QByteArray native = QFile::encodeName(path);
    switch (entry.kind) {
    case MovedEntry::Kind::none:
        return;
    case MovedEntry::Kind::file: {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(entry.detail);
        return;
    }
    case MovedEntry::Kind::link:
        // The target is stored as given and need not exist, which is how the dangling links are
        // made.
        ASSERT_EQ(::symlink(entry.detail.constData(), native.constData()), 0);
        return;
    case MovedEntry::Kind::folder:
        ASSERT_TRUE(QDir().mkpath(path));
        // Splitting empty bytes still yields one empty piece, which is skipped, so "" makes an
        // empty folder and "a,b" makes two empty files.
        for (const QByteArray& name : entry.detail.split(',')) {
            if (!name.isEmpty()) {
                makeEntry(path + u'/' + QString::fromUtf8(name), fileEntry({}));
            }
        }
        return;
    case MovedEntry::Kind::pipe:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        return;
    }
}

// The kind is settled by lstat before anything is opened, since opening a pipe for reading would
// wait for a writer. A failed lstat counts as no entry.
MovedEntry entryAt(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        return noEntry();
    }
    if (S_ISLNK(status.st_mode)) {
        char target[4096] = {};
        // readlink adds no terminating zero and returns -1 on failure, so the length decides how
        // many bytes count.
        const ssize_t length = ::readlink(native.constData(), target, sizeof target - 1);
        return linkEntry(QByteArray(target, length > 0 ? length : 0));
    }
    if (S_ISDIR(status.st_mode)) {
        // QDir sorts by name by default, so the joined text is stable and can be compared with
        // "a,b". The System filter also lists pipes and broken links.
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        return folderEntry(names.join(u',').toUtf8());
    }
    if (S_ISFIFO(status.st_mode)) {
        return pipeEntry();
    }
    QFile in(path);
    // The marker keeps a file that cannot be opened from passing as an empty one.
    return fileEntry(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>"));
}

// One row of the table. The name becomes part of the test's name, so it has to be unique and made
// of letters, digits or underscores.
struct MoveCase {
    const char* name;
    MovedEntry from;
    MovedEntry to;
    bool moves;

    friend void PrintTo(const MoveCase& moveCase, std::ostream* out) { *out << moveCase.name; }
};

class MoveWithoutReplacing : public ::testing::TestWithParam<MoveCase> {
protected:
    // GoogleTest builds a new fixture for each case, so no case sees another's entries.
    QTemporaryDir dir;
    QString from() const { return dir.filePath(u"from"_s); }
    QString to() const { return dir.filePath(u"to"_s); }
};

} // namespace

// A move leaves nothing at `from` and what was there at `to`; a refusal changes neither name.
TEST_P(MoveWithoutReplacing, TakesOnlyAFreeNameAndMovesTheEntryAsItIs) {
    const MoveCase& moveCase = GetParam();
    ASSERT_TRUE(dir.isValid());
    makeEntry(from(), moveCase.from);
    makeEntry(to(), moveCase.to);
    ASSERT_EQ(entryAt(from()), moveCase.from);
    ASSERT_EQ(entryAt(to()), moveCase.to);

    EXPECT_EQ(moveWithoutReplacing(from(), to()), moveCase.moves);

    EXPECT_EQ(entryAt(from()), moveCase.moves ? noEntry() : moveCase.from);
    // For NameTakenByAFile, `to` must still hold "kept", and the check above expects "payload"
    // still at `from`. For FileToAFreeName, `to` must hold "payload".
    EXPECT_EQ(entryAt(to()), moveCase.moves ? moveCase.from : moveCase.to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveWithoutReplacing,
    ::testing::Values(
        MoveCase{"FileToAFreeName", fileEntry("payload"), noEntry(), true},
        MoveCase{"FolderWithItsEntries", folderEntry("a,b"), noEntry(), true},
        // The link itself moves, though it leads nowhere.
        MoveCase{"DanglingLinkAsALink", linkEntry("nowhere"), noEntry(), true},
        // A pipe opened to be copied would hold the move until a writer came.
        MoveCase{"PipeWithoutOpeningIt", pipeEntry(), noEntry(), true},
        MoveCase{"SourceMissing", noEntry(), noEntry(), false},
        MoveCase{"NameTakenByAFile", fileEntry("payload"), fileEntry("kept"), false},
        // A check that follows links would take this name for free.
        MoveCase{"NameTakenByADanglingLink", fileEntry("payload"), linkEntry("nowhere"), false},
        // rename(2) alone replaces an empty folder with a folder.
        MoveCase{"FolderOntoAnEmptyFolder", folderEntry("a"), folderEntry(""), false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Two moves to one free name at the same moment: one takes it, the other keeps its source.
TEST(MoveWithoutReplacingRace, OneOfTwoRivalsTakesTheName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(u"first"_s);
    const QString second = dir.filePath(u"second"_s);
    const QString target = dir.filePath(u"target"_s);
    // A single round could pass by lucky timing, so the race is repeated.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        makeEntry(first, fileEntry("first"));
        makeEntry(second, fileEntry("second"));
        bool firstMoved = false;
        bool secondMoved = false;
        // Neither thread passes the latch until both have arrived, so the two moves start close
        // together.
        std::latch ready(2);
        std::thread rival([&] {
            ready.arrive_and_wait();
            secondMoved = moveWithoutReplacing(second, target);
        });
        ready.arrive_and_wait();
        firstMoved = moveWithoutReplacing(first, target);
        // The join also makes the rival's write to secondMoved visible here, so the flag must not
        // be read earlier.
        rival.join();

        // Equal flags would mean that both moves claimed the name or that neither took it.
        ASSERT_NE(firstMoved, secondMoved);
        EXPECT_EQ(entryAt(target), fileEntry(firstMoved ? "first" : "second"));
        EXPECT_EQ(entryAt(firstMoved ? second : first), fileEntry(firstMoved ? "second" : "first"));
        // Both remaining files go before the next round, because a target left behind would make
        // both moves refuse.
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_TRUE(QFile::remove(firstMoved ? second : first));
    }
}
