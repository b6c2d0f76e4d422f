#include "Platform/Wayland/WaylandConnection.h"
#include "TestSupport/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvel {
namespace {

using testsupport::waitUntil;

// The session's connection waits for the compositor's answer as it opens: it is opened off the
// interface thread, which stays free while a compositor takes its time (here one that never
// answers, until its socket closes), and those waiting hear the outcome there.
TEST(WaylandSessionConnection, OpensOffTheInterfaceThread) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("wayland-silent")));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    qputenv("WAYLAND_DISPLAY", path);
    // The compositor never answers: its socket closes after a while, which ends the wait.
    std::thread closing([silent] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ::shutdown(silent, SHUT_RDWR);
        ::close(silent);
    });

    QObject context;
    bool told = false;
    WaylandConnection* opened = nullptr;
    QElapsedTimer asking;
    asking.start();
    WaylandConnection::whenSessionOpen(&context, [&](WaylandConnection* connection) {
        told = true;
        opened = connection;
    });
    EXPECT_LT(asking.elapsed(), 1000) << "the interface thread waited for the compositor";
    EXPECT_FALSE(told);
    EXPECT_TRUE(waitUntil([&] { return told; }, 15'000));
    EXPECT_EQ(opened, nullptr) << "no compositor answered";
    closing.join();

    // Asked again: told at once, the same.
    bool toldAgain = false;
    WaylandConnection::whenSessionOpen(
        &context, [&](WaylandConnection* connection) { toldAgain = connection == nullptr; });
    EXPECT_TRUE(toldAgain);
}

} // namespace
} // namespace orvel
