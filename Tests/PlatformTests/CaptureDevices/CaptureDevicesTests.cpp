/*
 * Covers how camera and microphone use by other applications is detected. Camera tests build a
 * process table of descriptor links and a device folder in a temporary tree, then one repeats the
 * check on the real /proc with a helper process. Microphone tests go from a pure decision over
 * stream records, through a settable audio source, to a private PulseAudio server. Throughout, the
 * process id given as one's own decides which holders are ignored.
 */
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/CaptureDevices/ProcCaptureDevices.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"

#include "TestSupport/FakeSystemTree.h"
#include "TestSupport/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A process table and a device folder in a temporary folder: <root>/proc/<pid>/fd/<n> links.
class FakeProcessTable : public ::testing::Test {
protected:
    // Must stay declared before the two paths below, whose initialisers call it.
    testsupport::FakeSystemTree root;
    QString processes = root.filePath(QStringLiteral("proc"));
    QString devices = root.filePath(QStringLiteral("dev"));
    InProcessAudioDevices audio;

    // Makes the descriptor a symbolic link, as in the real table, so the target need not exist.
    // For example holdOpen(200, 7, target) creates proc/200/fd/7.
    void holdOpen(int processID, int descriptor, const QString& target) {
        root.link(target, QStringLiteral("proc/%1/fd/%2").arg(processID).arg(descriptor));
    }
    // Builds a new detector on each call, so nothing remembered from an earlier check can affect
    // the next.
    bool cameraInUse(qint64 ownProcessID) {
        return ProcCaptureDevices(audio, {processes, devices}, ownProcessID).isCameraInUse();
    }
};

} // namespace

