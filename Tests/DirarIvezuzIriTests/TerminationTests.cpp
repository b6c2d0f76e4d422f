/*
 * Checks how a process that holds an item is ended: first the choice of a step from the policy and
 * the unsaved work, then the signals, waits and quit requests that SystemDeletionOperations makes
 * for that step. It also covers detaching, remounting, existence checks and privileged removal.
 * The in-process controls are told beforehand which processes and images exist, and afterwards the
 * tests read back the recorded signals and calls. Elapsed time is read from the process control's
 * own clock, which starts at 0.
 */
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "DirarIvezuzIri/TerminationPolicy.h"
#include "Platform/FileSystem/InProcessDiskImages.h"
#include "Platform/FileSystem/InProcessProcessControl.h"

#include "TestSupport/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvel;
using Signal = InProcessProcessControl::SentSignal;

namespace {

// Only the process id and the unsaved work vary between these tests; the name is a fixed filler.
HoldingProcess holder(std::int32_t pid, UnsavedWork work = UnsavedWork::none) {
    return HoldingProcess{pid, QStringLiteral("p"), std::nullopt, std::nullopt, work};
}

// The operations over processes a test describes, on the control's own clock.
struct TerminationFixture : ::testing::Test {
    // The controls come before operations because it keeps pointers to them: they must be
    // constructed first and destroyed last.
    InProcessProcessControl processes;
    InProcessDiskImages images;
    QList<std::int32_t> askedToQuit;
    // Processes that have an application to ask.
    QList<std::int32_t> applications;
    // The empty first argument means that there is no privileged helper.
    SystemDeletionOperations operations{
        {}, SystemDeletionServices{&processes, &images, [this](std::int32_t pid) {
                                       // False says that there is no application to ask, which
                                       // leaves the process to be signalled; a refused process id
                                       // is not recorded in askedToQuit.
                                       if (!applications.contains(pid)) {
                                           return false;
                                       }
                                       askedToQuit.append(pid);
                                       return true;
                                   }}};
};

} // namespace

// Immediate force needs both the forceImmediately policy and UnsavedWork::none. Unknown work is
// treated like present work, so in doubt the process is asked first. The 5 passed in has to come
// back as the grace of the step.
TEST(TerminationPolicy, ForceOnlyWhenAskedToAndNothingCanBeLost) {
    const struct {
        TerminationPolicy policy;
        UnsavedWork work;
        TerminationStep step;
    } cases[] = {
        {TerminationPolicy::askThenForce, UnsavedWork::none, TerminationStep::requestThenForce(5)},
        {TerminationPolicy::askThenForce, UnsavedWork::present,
         TerminationStep::requestThenForce(5)},
        {TerminationPolicy::forceImmediately, UnsavedWork::none, TerminationStep::force()},
        {TerminationPolicy::forceImmediately, UnsavedWork::present,
         TerminationStep::requestThenForce(5)},
        {TerminationPolicy::forceImmediately, UnsavedWork::unknown,
         TerminationStep::requestThenForce(5)},
    };
    for (const auto& testCase : cases) {
        // This only chooses a step and sends nothing, so the process id 1 has no effect.
        EXPECT_EQ(terminationStep(holder(1, testCase.work), testCase.policy, 5), testCase.step)
            << static_cast<int>(testCase.policy) << ' ' << static_cast<int>(testCase.work);
    }
    EXPECT_EQ(defaultTerminationPolicy, TerminationPolicy::askThenForce);
    // The title spells out five seconds although title() is given no grace, so the text and the
    // grace in use have to be kept in step by hand.
    EXPECT_EQ(title(TerminationPolicy::askThenForce),
              QStringLiteral("Önce kapatmasını iste, 5 sn'de kapanmazsa zorla"));
    EXPECT_EQ(title(TerminationPolicy::forceImmediately), QStringLiteral("Doğrudan zorla kapat"));
}

