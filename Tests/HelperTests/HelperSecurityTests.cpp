#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace orvel;

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

bool exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

QString authorizeRequest(const QString& path) {
    return QString::fromUtf8(HelperRequest{HelperRequest::Kind::authorize, path, {}}.encoded());
}

QString removeRequest(const QString& path, const QString& token) {
    return QString::fromUtf8(HelperRequest{HelperRequest::Kind::remove, path, token}.encoded());
}

// The real helper, serving the copy of the probe at `app/orvel` in a private folder.
class HelperBinary : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString base = QDir(folder.path()).canonicalPath();
    QString socket = base + QStringLiteral("/helper.sock");
    QString application = base + QStringLiteral("/app/orvel");
    QString copyElsewhere = base + QStringLiteral("/elsewhere/orvel");
    QString files = base + QStringLiteral("/files");
    QProcess helper;

    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the helper's security tests run as root (the helper's own user)";
        }
        for (const QString& copy : {application, copyElsewhere}) {
            QDir().mkpath(QFileInfo(copy).path());
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEL_HELPER_PROBE_PATH), copy));
            ASSERT_TRUE(QFile::setPermissions(
                copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther));
        }
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::endWithThisProcess(helper);
        helper.start(QStringLiteral(ORVEL_HELPER_PATH),
                     {QStringLiteral("--socket"), socket, QStringLiteral("--client"), application});
        ASSERT_TRUE(helper.waitForStarted());
        ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(socket); }, 10000));
    }

    void TearDown() override {
        if (helper.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
            helper.waitForFinished();
        }
    }

    // Runs `program` (the application by default) with the steps; one line per step sent.
    QStringList probe(const QStringList& steps, const QString& program = {}) {
        QProcess process;
        process.start(program.isEmpty() ? application : program, QStringList{socket} + steps);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QJsonObject reply(const QString& line) {
        return QJsonDocument::fromJson(line.toUtf8()).object();
    }

    std::optional<QString> token(const QString& path) {
        const QStringList lines = probe({authorizeRequest(path)});
        if (lines.size() != 1 || !reply(lines.first()).value(QStringLiteral("token")).isString()) {
            return std::nullopt;
        }
        return reply(lines.first()).value(QStringLiteral("token")).toString();
    }

    void expectRefusedRemoval(const QString& path, const QString& token) {
        const QStringList lines = probe({removeRequest(path, token)});
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(reply(lines.first()).value(QStringLiteral("removed")).toBool());
        EXPECT_EQ(reply(lines.first()).value(QStringLiteral("error")).toString(),
                  QStringLiteral("Yetkisiz yol"));
    }
};

} // namespace

TEST_F(HelperBinary, TheApplicationsRequestRemovesExactlyItsPath) {
    const QString item = files + QStringLiteral("/item");
    touch(item + QStringLiteral("/inner"));
    touch(files + QStringLiteral("/item2"));
    const auto issued = token(item);
    ASSERT_TRUE(issued);
    const QStringList lines = probe({removeRequest(item, *issued)});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(reply(lines.first()).value(QStringLiteral("removed")).toBool())
        << lines.first().toStdString();
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(files + QStringLiteral("/item2")));
}

TEST_F(HelperBinary, OtherProgramsAreRefusedBeforeAnyRequest) {
    touch(files + QStringLiteral("/item"));
    // This test program is not the application.
    const ipc::Descriptor connection = ipc::connectTo(socket);
    ASSERT_TRUE(connection);
    ipc::setTimeouts(connection, 10000);
    // The helper may close the connection before the request is written: either way no answer
    // comes.
    static_cast<void>(ipc::writeFrame(connection.get(), HelperRequest{}.encoded()));
    EXPECT_FALSE(ipc::readFrame(connection.get(), 65536));
    // Nor is a copy of the application at another path.
    EXPECT_EQ(probe({authorizeRequest(files + QStringLiteral("/item"))}, copyElsewhere),
              QStringList{QStringLiteral("closed")});
    EXPECT_TRUE(exists(files + QStringLiteral("/item")));
    // The application itself is still served.
    EXPECT_TRUE(token(files + QStringLiteral("/item")));
}

TEST_F(HelperBinary, AnApplicationThatOthersMayRewriteIsNotTrusted) {
    ASSERT_TRUE(QFile::setPermissions(application,
                                      QFile::permissions(application) | QFileDevice::WriteOther));
    EXPECT_EQ(probe({authorizeRequest(files + QStringLiteral("/item"))}),
              QStringList{QStringLiteral("closed")});
}