// The rule is the folder, then "video", then digits to the end. That rejects "/dev/video0
// (deleted)", the form /proc gives a removed file, and "/tmp/dev/video0", where the folder is not
// at the start.
TEST(ProcCaptureDevices, VideoDevicePathsAreTheNumberedNodesOfTheFolder) {
    const struct {
        const char* target;
        bool isVideo;
    } cases[] = {
        {"/dev/video0", true},      {"/dev/video12", true},           {"/dev/video", false},
        {"/dev/videoa", false},     {"/dev/video0 (deleted)", false}, {"/dev/media0", false},
        {"/tmp/dev/video0", false}, {"/dev/snd/pcmC0D0c", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(isVideoDevicePath(QString::fromLatin1(testCase.target), QStringLiteral("/dev")),
                  testCase.isVideo)
            << testCase.target;
    }
}

TEST_F(FakeProcessTable, AnotherProcessHoldingAVideoNodeMeansTheCameraIsInUse) {
    // The node has to exist, because the descriptors are not looked at in a folder without one.
    root.write(QStringLiteral("dev/video0"), {});
    holdOpen(100, 3, devices + QStringLiteral("/null"));
    holdOpen(200, 7, devices + QStringLiteral("/video0"));
    EXPECT_TRUE(cameraInUse(1));
    // The same table gives the opposite answer once process 200, the only holder of the node, is
    // the caller.
    EXPECT_FALSE(cameraInUse(200)) << "our own descriptors do not count";
}

TEST_F(FakeProcessTable, NoVideoNodeOpenMeansNoCamera) {
    root.write(QStringLiteral("dev/video0"), {});
    holdOpen(100, 0, devices + QStringLiteral("/null"));
    // Descriptors that are not files have link targets of this shape, which are not paths.
    holdOpen(101, 4, QStringLiteral("socket:[12345]"));
    ASSERT_TRUE(QDir().mkpath(processes + QStringLiteral("/self/fd"))); // not a process number
    // This link does name a video node, so the test fails if folders other than numbered ones are
    // searched.
    ASSERT_TRUE(
        QFile::link(devices + QStringLiteral("/video0"), processes + QStringLiteral("/self/fd/3")));
    EXPECT_FALSE(cameraInUse(1));
}

TEST(ProcCaptureDevices, AVideoDeviceIsANumberedVideoNodeInTheFolder) {
    const struct {
        const char* what;
        QStringList nodes;
        bool has;
    } cases[] = {
        {"no node at all", {}, false},
        {"other nodes only", {QStringLiteral("null"), QStringLiteral("media0")}, false},
        {"names that only start like one",
         {QStringLiteral("video"), QStringLiteral("videoa")},
         false},
        {"a camera", {QStringLiteral("null"), QStringLiteral("video2")}, true},
    };
    for (const auto& testCase : cases) {
        testsupport::FakeSystemTree root;
        root.makeFolder(QStringLiteral("dev"));
        for (const QString& node : testCase.nodes) {
            root.write(QStringLiteral("dev/") + node, {});
        }
        EXPECT_EQ(hasVideoDevice(root.filePath(QStringLiteral("dev"))), testCase.has)
            << testCase.what;
    }
    // A folder that does not exist is answered like an empty one.
    EXPECT_FALSE(hasVideoDevice(QStringLiteral("/nonexistent-devices")));
}

// The pass over every process's descriptors is for a camera that exists: without a video node
// nothing is read, even a descriptor that names one.
TEST_F(FakeProcessTable, WithoutAVideoNodeTheProcessesAreNotRead) {
    root.makeFolder(QStringLiteral("dev"));
    holdOpen(200, 7, devices + QStringLiteral("/video0"));
    EXPECT_FALSE(cameraInUse(1));
    // Only the node is added; the descriptor link is unchanged, so the new answer comes from the
    // node's existence alone.
    root.write(QStringLiteral("dev/video0"), {});
    EXPECT_TRUE(cameraInUse(1));
}

TEST_F(FakeProcessTable, AMissingProcessTableReadsAsNoCamera) {
    EXPECT_FALSE(ProcCaptureDevices(audio, {root.path() + QStringLiteral("/missing"), devices}, 1)
                     .isCameraInUse());
}

TEST(CaptureDevicesOnProc, ARealProcessHoldingTheDeviceIsFound) {
    QTemporaryDir root;
    const QString devices = root.path() + QStringLiteral("/dev");
    ASSERT_TRUE(QDir().mkpath(devices));
    const QString node = devices + QStringLiteral("/video3");
    QFile file(node);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    InProcessAudioDevices audio;
    // No own process id is passed here; the last expectation relies on the default being this
    // process.
    ProcCaptureDevices capture(audio, {QStringLiteral("/proc"), devices});

    EXPECT_FALSE(capture.isCameraInUse());
    {
        // A separate process opens the node, since a descriptor of this one would be ignored. The
        // inner scope ends that process before the next check, which does not wait.
        testsupport::TestServices holder({QStringLiteral("hold=") + node});
        ASSERT_TRUE(holder.isReady());
        EXPECT_TRUE(capture.isCameraInUse());
    }
    EXPECT_FALSE(capture.isCameraInUse());

    QFile ours(node);
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    EXPECT_FALSE(capture.isCameraInUse())
        << "a device this process holds is not another application's";
}

// The records hold process id, paused flag and monitor flag, in that order. With own as 500, {42,
// false, false} counts, while setting either flag or using 500 rules a stream out. A stream
// without a process id counts as foreign, and one foreign stream is enough even beside our own.
TEST(ProcCaptureDevices, MicrophoneCaptureOfAnotherApplication) {
    constexpr qint64 own = 500;
    const struct {
        const char* name;
        std::vector<CaptureStream> streams;
        bool inUse;
    } cases[] = {
        {"no streams", {}, false},
        {"another application records", {{42, false, false}}, true},
        {"only our own stream", {{own, false, false}}, false},
        {"a paused stream", {{42, true, false}}, false},
        {"a stream reading a monitor", {{42, false, true}}, false},
        {"a stream of an unknown process", {{std::nullopt, false, false}}, true},
        {"ours and another", {{own, false, false}, {43, false, false}}, true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(hasForeignMicrophoneCapture(testCase.streams, own), testCase.inUse)
            << testCase.name;
    }
}

TEST(ProcCaptureDevices, NoSoundServerMeansNoMicrophoneInUse) {
    InProcessAudioDevices audio;
    ProcCaptureDevices capture(audio, {}, 1);
    // An absent list, unlike an empty one, stands for a server that gave no answer; both mean no
    // microphone use. The detector was built before this, so it reads the streams when asked.
    audio.setCaptureStreams(std::nullopt);
    EXPECT_FALSE(capture.isMicrophoneInUse());
    audio.setCaptureStreams(std::vector<CaptureStream>{{42, false, false}});
    EXPECT_TRUE(capture.isMicrophoneInUse());
}

// The microphone decision over libpulse's listing of a real server: recorders are found by
// their process, and a monitor recording or one's own stream does not count.
TEST(ProcCaptureDevicesOnPulse, AnotherApplicationRecordingFromTheMicrophoneIsFound) {
    // Comes before the audio object, which is not told any address and so needs the server to be
    // up already.
    testsupport::PrivatePulseServer server;
    if (!server.failure().isEmpty()) {
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure().toStdString();
    }
    PulseAudioDevices audio(std::chrono::seconds(5));
    ProcCaptureDevices capture(audio);
    EXPECT_FALSE(capture.isMicrophoneInUse());

    ASSERT_TRUE(server.startRecording(QStringLiteral("@DEFAULT_MONITOR@")));
    // Waits until the recording is listed; otherwise the check below could pass merely because no
    // stream had appeared yet.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return audio.captureStreams().value_or(std::vector<CaptureStream>{}).size() == 1; }));
    EXPECT_FALSE(capture.isMicrophoneInUse()) << "recording what the output plays";

    const auto recorder = server.startRecording(QStringLiteral("@DEFAULT_SOURCE@"));
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(testsupport::waitUntil([&] { return capture.isMicrophoneInUse(); }));
    // Two streams are running now: the monitor one is ignored for its source and the other because
    // its process id is passed as our own.
    EXPECT_FALSE(ProcCaptureDevices(audio, {}, *recorder).isMicrophoneInUse())
        << "the recorder's own stream is not another application's";
}