TEST_F(TerminationFixture, ForceKillsAtOnceAndCannotKillAnotherUsersProcess) {
    processes.addProcess(20, {});
    processes.addProcess(21, {.endsAfterRequest = std::nullopt, .isOtherUsers = true});
    EXPECT_TRUE(operations.terminate(holder(20), TerminationStep::force()));
    // Process 22 was never added. Having nothing left to end counts as success, since the aim is
    // that the process is gone.
    EXPECT_TRUE(operations.terminate(holder(22), TerminationStep::force())) << "already ended";
    EXPECT_FALSE(operations.terminate(holder(21), TerminationStep::force()));
    // One entry only: neither the missing process 22 nor the refused attempt on 21 leaves a signal
    // in the record.
    EXPECT_EQ(processes.sentSignals(), (std::vector<Signal>{{20, SIGKILL, 0}}));
    EXPECT_DOUBLE_EQ(processes.monotonicNow(), 0) << "force does not wait";
}

TEST_F(TerminationFixture, AskingFirstGivesTheGraceThenKills) {
    // The second case, traced: SIGTERM goes out at 0, the process does not react, the grace of 5
    // runs out, and SIGKILL follows at 5. With a grace of 0 both signals go out at time 0. A
    // process that quits at 1.3 gets no SIGKILL, and the call returns then instead of waiting for
    // the full 5.
    const struct {
        const char* name;
        std::optional<double> endsAfterRequest;
        double grace;
        bool result;
        std::vector<Signal> signalsSent;
        double elapsed;
    } cases[] = {
        {"quits within the grace", 1.3, 5, true, {{30, SIGTERM, 0}}, 1.3},
        {"ignores the request", std::nullopt, 5, true, {{30, SIGTERM, 0}, {30, SIGKILL, 5}}, 5.0},
        {"no grace", std::nullopt, 0, true, {{30, SIGTERM, 0}, {30, SIGKILL, 0}}, 0.0},
    };
    for (const auto& testCase : cases) {
        // A new control for each case, so the clock is back at 0 and no earlier signals are in the
        // record.
        InProcessProcessControl control;
        control.addProcess(30, {.endsAfterRequest = testCase.endsAfterRequest});
        SystemDeletionOperations timed({}, SystemDeletionServices{&control, &images});
        EXPECT_EQ(timed.terminate(holder(30), TerminationStep::requestThenForce(testCase.grace)),
                  testCase.result)
            << testCase.name;
        const auto sent = control.sentSignals();
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(sent.size(), testCase.signalsSent.size()) << testCase.name;
        for (size_t index = 0; index < sent.size(); ++index) {
            EXPECT_EQ(sent[index].signal, testCase.signalsSent[index].signal) << testCase.name;
            // The end of a process may be noticed a little after it happens, so an expected 1.3
            // passes up to 1.51.
            EXPECT_NEAR(sent[index].at, testCase.signalsSent[index].at, 0.21) << testCase.name;
        }
        EXPECT_NEAR(control.monotonicNow(), testCase.elapsed, 0.21) << testCase.name;
    }
}

TEST_F(TerminationFixture, AnApplicationIsAskedToQuitInsteadOfSignalled) {
    // With no value for endsAfterRequest a signal would not make it quit, so it can end in time
    // only through the scheduled end at 2 seconds, inside the grace of 5.
    processes.addProcess(40, {.endsAfterRequest = std::nullopt});
    applications.append(40);
    processes.endProcessAt(40, 2.0); // its windows close after two seconds
    EXPECT_TRUE(operations.terminate(holder(40, UnsavedWork::unknown),
                                     TerminationStep::requestThenForce(5)));
    EXPECT_EQ(askedToQuit, QList<std::int32_t>{40});
    // No SIGTERM, because the quit request takes its place, and no SIGKILL, because the process
    // ended before the grace was over.
    EXPECT_TRUE(processes.sentSignals().empty());
}

