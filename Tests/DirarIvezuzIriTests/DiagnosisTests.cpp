/*
 * Pins down how diagnose() turns a file environment's answers into one blocker, and how blockers
 * are worded, compared and hashed. The first test fills a ScriptedEnvironment per table row, then
 * compares both the finding and the recorded questions, so it also shows that nothing is asked
 * after the first finding. The other tests build blockers directly and need no environment.
 */
#include "ForceDeleteFakes.h"

#include "DirarIvezuzIri/Diagnosis.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::ScriptedEnvironment;

namespace {

// The scripted environment ignores the URL it is asked about, so this path need not exist.
const QUrl item = QUrl::fromLocalFile(QStringLiteral("/home/u/item"));

HoldingProcess process(std::int32_t pid, const char* name) {
    return HoldingProcess{pid, QString::fromUtf8(name), std::nullopt, std::nullopt,
                          UnsavedWork::none};
}

MountInfo mount(bool isDiskImage, bool isNetworkVolume, bool isReachable) {
    return MountInfo{QUrl::fromLocalFile(QStringLiteral("/mnt/v")), isDiskImage, isNetworkVolume,
                     isReachable};
}

} // namespace

TEST(Diagnosis, AsksInAFixedOrderAndStopsAtTheFirstFinding) {
    // Position in this list decides which blocker wins when several apply; a change of order in
    // diagnose() has to be matched here.
    const QStringList order{QStringLiteral("isSIPProtected"),   QStringLiteral("flags"),
                            QStringLiteral("lockedDescendant"), QStringLiteral("holdingProcesses"),
                            QStringLiteral("mountPoint"),       QStringLiteral("ownership"),
                            QStringLiteral("childCount")};
    const struct {
        const char* name;
        std::function<void(ScriptedEnvironment&)> arrange;
        std::optional<DeletionBlocker> expected;
        // Length of the prefix of `order` that must have been asked. A held item gives 4:
        // isSIPProtected, flags, lockedDescendant, holdingProcesses. Seven occurs both with no
        // finding and with a finding from the last question: 49999 children pass, 50000 are
        // reported.
        int questionsAsked;
    } cases[] = {
        {"nothing", [](ScriptedEnvironment&) {}, std::nullopt, 7},
        {"protected and immutable",
         [](ScriptedEnvironment& e) {
             e.isProtected = true;
             e.ownFlags = {true, true};
         },
         DeletionBlocker::sipProtected(), 1},
        {"immutable and held",
         [](ScriptedEnvironment& e) {
             e.ownFlags = {false, true};
             e.holders = {process(5, "editor")};
         },
         DeletionBlocker::locked({false, true}), 2},
        {"a locked entry inside",
         [](ScriptedEnvironment& e) {
             e.descendant = LockedEntry{QUrl::fromLocalFile(QStringLiteral("/a/b")), {true, true}};
         },
         DeletionBlocker::locked({true, true}, QUrl::fromLocalFile(QStringLiteral("/a/b"))), 3},
        {"held by two",
         [](ScriptedEnvironment& e) {
             // Process ids 9 and 3 come back in the given order: the diagnosis does not sort the
             // holders.
             e.holders = {process(9, "b"), process(3, "a")};
         },
         DeletionBlocker::inUse({process(9, "b"), process(3, "a")}), 4},
        {"unreachable network volume in a folder the user cannot write",
         [](ScriptedEnvironment& e) {
             e.mount = mount(false, true, false);
             // Ownership would also block here, but the mount is asked about first and stops the
             // diagnosis at five questions.
             e.owner = {0, false};
         },
         DeletionBlocker::unreachableNetworkVolume(mount(false, true, false)), 5},
        {"disk image", [](ScriptedEnvironment& e) { e.mount = mount(true, false, true); },
         DeletionBlocker::mountedImage(mount(true, false, true)), 5},
        {"reachable network volume is no blocker",
         [](ScriptedEnvironment& e) { e.mount = mount(false, true, true); }, std::nullopt, 7},
        {"local volume that is no disk image, owned by someone else",
         [](ScriptedEnvironment& e) {
             e.mount = mount(false, false, true);
             e.owner = {0, false};
         },
         DeletionBlocker::needsPrivilege({0, false}), 6},
        {"49999 entries", [](ScriptedEnvironment& e) { e.children = 49999; }, std::nullopt, 7},
        {"50000 entries", [](ScriptedEnvironment& e) { e.children = 50000; },
         DeletionBlocker::manyChildren(50000), 7},
    };
    for (const auto& testCase : cases) {
        // A fresh environment per row, since the recorded questions pile up over its lifetime.
        ScriptedEnvironment environment;
        testCase.arrange(environment);
        EXPECT_EQ(diagnose(item, environment), testCase.expected) << testCase.name;
        EXPECT_EQ(environment.questions(), order.first(testCase.questionsAsked)) << testCase.name;
    }
}