TEST_F(HelperBinary, TokensAdmitOneRemovalOfTheirOwnPath) {
    const QString item = files + QStringLiteral("/item");
    const QString other = files + QStringLiteral("/other");
    touch(item);
    touch(other);
    const auto issued = token(item);
    ASSERT_TRUE(issued);
    expectRefusedRemoval(other, *issued);
    EXPECT_TRUE(exists(other));
    expectRefusedRemoval(item, QStringLiteral("00000000-0000-0000-0000-000000000000"));

    ASSERT_EQ(probe({removeRequest(item, *issued)}).size(), 1);
    EXPECT_FALSE(exists(item));
    touch(item);
    expectRefusedRemoval(item, *issued); // reused
    EXPECT_TRUE(exists(item));
}

TEST_F(HelperBinary, ALinkSwappedInAfterAuthorisingIsNotFollowed) {
    const QString precious = base + QStringLiteral("/precious");
    touch(precious + QStringLiteral("/victim"));
    const QString folder = files + QStringLiteral("/mine");
    touch(folder + QStringLiteral("/victim"));
    const auto issued = token(folder + QStringLiteral("/victim"));
    ASSERT_TRUE(issued);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(precious, folder));
    expectRefusedRemoval(folder + QStringLiteral("/victim"), *issued);
    EXPECT_TRUE(exists(precious + QStringLiteral("/victim")));
}

TEST_F(HelperBinary, ProtectedAndClimbingPathsGetNoToken) {
    touch(files + QStringLiteral("/victim"));
    for (const QString& path :
         {QStringLiteral("/etc/hostname"), QStringLiteral("/usr"),
          files + QStringLiteral("/sub/../victim"), files + QStringLiteral("/../files/victim"),
          files + QStringLiteral("/./victim")}) {
        EXPECT_EQ(token(path), std::nullopt) << path.toStdString();
    }
    expectRefusedRemoval(QStringLiteral("/etc/hostname"), QStringLiteral("forged"));
    EXPECT_TRUE(exists(files + QStringLiteral("/victim")));
    EXPECT_TRUE(exists(QStringLiteral("/etc/hostname")) || !exists(QStringLiteral("/etc")));
}

TEST_F(HelperBinary, OverLongAndCutFramesEndTheConnectionAndNothingElse) {
    const QString item = files + QStringLiteral("/item");
    touch(item);
    const auto issued = token(item);
    ASSERT_TRUE(issued);
    const QString removal = removeRequest(item, *issued);
    EXPECT_EQ(probe({QStringLiteral("huge:%1").arg(10 * 1024 * 1024)}),
              QStringList{QStringLiteral("closed")});
    EXPECT_EQ(probe({QStringLiteral("cut:") + removal}), QStringList{QStringLiteral("closed")});
    EXPECT_EQ(probe({QStringLiteral("{\"request\":")}), QStringList{QStringLiteral("closed")});
    EXPECT_TRUE(exists(item));
    // The helper is still there, and the token unspent.
    ASSERT_EQ(probe({removal}).size(), 1);
    EXPECT_FALSE(exists(item));
}

TEST_F(HelperBinary, UnderSocketActivationItServesOnThePassedSocket) {
    const QString activator = QStringLiteral("/usr/bin/systemd-socket-activate");
    if (!QFileInfo(activator).isExecutable()) {
        GTEST_SKIP() << "systemd-socket-activate is not installed";
    }
    TearDown();
    QFile::remove(socket);
    // The activator binds the socket, then becomes the helper when the first client connects,
    // passing the socket as systemd does (LISTEN_FDS).
    QProcess activated;
    activated.setProcessChannelMode(QProcess::ForwardedChannels);
    testsupport::endWithThisProcess(activated);
    activated.start(activator,
                    {QStringLiteral("--listen=") + socket, QStringLiteral(ORVEL_HELPER_PATH),
                     QStringLiteral("--client"), application});
    ASSERT_TRUE(activated.waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(socket); }, 10000));
    const QString item = files + QStringLiteral("/item");
    touch(item);
    const auto issued = token(item);
    EXPECT_TRUE(issued);
    if (issued) {
        EXPECT_EQ(probe({removeRequest(item, *issued)}).size(), 1);
        EXPECT_FALSE(exists(item));
    }
    ::kill(static_cast<pid_t>(activated.processId()), SIGKILL);
    activated.waitForFinished();
}