TEST_F(TerminationFixture, AProcessOfAnotherUserThatWillNotEndFails) {
    processes.addProcess(50, {.endsAfterRequest = std::nullopt, .isOtherUsers = true});
    // Neither the request nor the force after one second can end it, and the result has to say so.
    EXPECT_FALSE(operations.terminate(holder(50), TerminationStep::requestThenForce(1)));
}

TEST_F(TerminationFixture, DetachingGoesToTheDiskImages) {
    images.attach(QStringLiteral("/media/u/disk"));
    const MountInfo mount{QUrl::fromLocalFile(QStringLiteral("/media/u/disk")), true, false, true};
    EXPECT_TRUE(operations.detach(mount));
    // The second call is passed on as well, which is why detachCalls() below lists the path twice.
    EXPECT_FALSE(operations.detach(mount)) << "no longer attached";
    EXPECT_EQ(images.detachCalls(),
              (QStringList{QStringLiteral("/media/u/disk"), QStringLiteral("/media/u/disk")}));
}

TEST(SystemDeletionOperations, WithoutAHelperPrivilegedRemovalIsRefusedAndLogged) {
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/f");
    QFile(path).open(QIODevice::WriteOnly);
    // Created before the call, because it has to be listening when the refusal is logged.
    testsupport::LogCapture log;
    InProcessProcessControl processes;
    InProcessDiskImages images;
    SystemDeletionOperations operations({}, {&processes, &images});
    EXPECT_FALSE(operations.removePrivileged(QUrl::fromLocalFile(path)).removed);
    EXPECT_EQ(
        log.messages(),
        QStringList{QStringLiteral(
            "com.qelvoran.Orvel.forcedelete.ops: ayrıcalıklı yardımcı yok; silme reddedildi")});
    // The refusal does not fall back to an ordinary removal, though this user could delete the
    // file.
    EXPECT_TRUE(QFile::exists(path));

    QList<QUrl> handed;
    // This helper only records the address and reports success, so the result below comes from its
    // answer and not from a look at the disk.
    SystemDeletionOperations withHelper(
        [&](const QUrl& url) {
            handed.append(url);
            return PrivilegedRemoval{true};
        },
        {&processes, &images});
    EXPECT_TRUE(withHelper.removePrivileged(QUrl::fromLocalFile(path)).removed);
    EXPECT_EQ(handed, QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST(SystemDeletionOperations, ExistenceIsTheEntryItselfAndRemountChecksTheMountPoint) {
    QTemporaryDir root;
    // The target is never created, so a check that followed the link would report the entry as
    // missing.
    const QString dangling = root.path() + QStringLiteral("/dangling");
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/nowhere"), dangling));
    InProcessProcessControl processes;
    InProcessDiskImages images;
    SystemDeletionOperations operations({}, {&processes, &images});
    EXPECT_TRUE(operations.exists(QUrl::fromLocalFile(dangling)));
    EXPECT_FALSE(operations.exists(QUrl::fromLocalFile(root.path() + QStringLiteral("/nowhere"))));

    QList<QUrl> reconnected;
    // The third service, the quit request, stays empty; the fourth reconnects a volume. It returns
    // nothing, so remount() has to judge success by whether the mount point is there.
    SystemDeletionOperations remounting(
        {}, SystemDeletionServices{&processes, &images, {}, [&](const MountInfo& mount) {
                                       reconnected.append(mount.mountPoint);
                                   }});
    const MountInfo present{QUrl::fromLocalFile(root.path()), false, true, false};
    const MountInfo lost{QUrl::fromLocalFile(root.path() + QStringLiteral("/gone")), false, true,
                         false};
    EXPECT_TRUE(remounting.remount(present));
    EXPECT_FALSE(remounting.remount(lost));
    // Reconnecting was tried for both, also for the volume that was already present.
    EXPECT_EQ(reconnected.size(), 2);
}