TEST(Diagnosis, ShortTextsNameTheBlocker) {
    const struct {
        DeletionBlocker blocker;
        const char* text;
        // Among these rows only the system protection is fatal, and only the child count does not
        // block: it is a notice, after which the deletion goes on.
        bool isFatal;
        bool isBlocking;
    } cases[] = {
        {DeletionBlocker::sipProtected(), "Sistem Bütünlüğü Koruması", true, true},
        {DeletionBlocker::inUse({process(1, "Metin Düzenleyici")}), "Metin Düzenleyici tutuyor",
         false, true},
        {DeletionBlocker::inUse({process(1, "a"), process(2, "b"), process(3, "c")}),
         "3 süreç tutuyor", false, true},
        {DeletionBlocker::inUse({}), "0 süreç tutuyor", false, true},
        {DeletionBlocker::locked({true, false}), "Kilitli", false, true},
        {DeletionBlocker::mountedImage(mount(true, false, true)), "Bağlı disk imajında", false,
         true},
        {DeletionBlocker::unreachableNetworkVolume(mount(false, true, false)),
         "Ulaşılamayan ağ diskinde", false, true},
        {DeletionBlocker::needsPrivilege({0, false}), "Yönetici izni gerekiyor", false, true},
        {DeletionBlocker::manyChildren(50000), "50000 girdi", false, false},
    };
    for (const auto& testCase : cases) {
        // A single holder is named and the other rows give a count, so an empty list reads as 0
        // processes. fromUtf8 is needed because the texts hold Turkish letters.
        EXPECT_EQ(testCase.blocker.shortDescription(), QString::fromUtf8(testCase.text));
        EXPECT_EQ(testCase.blocker.isFatal(), testCase.isFatal) << testCase.text;
        EXPECT_EQ(testCase.blocker.isBlocking(), testCase.isBlocking) << testCase.text;
    }
}

TEST(Diagnosis, BlockersCompareAndHashByTheirPayload) {
    const DeletionBlocker two = DeletionBlocker::inUse({process(1, "a"), process(2, "b")});
    const DeletionBlocker swapped = DeletionBlocker::inUse({process(2, "b"), process(1, "a")});
    EXPECT_NE(two, swapped) << "the order of the holders counts";
    EXPECT_EQ(two, DeletionBlocker::inUse({process(1, "a"), process(2, "b")}));
    // Equal blockers must hash alike or a QSet would keep both; nothing is claimed about the
    // hashes of different ones.
    EXPECT_EQ(qHash(two), qHash(DeletionBlocker::inUse({process(1, "a"), process(2, "b")})));
    EXPECT_NE(DeletionBlocker::locked({true, false}), DeletionBlocker::locked({false, true}));
    // Four go in; the two manyChildren(1) are one element, so three remain.
    QSet<DeletionBlocker> set{DeletionBlocker::manyChildren(1), DeletionBlocker::manyChildren(1),
                              DeletionBlocker::manyChildren(2), DeletionBlocker::sipProtected()};
    EXPECT_EQ(set.size(), 3);
}
