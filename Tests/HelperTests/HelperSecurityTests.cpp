#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "Platform/FileSystem/InodeFlags.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/PolkitAuthority.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include "TestSupport/PeerProcess.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvel;

// Texts in a failure as text, not as the bytes of their characters.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A plain local account for the attacks, and an owner for other users' files.
constexpr uid_t nobody = 65534;
constexpr uid_t someoneElse = 4242;

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

bool exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

void chown(const QString& path, uid_t owner) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0) << path.toStdString();
}

QString authorizeRequest(const QString& path) {
    return QString::fromUtf8(HelperRequest{HelperRequest::Kind::authorize, path, {}}.encoded());
}

QString removeRequest(const QString& path, const QString& token) {
    return QString::fromUtf8(HelperRequest{HelperRequest::Kind::remove, path, token}.encoded());
}

QJsonObject reply(const QString& line) {
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

// A field of /proc/<pid>/status, in its first number ("Threads", "VmRSS" in kB).
qint64 statusField(qint64 pid, const char* name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name) + ':')) {
            return line.mid(qstrlen(name) + 1).simplified().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// One message of the action a question asked about, as the policy writes it and as polkit's agent
// shows it: each "$(key)" replaced by the question's detail of that name, a key without a detail
// left as written (as polkit leaves it).
struct ShownMessage {
    QString language; // "en" for the message without xml:lang
    QString written;
    QString shown;
};

// The messages, one for each language, that the package's policy gives the action of `call`.
std::vector<ShownMessage> shownMessages(const QJsonObject& call) {
    QFile policy(QStringLiteral(ORVEL_POLKIT_POLICY_PATH));
    if (!policy.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString action = call.value(QStringLiteral("action")).toString();
    const QJsonObject details = call.value(QStringLiteral("details")).toObject();
    static const QRegularExpression placeholder(QStringLiteral("\\$\\(([^)]*)\\)"));
    std::vector<ShownMessage> messages;
    bool inAction = false;
    QXmlStreamReader xml(&policy);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"action") {
            inAction = xml.attributes().value(QStringLiteral("id")) == action;
        } else if (inAction && xml.isStartElement() && xml.name() == u"message") {
            const QString language = xml.attributes().value(QStringLiteral("xml:lang")).toString();
            const QString written = xml.readElementText();
            QString shown;
            qsizetype at = 0;
            for (const QRegularExpressionMatch& key : placeholder.globalMatch(written)) {
                shown += written.mid(at, key.capturedStart() - at);
                shown += details.contains(key.captured(1))
                             ? details.value(key.captured(1)).toString()
                             : key.captured(0);
                at = key.capturedEnd();
            }
            messages.push_back({language.isEmpty() ? QStringLiteral("en") : language, written,
                                shown + written.mid(at)});
        }
    }
    return messages;
}

qsizetype openDescriptors(qint64 pid) {
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot).size();
}

// polkit's authority on the test's private system bus (Tests/TestPeers/PolkitAuthorityPeer.cpp).
class PolkitAuthority {
public:
    explicit PolkitAuthority(const testsupport::PrivateBus& bus)
        : m_bus(bus) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::endWithThisProcess(m_process);
        m_process.start(QStringLiteral(ORVEL_POLKIT_PEER_PATH),
                        {QStringLiteral("--bus"), bus.address()});
        if (m_process.waitForStarted() &&
            testsupport::waitUntil([&] { return m_process.canReadLine(); }, 10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("ready ")) {
                m_uniqueName = QString::fromUtf8(line.mid(6));
            }
        }
    }
    ~PolkitAuthority() {
        m_process.kill();
        m_process.waitForFinished();
    }

    [[nodiscard]] bool isReady() const { return !m_uniqueName.isEmpty(); }
    void setAnswer(const QString& answer) { control(QStringLiteral("SetAnswer"), {answer}); }
    // The answer to one action's questions, as a site's rule for that action would give it.
    void setActionAnswer(const QString& action, const QString& answer) {
        control(QStringLiteral("SetActionAnswer"), {action, answer});
    }
    // Every question asked so far, oldest first.
    QJsonArray calls() {
        const QDBusMessage answer = control(QStringLiteral("Calls"), {});
        return QJsonDocument::fromJson(answer.arguments().value(0).toString().toUtf8()).array();
    }

private:
    QDBusMessage control(const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_uniqueName, QStringLiteral("/org/orvel/TestControl/polkit"),
            QStringLiteral("org.orvel.TestControl"), method);
        call.setArguments(arguments);
        const QDBusPendingCall pending = m_bus.connection().asyncCall(call, 10000);
        testsupport::waitUntil([&] { return pending.isFinished(); }, 10000);
        return pending.reply();
    }

    const testsupport::PrivateBus& m_bus;
    QProcess m_process;
    QString m_uniqueName;
};

// The real helper, serving the copy of the probe at `app/orvel` in a private folder, and asking
// a polkit authority of the test's own (which says yes unless told otherwise).
class HelperBinary : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString base = QDir(folder.path()).canonicalPath();
    QString socket = base + QStringLiteral("/helper.sock");
    QString application = base + QStringLiteral("/app/orvel");
    QString copyElsewhere = base + QStringLiteral("/elsewhere/orvel");
    QString files = base + QStringLiteral("/files");
    QString log = base + QStringLiteral("/helper.log");
    // A folder of the plain user's own in /tmp (what lies in root's folders there is not theirs).
    QTemporaryDir usersFolder;
    QString users = QDir(usersFolder.path()).canonicalPath();
    std::optional<testsupport::PrivateBus> systemBus;
    std::optional<PolkitAuthority> authority;
    QProcess helper;

    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the helper's security tests run as root (the helper's own user)";
        }
        // A plain user must reach the application and the socket.
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        for (const QString& copy : {application, copyElsewhere}) {
            QDir().mkpath(QFileInfo(copy).path());
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEL_HELPER_PROBE_PATH), copy));
            ASSERT_TRUE(QFile::setPermissions(
                copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther));
        }
        QDir().mkpath(files);
        chown(users, nobody);
        systemBus.emplace(testsupport::PrivateBus::Role::system);
        ASSERT_TRUE(systemBus->isRunning());
        authority.emplace(*systemBus);
        ASSERT_TRUE(authority->isReady());
        startHelper();
    }

    void TearDown() override {
        stopHelper();
        if (HasFailure()) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "helper's log:\n%s\n", file.readAll().constData());
            }
        }
    }

    // With `passwd` or `mounts`, the helper runs in a mount namespace of its own that sees that
    // file as /etc/passwd and what the shell commands `mounts` mounted there; the helper is then
    // the same process (unshare and the shell exec it).
    void startHelper(const QStringList& options = {}, const QString& passwd = {},
                     const QString& mounts = {}) {
        stopHelper();
        QFile::remove(socket);
        helper.setStandardErrorFile(log, QIODevice::Append);
        testsupport::endWithThisProcess(helper);
        const QStringList arguments =
            QStringList{QStringLiteral(ORVEL_HELPER_PATH), QStringLiteral("--socket"), socket,
                        QStringLiteral("--client"), application} +
            options;
        if (passwd.isEmpty() && mounts.isEmpty()) {
            helper.start(arguments.first(), arguments.mid(1));
        } else {
            QStringList steps;
            if (!passwd.isEmpty()) {
                steps << QStringLiteral("mount --bind '%1' /etc/passwd").arg(passwd);
            }
            if (!mounts.isEmpty()) {
                steps << mounts;
            }
            helper.start(
                QStringLiteral("unshare"),
                QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                            steps.join(QStringLiteral(" && ")) + QStringLiteral(" && exec \"$@\""),
                            QStringLiteral("helper")} +
                    arguments);
        }
        ASSERT_TRUE(helper.waitForStarted());
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return QFileInfo::exists(socket) || helper.state() == QProcess::NotRunning; },
            10000));
    }

    void stopHelper() {
        if (helper.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
            helper.waitForFinished();
        }
    }

    [[nodiscard]] bool helperIsAlive() const { return helper.state() == QProcess::Running; }

    // A path as the helper sees it in its own mount namespace.
    [[nodiscard]] QString seenByHelper(const QString& path) const {
        return QStringLiteral("/proc/%1/root").arg(helper.processId()) + path;
    }

    // Runs a shell command in the helper's mount namespace; whether it succeeded.
    [[nodiscard]] bool inHelpersMounts(const QString& command) const {
        return QProcess::execute(QStringLiteral("nsenter"),
                                 {QStringLiteral("-t"), QString::number(helper.processId()),
                                  QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  command}) == 0;
    }

    QString helperLog() const {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts `program` (the application by default) with the steps, as `user` when given.
    void startProbe(QProcess& process, const QStringList& steps,
                    std::optional<uid_t> user = std::nullopt, const QString& program = {}) {
        if (user) {
            process.setChildProcessModifier([account = *user] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(account) != 0 ||
                    ::setuid(account) != 0) {
                    ::_exit(127);
                }
                // After the change of user, which clears it: the probe ends with the test.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            });
        } else {
            testsupport::endWithThisProcess(process);
        }
        process.start(program.isEmpty() ? application : program, QStringList{socket} + steps);
    }

    // Runs `program` as `user` to its end, as the user's own rights allow; whether it succeeded.
    static bool runAs(uid_t user, const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setChildProcessModifier([user] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
                ::_exit(127);
            }
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        process.start(program, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // Runs the probe to its end; one line per step sent.
    QStringList probe(const QStringList& steps, std::optional<uid_t> user = std::nullopt,
                      const QString& program = {}) {
        QProcess process;
        startProbe(process, steps, user, program);
        EXPECT_TRUE(process.waitForFinished(60000));
        return QString::fromUtf8(process.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::optional<QString> token(const QString& path, std::optional<uid_t> user = std::nullopt) {
        const QStringList lines = probe({authorizeRequest(path)}, user);
        if (lines.size() != 1 || !reply(lines.first()).value(QStringLiteral("token")).isString()) {
            return std::nullopt;
        }
        return reply(lines.first()).value(QStringLiteral("token")).toString();
    }

    // Why the helper gives no token for `path` to `user` ("" when it gives one or says nothing).
    QString refusal(const QString& path, std::optional<uid_t> user = std::nullopt) {
        const QStringList lines = probe({authorizeRequest(path)}, user);
        return lines.size() == 1 ? reply(lines.first()).value(QStringLiteral("refusal")).toString()
                                 : QStringLiteral("no reply");
    }

    // Asks for `path` as `user` and, given a token, removes it: why the helper refused (when
    // authorising or removing), "removed", or else the removal's error.
    QString attempt(const QString& path, std::optional<uid_t> user) {
        const QJsonObject authorized = reply(probe({authorizeRequest(path)}, user).value(0));
        const QJsonValue issued = authorized.value(QStringLiteral("token"));
        if (!issued.isString()) {
            return authorized.value(QStringLiteral("refusal")).toString();
        }
        const QJsonObject removal =
            reply(probe({removeRequest(path, issued.toString())}, user).value(0));
        if (removal.value(QStringLiteral("removed")).toBool()) {
            return QStringLiteral("removed");
        }
        const QString refused = removal.value(QStringLiteral("refusal")).toString();
        return refused.isEmpty() ? removal.value(QStringLiteral("error")).toString() : refused;
    }

    void expectRefusedRemoval(const QString& path, const QString& token,
                              std::optional<uid_t> user = std::nullopt) {
        const QStringList lines = probe({removeRequest(path, token)}, user);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(reply(lines.first()).value(QStringLiteral("removed")).toBool());
        EXPECT_EQ(reply(lines.first()).value(QStringLiteral("error")).toString(),
                  QStringLiteral("Yetkisiz yol"));
    }

    // The helper answers the application at once.
    void expectServing(std::optional<uid_t> user = std::nullopt) {
        EXPECT_TRUE(helperIsAlive());
        const QStringList lines = probe({QString::fromUtf8(HelperRequest{}.encoded())}, user);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(reply(lines.first()).value(QStringLiteral("version")).toString(),
                  QStringLiteral("1"));
    }
};

} // namespace

// MARK: what the application is allowed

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
    EXPECT_EQ(
        probe({authorizeRequest(files + QStringLiteral("/item"))}, std::nullopt, copyElsewhere),
        QStringList{QStringLiteral("closed")});
    EXPECT_TRUE(exists(files + QStringLiteral("/item")));
    EXPECT_TRUE(authority->calls().isEmpty());
    // The application itself is still served.
    EXPECT_TRUE(token(files + QStringLiteral("/item")));
}

TEST_F(HelperBinary, AnApplicationThatOthersMayRewriteIsNotTrusted) {
    ASSERT_TRUE(QFile::setPermissions(application,
                                      QFile::permissions(application) | QFileDevice::WriteOther));
    EXPECT_EQ(probe({authorizeRequest(files + QStringLiteral("/item"))}),
              QStringList{QStringLiteral("closed")});
}

// MARK: the administrator decides

TEST_F(HelperBinary, EveryAuthorisationAsksPolkitAboutTheConnectingProcess) {
    const QString item = users + QStringLiteral("/item");
    touch(item);
    // The probe stays until told to go, so that its start time can be read.
    QProcess process;
    startProbe(process, {authorizeRequest(item), authorizeRequest(item), QStringLiteral("hold:0")},
               nobody);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return process.readAllStandardOutput().contains("held") || !process.isOpen(); },
        20000));
    const qint64 pid = process.processId();
    const auto startTime = ipc::processStartTime(static_cast<pid_t>(pid));
    process.closeWriteChannel();
    process.waitForFinished();
    ASSERT_TRUE(startTime);

    const QJsonArray calls = authority->calls();
    // The item is root's: for every authorisation, the site's rules for the first action are
    // asked, then the question whose message says what the item holds.
    ASSERT_EQ(calls.size(), 4) << "twice for every authorisation";
    for (const QJsonValue& asked : calls) {
        for (const char* key : {"kind", "pid", "startTime", "uid"}) {
            EXPECT_EQ(asked.toObject().value(QLatin1String(key)),
                      calls.at(1).toObject().value(QLatin1String(key)))
                << key;
        }
    }
    EXPECT_EQ(calls.at(0).toObject().value(QStringLiteral("action")).toString(),
              QStringLiteral("com.qelvoran.Orvel.delete-protected-item"));
    EXPECT_EQ(calls.at(0).toObject().value(QStringLiteral("flags")).toInt(), 0) << "rules alone";
    const QJsonObject call = calls.at(1).toObject();
    EXPECT_EQ(call.value(QStringLiteral("action")).toString(),
              QStringLiteral("com.qelvoran.Orvel.delete-protected-item-with-contents"));
    EXPECT_EQ(call.value(QStringLiteral("kind")).toString(), QStringLiteral("unix-process"));
    const auto typed = [&](const char* key) {
        const QJsonObject value = call.value(QLatin1String(key)).toObject();
        return value.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
               value.value(QStringLiteral("value")).toString();
    };
    EXPECT_EQ(typed("pid"), QStringLiteral("uint %1").arg(pid));
    EXPECT_EQ(typed("startTime"), QStringLiteral("qulonglong %1").arg(*startTime));
    EXPECT_EQ(typed("uid"), QStringLiteral("int %1").arg(nobody));
    EXPECT_EQ(call.value(QStringLiteral("flags")).toInt(), 1) << "interaction allowed";
    EXPECT_EQ(call.value(QStringLiteral("cancellation")).toString(), QString());
    // The administrator is told which item, for whom, and that it is root's; a name that would
    // break the dialog's lines or turn its writing direction is shown with those characters
    // written out.
    EXPECT_EQ(call.value(QStringLiteral("details")).toObject(),
              (QJsonObject{{QStringLiteral("path"), item},
                           {QStringLiteral("requester"), QStringLiteral("nobody (65534)")},
                           {QStringLiteral("entries"), QStringLiteral("1")},
                           {QStringLiteral("owners"), QStringLiteral("root (0): 1")},
                           {QStringLiteral("otherLinks"), QStringLiteral("0")},
                           {QStringLiteral("volumes"), QStringLiteral("0")},
                           // The message's clauses, of which none is said.
                           {QStringLiteral("otherLinks.en"), QString()},
                           {QStringLiteral("otherLinks.tr"), QString()},
                           {QStringLiteral("volumes.en"), QString()},
                           {QStringLiteral("volumes.tr"), QString()}}));
    const QString tricky = users + QStringLiteral("/a\nb\u202Ec");
    touch(tricky);
    chown(tricky, nobody);
    EXPECT_TRUE(token(tricky, nobody));
    EXPECT_EQ(authority->calls()
                  .last()
                  .toObject()
                  .value(QStringLiteral("details"))
                  .toObject()
                  .value(QStringLiteral("path"))
                  .toString(),
              users + QStringLiteral("/a\\u{000A}b\\u{202E}c"));
}

TEST_F(HelperBinary, NoNameForgesALineOfTheQuestionOrPushesItsCountsAway) {
    // A folder of the user's, with a file of root's in it, named with the characters that
    // authentication agents break lines at and a sentence of the question's own: shown as they
    // are, they would make a line of their own that reads as the item's counts.
    const QString sentence =
        QStringLiteral("It holds 1 entries, whose owners are nobody (65534): 1.");
    QString name = QStringLiteral("item") + QChar(0x2028) + sentence + QChar(0x2029);
    for (const char32_t separator :
         {U'\n', U'\r', U'\v', U'\f', U'\x1C', U'\x1D', U'\x1E', U'\x85', U'\u00A0', U'\u3000'}) {
        name += QString::fromUcs4(&separator, 1) + QLatin1Char('x');
    }
    const QString forged = users + QLatin1Char('/') + name;
    touch(forged + QStringLiteral("/roots"));
    chown(forged, nobody);
    // And one whose path is far longer than a dialog shows.
    QString deep = users;
    while (deep.size() < 3000) {
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    }
    touch(deep + QStringLiteral("/the-end"));

    const auto isShownAsIs = [](char32_t character) {
        switch (QChar::category(character)) {
        case QChar::Separator_Space:
            return character == U' ';
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return false;
        default:
            return true;
        }
    };
    for (const QString& path : {forged, deep + QStringLiteral("/the-end")}) {
        ASSERT_TRUE(token(path, nobody)) << path.left(80).toStdString();
        const QJsonObject call = authority->calls().last().toObject();
        const QString shownPath = call.value(QStringLiteral("details"))
                                      .toObject()
                                      .value(QStringLiteral("path"))
                                      .toString();
        EXPECT_LE(shownPath.size(), 240);
        EXPECT_TRUE(shownPath.startsWith(users + QLatin1Char('/'))) << shownPath.toStdString();
        const std::vector<ShownMessage> messages = shownMessages(call);
        ASSERT_EQ(messages.size(), 2U);
        for (const ShownMessage& message : messages) {
            // One paragraph, as the agent shows it: every character that is not a plain space
            // is one that is printed.
            for (const char32_t character : message.shown.toUcs4()) {
                EXPECT_TRUE(isShownAsIs(character))
                    << message.language.toStdString() << ": U+" << std::hex
                    << static_cast<std::uint32_t>(character) << " in "
                    << message.shown.toStdString();
            }
            // What the item holds is said first, and the path closes the message.
            EXPECT_TRUE(message.shown.endsWith(shownPath)) << message.shown.toStdString();
            const qsizetype counts = message.shown.indexOf(call.value(QStringLiteral("details"))
                                                               .toObject()
                                                               .value(QStringLiteral("owners"))
                                                               .toString());
            EXPECT_GE(counts, 0) << message.shown.toStdString();
            EXPECT_LT(counts, message.shown.size() - shownPath.size())
                << message.shown.toStdString();
        }
    }
    EXPECT_TRUE(authority->calls()
                    .last()
                    .toObject()
                    .value(QStringLiteral("details"))
                    .toObject()
                    .value(QStringLiteral("path"))
                    .toString()
                    .endsWith(QStringLiteral("/the-end")));

    // Each character that is not shown as it is, is written out; so is the escape's own
    // backslash, and the ellipsis that stands for what a long path leaves out.
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("two words"), QStringLiteral("two words")},
        {QStringLiteral("line") + QChar(0x2028) + QStringLiteral("para") + QChar(0x2029) +
             QStringLiteral("next") + QChar(0x85) + QStringLiteral("end"),
         QStringLiteral("line\\u{2028}para\\u{2029}next\\u{0085}end")},
        {QStringLiteral("nbsp") + QChar(0xA0) + QStringLiteral("wide") + QChar(0x3000) +
             QStringLiteral("zero") + QChar(0x200B),
         QStringLiteral("nbsp\\u{00A0}wide\\u{3000}zero\\u{200B}")},
        {QStringLiteral("tag") + QString::fromUcs4(U"\U000E0001") + QStringLiteral("smile") +
             QString::fromUcs4(U"\U0001F600"),
         QStringLiteral("tag\\u{E0001}smile") + QString::fromUcs4(U"\U0001F600")},
        {QStringLiteral("back\\u{2028}slash"), QStringLiteral("back\\\\u{2028}slash")},
        {QStringLiteral("dots") + QChar(0x2026), QStringLiteral("dots\\u{2026}")},
    };
    for (const auto& testCase : cases) {
        const QString path = users + QLatin1Char('/') + testCase.name;
        touch(path);
        chown(path, nobody);
        ASSERT_TRUE(token(path, nobody)) << testCase.shown.toStdString();
        EXPECT_EQ(authority->calls()
                      .last()
                      .toObject()
                      .value(QStringLiteral("details"))
                      .toObject()
                      .value(QStringLiteral("path"))
                      .toString(),
                  users + QLatin1Char('/') + testCase.shown);
    }
}

TEST_F(HelperBinary, ARuleForTheFirstActionGovernsTheRiskierItemsToo) {
    // A site's rule answers for com.qelvoran.Orvel.delete-protected-item (polkit's answer without
    // a dialog); the action that tells of what an item holds is left to what the authority says
    // of it, here after a dialog.
    const QString plainAction = QStringLiteral("com.qelvoran.Orvel.delete-protected-item");
    const QString tellingAction =
        QStringLiteral("com.qelvoran.Orvel.delete-protected-item-with-contents");
    const struct {
        const char* rule;    // the answer for the first action
        const char* telling; // for the second
        const char* refusal; // of an item with root's entries; "" for a token
        int asked;           // questions about that item
    } cases[] = {
        // Refused by the rule: no dialog, no token.
        {"no", "yes", "notAllowed", 1},
        // The default (authentication): the second action's own question decides.
        {"challenge", "yes", "", 2},
        {"challenge", "no", "notAllowed", 2},
        // Let through by the rule: the second action still asks.
        {"yes", "challenge", "notAllowed", 2},
        // No answer at all is no yes.
        {"error", "yes", "notAllowed", 1},
    };
    for (const auto& testCase : cases) {
        const std::string name = std::string(testCase.rule) + "/" + testCase.telling;
        authority->setActionAnswer(plainAction, QString::fromLatin1(testCase.rule));
        authority->setActionAnswer(tellingAction, QString::fromLatin1(testCase.telling));
        const QString mixed =
            users + QStringLiteral("/mixed-") + QString::fromLatin1(testCase.rule);
        touch(mixed + QStringLiteral("/roots"));
        chown(mixed, nobody);
        const qsizetype before = authority->calls().size();
        EXPECT_EQ(refusal(mixed, nobody), QString::fromLatin1(testCase.refusal)) << name;
        const QJsonArray calls = authority->calls();
        ASSERT_EQ(calls.size() - before, testCase.asked) << name;
        // The first question only asks the rules; the second may show the dialog.
        EXPECT_EQ(calls.at(before).toObject().value(QStringLiteral("action")).toString(),
                  plainAction)
            << name;
        EXPECT_EQ(calls.at(before).toObject().value(QStringLiteral("flags")).toInt(), 0) << name;
        if (testCase.asked == 2) {
            EXPECT_EQ(calls.at(before + 1).toObject().value(QStringLiteral("action")).toString(),
                      tellingAction)
                << name;
            EXPECT_EQ(calls.at(before + 1).toObject().value(QStringLiteral("flags")).toInt(), 1)
                << name;
        }
        EXPECT_TRUE(exists(mixed + QStringLiteral("/roots"))) << name;
    }
    // An item wholly the user's is asked about once, with the dialog, as before.
    authority->setActionAnswer(plainAction, QStringLiteral("yes"));
    const QString plain = users + QStringLiteral("/plain");
    touch(plain);
    chown(plain, nobody);
    const qsizetype before = authority->calls().size();
    EXPECT_TRUE(token(plain, nobody));
    ASSERT_EQ(authority->calls().size(), before + 1);
    EXPECT_EQ(authority->calls().last().toObject().value(QStringLiteral("flags")).toInt(), 1);
}

TEST_F(HelperBinary, AProcessThatTookOverTheRequestersNumberGetsNoToken) {
    // The connecting process hands its connection to a child and ends; a process of another user
    // running the same program takes over its number. The request is sent after that, or while
    // the administrator is being asked: either way the question and the token must be the
    // connecting process's, which is gone.
    const QString item = users + QStringLiteral("/item");
    touch(item);
    chown(item, nobody);
    const QString version = QString::fromUtf8(HelperRequest{}.encoded());
    const struct {
        const char* name;
        QStringList steps; // "@" stands for the meeting folder
        bool whileAsking;
    } cases[] = {
        {"taken over before the request",
         {version, QStringLiteral("detach:@"), authorizeRequest(item)},
         false},
        {"taken over while the administrator is asked",
         {QStringLiteral("send:") + authorizeRequest(item), QStringLiteral("detach:@"),
          QStringLiteral("read")},
         true},
    };
    for (const auto& testCase : cases) {
        const qsizetype askedBefore = authority->calls().size();
        QTemporaryDir meeting;
        ASSERT_EQ(::chmod(QFile::encodeName(meeting.path()).constData(), 0777), 0);
        const QString at = meeting.path();
        authority->setAnswer(testCase.whileAsking ? QStringLiteral("hold") : QStringLiteral("yes"));
        QProcess connecting;
        QStringList steps = testCase.steps;
        steps.replaceInStrings(QStringLiteral("@"), at);
        startProbe(connecting, steps, nobody);
        ASSERT_TRUE(connecting.waitForStarted());
        const auto pid = static_cast<pid_t>(connecting.processId());
        if (testCase.whileAsking) {
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return authority->calls().size() == askedBefore + 1; }, 10000))
                << testCase.name;
        } else {
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return connecting.canReadLine() || connecting.waitForReadyRead(100); },
                10000))
                << testCase.name;
        }
        touch(at + QStringLiteral("/leave"));
        ASSERT_TRUE(connecting.waitForFinished(10000)) << testCase.name;

        std::unique_ptr<QProcess> impostor;
        for (int attempt = 0; attempt < 50 && !impostor; ++attempt) {
            QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
            if (!last.open(QIODevice::WriteOnly) || last.write(QByteArray::number(pid - 1)) < 0) {
                GTEST_SKIP() << "process numbers cannot be steered here";
            }
            last.close();
            auto candidate = std::make_unique<QProcess>();
            startProbe(*candidate, {QStringLiteral("hold:0")}, someoneElse);
            ASSERT_TRUE(candidate->waitForStarted());
            if (candidate->processId() == pid) {
                impostor = std::move(candidate);
            } else {
                candidate->kill();
                candidate->waitForFinished();
            }
        }
        if (!impostor) {
            GTEST_SKIP() << "the connecting process's number went elsewhere";
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return impostor->readAllStandardOutput().contains("held"); }, 10000));
        if (testCase.whileAsking) {
            authority->setAnswer(QStringLiteral("yes"));
        }
        touch(at + QStringLiteral("/go"));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return QFileInfo::exists(at + QStringLiteral("/done")); }, 20000))
            << testCase.name;
        QFile out(at + QStringLiteral("/out"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << testCase.name;
        const QJsonObject answer = reply(QString::fromUtf8(out.readAll().trimmed()));
        EXPECT_FALSE(answer.value(QStringLiteral("token")).isString()) << testCase.name;
        EXPECT_EQ(answer.value(QStringLiteral("refusal")).toString(),
                  QStringLiteral("requesterChanged"))
            << testCase.name;
        EXPECT_EQ(authority->calls().size(), askedBefore + (testCase.whileAsking ? 1 : 0))
            << testCase.name << ": polkit is asked only about the process that connected";
        impostor->closeWriteChannel();
        impostor->waitForFinished();
    }
    EXPECT_TRUE(exists(item));
    expectServing(nobody);
}

TEST_F(HelperBinary, NoTokenWithoutTheAuthoritysYes) {
    // A plain local user running the installed program (with code of their own in it, for all
    // the helper can tell).
    startHelper({QStringLiteral("--authorization-timeout"), QStringLiteral("2000")});
    // In a folder of root's inside their own: what their own rights cannot remove.
    const QString item = users + QStringLiteral("/roots/item");
    touch(item);
    const struct {
        const char* answer;
        const char* logged;
    } cases[] = {
        {"no", "yönetici izin vermedi"},
        {"challenge", "yönetici kimlik doğrulaması yapılamadı"},
        {"error", "yönetici izni sorulamadı"},
        {"silent", "yönetici izni sorulamadı"},
    };
    for (const auto& testCase : cases) {
        authority->setAnswer(QString::fromLatin1(testCase.answer));
        EXPECT_EQ(token(item, nobody), std::nullopt) << testCase.answer;
        EXPECT_TRUE(helperLog().contains(QString::fromUtf8(testCase.logged))) << testCase.answer;
        expectRefusedRemoval(item, QStringLiteral("guessed"), nobody);
        EXPECT_TRUE(exists(item)) << testCase.answer;
    }
    authority->setAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(token(item, nobody));
    EXPECT_TRUE(helperIsAlive());
}

TEST_F(HelperBinary, WhatTheHelperCannotSeeIsRefusedBeforeTheAdministratorIsAsked) {
    // The requester runs in a mount namespace of their own, where a volume is mounted on a
    // folder of theirs with an item on it: the helper sees the folder empty. Beside it, paths
    // that are nowhere.
    const QString volume = users + QStringLiteral("/volume");
    ASSERT_TRUE(QDir().mkpath(volume));
    chown(volume, nobody);
    const QString hidden = volume + QStringLiteral("/item");
    const QStringList paths = {hidden, users + QStringLiteral("/absent"),
                               users + QStringLiteral("/absent/item")};
    QStringList steps;
    for (const QString& path : paths) {
        steps << authorizeRequest(path);
    }
    QProcess asking;
    asking.setChildProcessModifier(
        [point = QFile::encodeName(volume), item = QFile::encodeName(hidden)] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("orvel-test", point.constData(), "tmpfs", 0, "size=1m") != 0) {
                ::_exit(126);
            }
            const int file = ::open(item.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (file < 0 || ::fchown(file, nobody, nobody) != 0 || ::setgroups(0, nullptr) != 0 ||
                ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                ::_exit(127);
            }
            ::close(file);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    asking.start(application, QStringList{socket} + steps);
    ASSERT_TRUE(asking.waitForFinished(60000));
    if (asking.exitCode() == 126) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    const QStringList lines = QString::fromUtf8(asking.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), paths.size()) << asking.readAllStandardError().toStdString();
    for (qsizetype index = 0; index < paths.size(); ++index) {
        EXPECT_EQ(reply(lines.at(index)).value(QStringLiteral("refusal")).toString(),
                  QStringLiteral("notFound"))
            << paths.at(index).toStdString();
    }
    EXPECT_FALSE(exists(hidden)) << "the volume was the requester's alone";
    EXPECT_TRUE(authority->calls().isEmpty()) << "the administrator is asked nothing";
    expectServing(nobody);
}

TEST_F(HelperBinary, AnAuthorityThatTakesItsTimeHoldsUpNoOtherConnection) {
    authority->setAnswer(QStringLiteral("silent"));
    touch(files + QStringLiteral("/item"));
    QProcess waiting;
    startProbe(waiting, {authorizeRequest(files + QStringLiteral("/item"))});
    ASSERT_TRUE(testsupport::waitUntil([&] { return authority->calls().size() == 1; }, 10000));
    // The first request still waits for the administrator; another is answered meanwhile.
    expectServing();
    expectServing(nobody);
    EXPECT_EQ(waiting.state(), QProcess::Running);
    waiting.kill();
    waiting.waitForFinished();
}

// MARK: what a plain local user tries

TEST_F(HelperBinary, PathsTheChecksCouldReadOtherwiseEndTheConnection) {
    const QString victim = files + QStringLiteral("/victim");
    touch(victim + QStringLiteral("/inner"));
    chown(files, nobody);
    const QString withNul = victim + QChar(u'\0');
    const QString tooLong = files + QLatin1Char('/') + QString(5000, QLatin1Char('a'));
    for (const QString& path :
         {withNul, withNul + QStringLiteral("/x"), QString(), QStringLiteral("victim"),
          QStringLiteral("files/victim"), tooLong}) {
        const QString shown = QString(path).replace(QChar(u'\0'), QStringLiteral("\\0")).left(80);
        EXPECT_EQ(probe({authorizeRequest(path)}, nobody), QStringList{QStringLiteral("closed")})
            << shown.toStdString();
        EXPECT_EQ(probe({removeRequest(path, QStringLiteral("T"))}, nobody),
                  QStringList{QStringLiteral("closed")})
            << shown.toStdString();
    }
    EXPECT_TRUE(exists(victim + QStringLiteral("/inner")));
    EXPECT_TRUE(authority->calls().isEmpty());
    expectServing(nobody);
}

TEST_F(HelperBinary, OtherUsersEntriesInStickyFoldersAreNotTheirsToRemove) {
    // Real /tmp and /var/tmp, under names of this test's own.
    for (const QString& sticky : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        if (!QFileInfo(sticky).isDir()) {
            continue;
        }
        QTemporaryDir place(sticky + QStringLiteral("/orvel-helper-test-XXXXXX"));
        ASSERT_TRUE(place.isValid());
        const QString theirs = place.path();
        touch(theirs + QStringLiteral("/file"));
        chown(theirs + QStringLiteral("/file"), someoneElse);
        chown(theirs, someoneElse);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0755), 0);
        QTemporaryDir mine(sticky + QStringLiteral("/orvel-helper-test-XXXXXX"));
        touch(mine.path() + QStringLiteral("/file"));
        chown(mine.path() + QStringLiteral("/file"), nobody);
        chown(mine.path(), nobody);

        for (const QString& path : {theirs, theirs + QStringLiteral("/file")}) {
            EXPECT_EQ(token(path, nobody), std::nullopt) << path.toStdString();
            EXPECT_TRUE(exists(path));
        }
        // In the user's own sticky folder, someone else's item stays someone else's; the user's
        // own goes.
        ASSERT_EQ(::chmod(QFile::encodeName(mine.path()).constData(), 01777), 0);
        touch(mine.path() + QStringLiteral("/theirs"));
        chown(mine.path() + QStringLiteral("/theirs"), someoneElse);
        EXPECT_EQ(refusal(mine.path() + QStringLiteral("/theirs"), nobody),
                  QStringLiteral("otherUsersItem"));
        EXPECT_TRUE(exists(mine.path() + QStringLiteral("/theirs")));
        const QString own = mine.path() + QStringLiteral("/file");
        const auto issued = token(own, nobody);
        ASSERT_TRUE(issued);
        EXPECT_EQ(probe({removeRequest(own, *issued)}, nobody).size(), 1);
        EXPECT_FALSE(exists(own));
    }
}

TEST_F(HelperBinary, OnlyWhatIsTheRequestersGoesAndARefusalSaysWhy) {
    // Another user's folder with their file; a folder of the user's holding another user's file;
    // root's folder and a locked file of root's inside the user's own folder; and what lies in
    // /home for users the user database may not list (a directory service's) and for root.
    const QString theirs = users + QStringLiteral("/theirs");
    touch(theirs + QStringLiteral("/file"));
    chown(theirs + QStringLiteral("/file"), someoneElse);
    chown(theirs, someoneElse);
    const QString mixed = users + QStringLiteral("/mixed");
    touch(mixed + QStringLiteral("/deep/theirs"));
    touch(mixed + QStringLiteral("/mine"));
    chown(mixed, nobody);
    chown(mixed + QStringLiteral("/deep"), nobody);
    chown(mixed + QStringLiteral("/mine"), nobody);
    chown(mixed + QStringLiteral("/deep/theirs"), someoneElse);
    const QString roots = users + QStringLiteral("/roots");
    touch(roots + QStringLiteral("/file"));
    const QString locked = users + QStringLiteral("/locked");
    touch(locked);
    const bool flagsKept = addImmutableAttributes(locked, {true, false});

    std::optional<QTemporaryDir> directoryUsers;
    std::optional<QTemporaryDir> rootsInHome;
    if (QFileInfo(QStringLiteral("/home")).isDir()) {
        directoryUsers.emplace(QStringLiteral("/home/orvel-helper-test-XXXXXX"));
        rootsInHome.emplace(QStringLiteral("/home/orvel-helper-test-XXXXXX"));
        touch(directoryUsers->path() + QStringLiteral("/notes"));
        touch(directoryUsers->path() + QStringLiteral("/roots"));
        chown(directoryUsers->path() + QStringLiteral("/notes"), someoneElse + 1);
        chown(directoryUsers->path(), someoneElse + 1);
        ASSERT_EQ(::chmod(QFile::encodeName(directoryUsers->path()).constData(), 0755), 0);
        touch(rootsInHome->path() + QStringLiteral("/file"));
    }

    struct Case {
        QString path;
        QString refusal; // empty: removed
    };
    std::vector<Case> cases = {
        {theirs, QStringLiteral("otherUsersItem")},
        {theirs + QStringLiteral("/file"), QStringLiteral("otherUsersItem")},
        {mixed + QStringLiteral("/deep/theirs"), QStringLiteral("otherUsersItem")},
        {mixed, QStringLiteral("holdsOtherUsersEntries")},
        {mixed + QStringLiteral("/deep"), QStringLiteral("holdsOtherUsersEntries")},
        // In root's own folders in /tmp, nothing is the user's.
        {files, QStringLiteral("outsideOwnFolders")},
        {roots, {}},
        {mixed + QStringLiteral("/mine"), {}},
    };
    if (flagsKept) {
        cases.push_back({locked, {}});
    }
    if (directoryUsers) {
        const QString home = directoryUsers->path();
        cases.push_back({home, QStringLiteral("otherUsersItem")});
        cases.push_back({home + QStringLiteral("/notes"), QStringLiteral("otherUsersItem")});
        cases.push_back({home + QStringLiteral("/roots"), QStringLiteral("otherUsersItem")});
        cases.push_back({rootsInHome->path(), QStringLiteral("outsideOwnFolders")});
        cases.push_back(
            {rootsInHome->path() + QStringLiteral("/file"), QStringLiteral("outsideOwnFolders")});
    }
    for (const Case& testCase : cases) {
        const QStringList lines = probe({authorizeRequest(testCase.path)}, nobody);
        ASSERT_EQ(lines.size(), 1) << testCase.path.toStdString();
        const QJsonObject answer = reply(lines.first());
        EXPECT_EQ(answer.value(QStringLiteral("refusal")).toString(), testCase.refusal)
            << testCase.path.toStdString();
        const QJsonValue issued = answer.value(QStringLiteral("token"));
        EXPECT_EQ(issued.isString(), testCase.refusal.isEmpty()) << testCase.path.toStdString();
        if (issued.isString()) {
            const QStringList removal =
                probe({removeRequest(testCase.path, issued.toString())}, nobody);
            EXPECT_TRUE(reply(removal.value(0)).value(QStringLiteral("removed")).toBool())
                << testCase.path.toStdString() << ": " << removal.value(0).toStdString();
            EXPECT_FALSE(exists(testCase.path)) << testCase.path.toStdString();
        } else {
            EXPECT_TRUE(exists(testCase.path)) << testCase.path.toStdString();
        }
    }
    EXPECT_TRUE(exists(mixed + QStringLiteral("/deep/theirs")));
    EXPECT_TRUE(exists(theirs + QStringLiteral("/file")));
    const QJsonArray calls = authority->calls();
    EXPECT_EQ(std::ranges::count_if(
                  calls,
                  [](const QJsonValue& call) {
                      return call.toObject().value(QStringLiteral("flags")).toInt() == 1;
                  }),
              flagsKept ? 3 : 2)
        << "asked only about what may go";
}

TEST_F(HelperBinary, AnotherUsersEntryMovedIntoTheItemAfterAuthorisingStays) {
    // The user's folder is judged clean; before the removal another user's folder, with their
    // locked file, turns up inside it.
    const QString mine = users + QStringLiteral("/mine");
    touch(mine + QStringLiteral("/own"));
    chown(mine, nobody);
    const auto issued = token(mine, nobody);
    ASSERT_TRUE(issued);
    const QString theirs = mine + QStringLiteral("/theirs");
    touch(theirs + QStringLiteral("/file"));
    chown(theirs + QStringLiteral("/file"), someoneElse);
    chown(theirs, someoneElse);
    const bool flagsKept = addImmutableAttributes(theirs + QStringLiteral("/file"), {true, false});
    const QStringList lines = probe({removeRequest(mine, *issued)}, nobody);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(reply(lines.first()).value(QStringLiteral("removed")).toBool());
    EXPECT_EQ(reply(lines.first()).value(QStringLiteral("refusal")).toString(),
              QStringLiteral("holdsOtherUsersEntries"));
    EXPECT_TRUE(exists(theirs + QStringLiteral("/file")));
    EXPECT_FALSE(exists(mine + QStringLiteral("/own")));
    if (flagsKept) {
        EXPECT_EQ(readImmutableAttributes(theirs + QStringLiteral("/file")),
                  (ImmutableAttributes{true, false}))
            << "another user's flags stay as they were";
        static_cast<void>(clearImmutableAttributes(theirs + QStringLiteral("/file")));
    }
}

TEST_F(HelperBinary, TheYesCoversOnlyWhatTheAdministratorWasToldOf) {
    // The administrator is told of a folder of the user's that holds a folder of root's. Once
    // they agreed, another folder of root's, one the user could move (writable by all, in a
    // folder of the user's), with root's own folders and files inside, is renamed into the item.
    const QString mine = users + QStringLiteral("/mine");
    touch(mine + QStringLiteral("/own"));
    touch(mine + QStringLiteral("/told/file"));
    chown(mine, nobody);
    chown(mine + QStringLiteral("/own"), nobody);
    const QString movable = users + QStringLiteral("/movable");
    touch(movable + QStringLiteral("/kept/file"));
    ASSERT_EQ(::chmod(QFile::encodeName(movable).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(movable + QStringLiteral("/kept")).constData(), 0755), 0);

    const auto issued = token(mine, nobody);
    ASSERT_TRUE(issued);
    EXPECT_EQ(authority->calls()
                  .last()
                  .toObject()
                  .value(QStringLiteral("details"))
                  .toObject()
                  .value(QStringLiteral("owners"))
                  .toString(),
              QStringLiteral("root (0): 2, nobody (65534): 2"));
    // What the user's own rights allow: the folder is theirs to write, the moved one writable.
    QProcess moving;
    moving.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(127);
        }
    });
    moving.start(QStringLiteral("mv"), {movable, mine + QStringLiteral("/movable")});
    ASSERT_TRUE(moving.waitForFinished(10000));
    ASSERT_EQ(moving.exitCode(), 0) << moving.readAllStandardError().toStdString();

    const QJsonObject removal = reply(probe({removeRequest(mine, *issued)}, nobody).value(0));
    EXPECT_FALSE(removal.value(QStringLiteral("removed")).toBool());
    EXPECT_EQ(removal.value(QStringLiteral("refusal")).toString(),
              QStringLiteral("changedSinceAsked"));
    EXPECT_TRUE(QFileInfo(mine + QStringLiteral("/movable/kept/file")).isFile());
    // What the administrator was told of goes, and so does the user's own.
    EXPECT_FALSE(exists(mine + QStringLiteral("/told")));
    EXPECT_FALSE(exists(mine + QStringLiteral("/own")));
}

TEST_F(HelperBinary, TheRequestersHomeFolderGoesOnlyItemByItem) {
    // An account with a home folder of its own, in a user database that the helper alone reads
    // (its own mount namespace, with its own /etc/passwd).
    constexpr uid_t tester = 4343;
    // In a folder of the account's own in /tmp.
    QTemporaryDir homes;
    chown(homes.path(), tester);
    const QString home = QDir(homes.path()).canonicalPath() + QStringLiteral("/tester");
    touch(home + QStringLiteral("/roots/file"));
    touch(home + QStringLiteral("/notes"));
    chown(home, tester);
    chown(home + QStringLiteral("/notes"), tester);
    QFile system(QStringLiteral("/etc/passwd"));
    ASSERT_TRUE(system.open(QIODevice::ReadOnly));
    const QString passwd = base + QStringLiteral("/passwd");
    QFile database(passwd);
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(system.readAll() + "orvel-tester:x:4343:4343::" + QFile::encodeName(home) +
                   ":/bin/sh\n");
    database.close();
    startHelper({}, passwd);
    if (!helperIsAlive()) {
        GTEST_SKIP() << "no private mount namespace here";
    }

    EXPECT_EQ(refusal(home, tester), QStringLiteral("homeFolder"));
    EXPECT_TRUE(exists(home + QStringLiteral("/notes")));
    // What lies inside it goes, root's folder too.
    for (const QString& path : {home + QStringLiteral("/roots"), home + QStringLiteral("/notes")}) {
        const auto issued = token(path, tester);
        ASSERT_TRUE(issued) << path.toStdString();
        EXPECT_EQ(probe({removeRequest(path, *issued)}, tester).size(), 1);
        EXPECT_FALSE(exists(path)) << path.toStdString();
    }
    EXPECT_TRUE(exists(home));
}

TEST_F(HelperBinary, MountPlacesAndWhatLiesInTheRootAreRefused) {
    for (const char* path : {"/swapfile", "/vmlinuz", "/initrd.img", "/snap", "/nix", "/lost+found",
                             "/home", "/media", "/mnt", "/boot", "/tmp"}) {
        EXPECT_EQ(token(QString::fromLatin1(path), nobody), std::nullopt) << path;
    }
    for (const QString& mounts : {QStringLiteral("/mnt"), QStringLiteral("/media")}) {
        if (!QFileInfo(mounts).isDir()) {
            continue;
        }
        QTemporaryDir place(mounts + QStringLiteral("/orvel-helper-test-XXXXXX"));
        ASSERT_TRUE(place.isValid());
        touch(place.path() + QStringLiteral("/item"));
        EXPECT_EQ(token(place.path() + QStringLiteral("/item"), nobody), std::nullopt);
        EXPECT_EQ(token(place.path() + QStringLiteral("/item")), std::nullopt) << "nor for root";
        EXPECT_TRUE(exists(place.path() + QStringLiteral("/item")));
    }
    EXPECT_TRUE(authority->calls().isEmpty()) << "refused without asking the administrator";
}

// MARK: what another volume, another name or an unlisted home reaches

TEST_F(HelperBinary, AVolumeMountedInTheUsersFolderIsNotTheirs) {
    // In the helper's own mount namespace: a folder of root's (shared data, a backup) bound into
    // a folder of the user's, and a volume of its own mounted there.
    const QString shared = base + QStringLiteral("/shared");
    touch(shared + QStringLiteral("/data/file"));
    const QString mine = users + QStringLiteral("/mine");
    for (const char* point : {"/bound", "/disk", "/later"}) {
        ASSERT_TRUE(QDir().mkpath(mine + QLatin1String(point)));
        chown(mine + QLatin1String(point), nobody);
    }
    touch(mine + QStringLiteral("/own"));
    chown(mine + QStringLiteral("/own"), nobody);
    chown(mine, nobody);
    const QString volumeFile = mine + QStringLiteral("/disk/data/file");
    startHelper({}, {},
                QStringLiteral("mount --bind '%1' '%2/bound' && "
                               "mount -t tmpfs -o mode=0755,size=1m orvel-test '%2/disk' && "
                               "mkdir '%2/disk/data' && echo volume > '%3'")
                    .arg(shared, mine, volumeFile));
    if (!helperIsAlive()) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    ASSERT_TRUE(QFileInfo::exists(seenByHelper(volumeFile)));

    const struct {
        QString path;
        QString refusal;
    } cases[] = {
        {mine + QStringLiteral("/bound"), QStringLiteral("mountPoint")},
        {mine + QStringLiteral("/disk"), QStringLiteral("mountPoint")},
        // What the volumes hold is root's, and the user's folder above them makes it no more
        // the user's than it is in /tmp.
        {mine + QStringLiteral("/bound/data"), QStringLiteral("outsideOwnFolders")},
        {volumeFile, QStringLiteral("outsideOwnFolders")},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(attempt(testCase.path, nobody), testCase.refusal) << testCase.path.toStdString();
    }
    EXPECT_TRUE(authority->calls().isEmpty()) << "refused before the administrator is asked";

    // Mounted once the administrator agreed: the removal finds it.
    const auto issued = token(mine + QStringLiteral("/later"), nobody);
    ASSERT_TRUE(issued);
    ASSERT_TRUE(inHelpersMounts(QStringLiteral("mount --bind '%1' '%2/later'").arg(shared, mine)));
    const QJsonObject later =
        reply(probe({removeRequest(mine + QStringLiteral("/later"), *issued)}, nobody).value(0));
    EXPECT_FALSE(later.value(QStringLiteral("removed")).toBool());
    EXPECT_EQ(later.value(QStringLiteral("refusal")).toString(), QStringLiteral("mountPoint"));

    // The folder that holds them goes, all but the volumes, which stay as they are: the
    // administrator is told of them beforehand, and the row says why the folder stayed.
    EXPECT_EQ(attempt(mine, nobody), QStringLiteral("mountPoint"));
    const QJsonObject told =
        authority->calls().last().toObject().value(QStringLiteral("details")).toObject();
    EXPECT_EQ(told.value(QStringLiteral("path")).toString(), mine);
    EXPECT_EQ(told.value(QStringLiteral("volumes")).toString(), QStringLiteral("3"));
    EXPECT_EQ(told.value(QStringLiteral("owners")).toString(), QStringLiteral("nobody (65534): 2"))
        << "a volume's own folder is none of the item's entries";
    EXPECT_FALSE(exists(mine + QStringLiteral("/own")));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/data/file")).isFile());
    EXPECT_TRUE(QFileInfo(seenByHelper(volumeFile)).isFile());
    expectServing(nobody);
}

TEST_F(HelperBinary, AFileBoundOntoAFileInTheItemIsAVolume) {
    // In the helper's own mount namespace, a file of root's (shared data) is bound onto a file of
    // the user's inside their folder.
    const QString shared = base + QStringLiteral("/shared");
    touch(shared + QStringLiteral("/data"));
    const QString mine = users + QStringLiteral("/mine");
    for (const char* entry : {"/own", "/bound"}) {
        touch(mine + QLatin1String(entry));
        chown(mine + QLatin1String(entry), nobody);
    }
    chown(mine, nobody);
    startHelper({}, {}, QStringLiteral("mount --bind '%1/data' '%2/bound'").arg(shared, mine));
    if (!helperIsAlive()) {
        GTEST_SKIP() << "no private mount namespace here";
    }

    EXPECT_EQ(attempt(mine + QStringLiteral("/bound"), nobody), QStringLiteral("mountPoint"));
    // The folder goes, all but the bound file, of which the administrator is told as a volume:
    // it is none of the item's entries, nor root's.
    EXPECT_EQ(attempt(mine, nobody), QStringLiteral("mountPoint"));
    const QJsonObject told =
        authority->calls().last().toObject().value(QStringLiteral("details")).toObject();
    EXPECT_EQ(told.value(QStringLiteral("volumes")).toString(), QStringLiteral("1"));
    EXPECT_EQ(told.value(QStringLiteral("owners")).toString(), QStringLiteral("nobody (65534): 2"));
    const std::vector<ShownMessage> messages = shownMessages(authority->calls().last().toObject());
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.front().shown.startsWith(
        QStringLiteral("The item to delete holds 2 entries, whose owners are nobody (65534): 2; 1 "
                       "volumes mounted inside it stay as they are. ")))
        << messages.front().shown.toStdString();
    EXPECT_FALSE(exists(mine + QStringLiteral("/own")));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/data")).isFile());
    EXPECT_TRUE(QFileInfo(seenByHelper(mine + QStringLiteral("/bound"))).isFile());
    expectServing(nobody);
}

TEST_F(HelperBinary, ANameInTheUsersFolderUnlocksNoFileOfRootsElsewhere) {
    // Files of root's outside the user's folders have second names in them, alone and inside a
    // folder of the user's, made before the files were locked (a locked file takes no new name).
    const QString precious = base + QStringLiteral("/precious");
    const QString mine = users + QStringLiteral("/mine");
    touch(precious + QStringLiteral("/locked"));
    touch(precious + QStringLiteral("/appending"));
    touch(mine + QStringLiteral("/box/own"));
    for (const char* path : {"", "/box", "/box/own"}) {
        chown(mine + QLatin1String(path), nobody);
    }
    const auto name = [](const QString& existing, const QString& another) {
        return ::link(QFile::encodeName(existing).constData(),
                      QFile::encodeName(another).constData()) == 0;
    };
    ASSERT_TRUE(name(precious + QStringLiteral("/locked"), mine + QStringLiteral("/locked")));
    ASSERT_TRUE(
        name(precious + QStringLiteral("/appending"), mine + QStringLiteral("/box/appending")));
    const ImmutableAttributes lockedFlags{true, false};
    const ImmutableAttributes appendingFlags{false, true};
    if (!addImmutableAttributes(precious + QStringLiteral("/locked"), lockedFlags) ||
        !addImmutableAttributes(precious + QStringLiteral("/appending"), appendingFlags)) {
        GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
    }
    const struct Unlock {
        QString precious;
        ~Unlock() {
            static_cast<void>(clearImmutableAttributes(precious + QStringLiteral("/locked")));
            static_cast<void>(clearImmutableAttributes(precious + QStringLiteral("/appending")));
        }
    } unlockAtEnd{precious};
    const auto expectLocked = [&](const char* when) {
        EXPECT_EQ(readImmutableAttributes(precious + QStringLiteral("/locked")), lockedFlags)
            << when;
        EXPECT_EQ(readImmutableAttributes(precious + QStringLiteral("/appending")), appendingFlags)
            << when;
    };

    for (const QString& path : {mine + QStringLiteral("/locked"), mine + QStringLiteral("/box")}) {
        EXPECT_EQ(attempt(path, nobody), QStringLiteral("linkedElsewhere")) << path.toStdString();
    }
    expectLocked("asked for the names");
    EXPECT_TRUE(exists(mine + QStringLiteral("/locked")));
    EXPECT_TRUE(exists(mine + QStringLiteral("/box/appending")));

    // A second name that turns up in the folder once the administrator agreed stays, locked,
    // while the rest goes.
    const QString appending = precious + QStringLiteral("/appending");
    const QString secondName = mine + QStringLiteral("/box/appending");
    ASSERT_TRUE(clearImmutableAttributes(appending));
    ASSERT_EQ(::unlink(QFile::encodeName(secondName).constData()), 0);
    ASSERT_TRUE(addImmutableAttributes(appending, appendingFlags));
    const auto admitted = token(mine + QStringLiteral("/box"), nobody);
    ASSERT_TRUE(admitted);
    ASSERT_TRUE(clearImmutableAttributes(appending));
    ASSERT_TRUE(name(appending, secondName));
    ASSERT_TRUE(addImmutableAttributes(appending, appendingFlags));
    const QJsonObject removal =
        reply(probe({removeRequest(mine + QStringLiteral("/box"), *admitted)}, nobody).value(0));
    EXPECT_FALSE(removal.value(QStringLiteral("removed")).toBool());
    EXPECT_EQ(removal.value(QStringLiteral("refusal")).toString(),
              QStringLiteral("changedSinceAsked"));
    EXPECT_FALSE(exists(mine + QStringLiteral("/box/own")));
    EXPECT_TRUE(exists(mine + QStringLiteral("/box/appending")));
    expectLocked("removing the folder");
}

TEST_F(HelperBinary, FilesOfRootsWhoseNamesAllLieInsideTheItemGoWithIt) {
    // Snapshots that root made in the user's folder: each file of root's has one name in every
    // snapshot, and the snapshots lie together in one folder of the user's.
    const QString snapshots = users + QStringLiteral("/snapshots");
    touch(snapshots + QStringLiteral("/1/data"));
    ASSERT_TRUE(QDir().mkpath(snapshots + QStringLiteral("/2")));
    ASSERT_EQ(::link(QFile::encodeName(snapshots + QStringLiteral("/1/data")).constData(),
                     QFile::encodeName(snapshots + QStringLiteral("/2/data")).constData()),
              0);
    chown(snapshots, nobody);
    // Locked, where the file system keeps the flag: the helper's own reason to be asked.
    static_cast<void>(addImmutableAttributes(snapshots + QStringLiteral("/1/data"), {true, false}));
    const struct Unlock {
        QString file;
        ~Unlock() { static_cast<void>(clearImmutableAttributes(file)); }
    } unlockAtEnd{snapshots + QStringLiteral("/2/data")};

    const struct {
        QString path;
        QString outcome;
    } cases[] = {
        // One snapshot alone: the file's other name lies outside it.
        {snapshots + QStringLiteral("/1"), QStringLiteral("linkedElsewhere")},
        // All the snapshots: every name of the file goes with the item.
        {snapshots, QStringLiteral("removed")},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(attempt(testCase.path, nobody), testCase.outcome) << testCase.path.toStdString();
    }
    EXPECT_FALSE(exists(snapshots));
}

TEST_F(HelperBinary, AFileWhoseOtherNameLeftTheItemAfterTheYesKeepsItsNamesAndFlags) {
    // A locked file of root's has two names in a folder of the user's: one directly in it, one
    // in a sub-folder of the user's own. The administrator is told of the file and agrees; then
    // the user moves the sub-folder, second name and all, out of the item.
    const struct {
        const char* name;
        ImmutableAttributes flags;
    } cases[] = {{"immutable", {true, false}}, {"append-only", {false, true}}};
    for (const auto& testCase : cases) {
        const QString mine = users + QStringLiteral("/mine-") + QLatin1String(testCase.name);
        const QString away = users + QStringLiteral("/away-") + QLatin1String(testCase.name);
        touch(mine + QStringLiteral("/locked"));
        ASSERT_TRUE(QDir().mkpath(mine + QStringLiteral("/sub")));
        ASSERT_EQ(::link(QFile::encodeName(mine + QStringLiteral("/locked")).constData(),
                         QFile::encodeName(mine + QStringLiteral("/sub/twin")).constData()),
                  0);
        chown(mine, nobody);
        chown(mine + QStringLiteral("/sub"), nobody);
        if (!addImmutableAttributes(mine + QStringLiteral("/locked"), testCase.flags)) {
            GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
        }
        const struct Unlock {
            QStringList names;
            ~Unlock() {
                for (const QString& name : names) {
                    static_cast<void>(clearImmutableAttributes(name));
                }
            }
        } unlockAtEnd{{mine + QStringLiteral("/locked"), away + QStringLiteral("/twin")}};

        const auto issued = token(mine, nobody);
        ASSERT_TRUE(issued) << testCase.name;
        ASSERT_TRUE(runAs(nobody, QStringLiteral("mv"), {mine + QStringLiteral("/sub"), away}))
            << testCase.name;
        const QJsonObject removal = reply(probe({removeRequest(mine, *issued)}, nobody).value(0));
        EXPECT_FALSE(removal.value(QStringLiteral("removed")).toBool()) << testCase.name;
        EXPECT_EQ(removal.value(QStringLiteral("refusal")).toString(),
                  QStringLiteral("changedSinceAsked"))
            << testCase.name;
        // The file stays whole: its name in the item, and its flags, which the name outside
        // shares.
        EXPECT_TRUE(exists(mine + QStringLiteral("/locked"))) << testCase.name;
        EXPECT_EQ(readImmutableAttributes(away + QStringLiteral("/twin")), testCase.flags)
            << testCase.name;
    }
    expectServing(nobody);
}

TEST_F(HelperBinary, ASubFolderMovedOutAndBackDuringTheRemovalTakesNoUnlockedFileAlong) {
    // A folder of the user's holds locked files of root's: each with a second name in the
    // user's own sub-folder, and more with their one name there. While the helper removes the
    // folder, the user moves the sub-folder out of it and back, over and over: whatever the
    // helper unlocked and then could not remove, because it was outside at the time, must not
    // stay unlocked.
    const QString item = users + QStringLiteral("/item");
    const QString away = users + QStringLiteral("/away");
    constexpr int files = 20;
    const ImmutableAttributes locked{true, false};
    const auto lockedEntries = [&] {
        QStringList found;
        for (const QString& folder :
             {item + QStringLiteral("/shared"), item + QStringLiteral("/sub"), away}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                found << folder + QLatin1Char('/') + name;
            }
        }
        return found;
    };
    const auto cleanUp = [&] {
        for (const QString& entry : lockedEntries()) {
            static_cast<void>(clearImmutableAttributes(entry));
        }
        QDir(item).removeRecursively();
        QDir(away).removeRecursively();
    };
    const struct CleanUp {
        std::function<void()> clean;
        ~CleanUp() { clean(); }
    } cleanUpAtEnd{cleanUp};

    for (int round = 0; round < 25 && !HasFailure(); ++round) {
        ASSERT_TRUE(QDir().mkpath(item + QStringLiteral("/shared")));
        ASSERT_TRUE(QDir().mkpath(item + QStringLiteral("/sub")));
        for (const char* folder : {"", "/shared", "/sub"}) {
            chown(item + QLatin1String(folder), nobody);
        }
        for (int index = 0; index < files; ++index) {
            const QString shared = item + QStringLiteral("/shared/f%1").arg(index);
            const QString alone = item + QStringLiteral("/sub/alone%1").arg(index);
            touch(shared);
            touch(alone);
            ASSERT_EQ(
                ::link(QFile::encodeName(shared).constData(),
                       QFile::encodeName(item + QStringLiteral("/sub/f%1").arg(index)).constData()),
                0);
            if (!addImmutableAttributes(shared, locked) || !addImmutableAttributes(alone, locked)) {
                GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
            }
        }
        const auto issued = token(item, nobody);
        ASSERT_TRUE(issued);
        const int usersAt = ::open(QFile::encodeName(users).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int itemAt = ::open(QFile::encodeName(item).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(usersAt, 0);
        ASSERT_GE(itemAt, 0);
        std::atomic<bool> moving = true;
        std::thread mover([&] {
            while (moving) {
                ::renameat(itemAt, "sub", usersAt, "away");
                ::renameat(usersAt, "away", itemAt, "sub");
            }
        });
        const QJsonObject removal = reply(probe({removeRequest(item, *issued)}, nobody).value(0));
        moving = false;
        mover.join();
        ::close(itemAt);
        ::close(usersAt);

        for (const QString& entry : lockedEntries()) {
            EXPECT_EQ(readImmutableAttributes(entry), locked)
                << "round " << round << ": " << entry.toStdString() << " stayed unlocked ("
                << QJsonDocument(removal).toJson(QJsonDocument::Compact).toStdString() << ")";
        }
        cleanUp();
    }
    expectServing(nobody);
}

TEST_F(HelperBinary, AFolderInAFolderOfHomesIsNeverRemovedWhole) {
    // An account that the user database does not list (its directory service is down) has a
    // home in /home; an account whose home the database puts elsewhere (a home moved) still has
    // its old one beside it. Each is the account's own, and only what lies inside goes.
    constexpr uid_t unlisted = 4444;
    constexpr uid_t tester = 4343;
    if (::getpwuid(unlisted) != nullptr) {
        GTEST_SKIP() << "the user database lists the account the test takes as unlisted";
    }
    const auto expectGoesItemByItem = [&](const QString& home, uid_t user) {
        EXPECT_EQ(attempt(home, user), QStringLiteral("homeFolder")) << home.toStdString();
        EXPECT_TRUE(exists(home + QStringLiteral("/notes"))) << home.toStdString();
        for (const char* inside : {"/notes", "/roots"}) {
            EXPECT_EQ(attempt(home + QLatin1String(inside), user), QStringLiteral("removed"))
                << home.toStdString() << inside;
        }
        EXPECT_TRUE(exists(home)) << home.toStdString();
    };
    const auto makeHome = [&](const QString& home, uid_t user) {
        touch(home + QStringLiteral("/notes"));
        touch(home + QStringLiteral("/roots/file"));
        chown(home + QStringLiteral("/notes"), user);
        chown(home, user);
    };

    if (QFileInfo(QStringLiteral("/home")).isDir()) {
        QTemporaryDir unlistedHome(QStringLiteral("/home/orvel-helper-test-XXXXXX"));
        ASSERT_TRUE(unlistedHome.isValid());
        makeHome(unlistedHome.path(), unlisted);
        expectGoesItemByItem(unlistedHome.path(), unlisted);
    }

    QTemporaryDir homes;
    chown(homes.path(), tester);
    const QString holder = QDir(homes.path()).canonicalPath();
    makeHome(holder + QStringLiteral("/old"), tester);
    QDir().mkpath(holder + QStringLiteral("/tester"));
    chown(holder + QStringLiteral("/tester"), tester);
    QFile system(QStringLiteral("/etc/passwd"));
    ASSERT_TRUE(system.open(QIODevice::ReadOnly));
    const QString passwd = base + QStringLiteral("/passwd");
    QFile database(passwd);
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(system.readAll() + "orvel-tester:x:4343:4343::" +
                   QFile::encodeName(holder + QStringLiteral("/tester")) + ":/bin/sh\n");
    database.close();
    startHelper({}, passwd);
    if (!helperIsAlive()) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    expectGoesItemByItem(holder + QStringLiteral("/old"), tester);
}

TEST_F(HelperBinary, TheAdministratorIsToldWhatAnItemHoldsBeyondTheUsersOwn) {
    // A folder of the user's holding their file with a second name and a folder of root's with
    // a file that has two names in it; a folder of the user's with only a file of root's in it;
    // a folder wholly the user's.
    const QString mixed = users + QStringLiteral("/mixed");
    touch(mixed + QStringLiteral("/own"));
    touch(mixed + QStringLiteral("/roots/file"));
    chown(mixed, nobody);
    chown(mixed + QStringLiteral("/own"), nobody);
    const auto name = [](const QString& existing, const QString& another) {
        return ::link(QFile::encodeName(existing).constData(),
                      QFile::encodeName(another).constData()) == 0;
    };
    ASSERT_TRUE(name(mixed + QStringLiteral("/own"), mixed + QStringLiteral("/twin")));
    ASSERT_TRUE(name(mixed + QStringLiteral("/roots/file"), mixed + QStringLiteral("/roots/twin")));
    const QString lone = users + QStringLiteral("/lone");
    touch(lone + QStringLiteral("/file"));
    chown(lone, nobody);
    const QString plain = users + QStringLiteral("/plain");
    touch(plain + QStringLiteral("/own"));
    chown(plain, nobody);
    chown(plain + QStringLiteral("/own"), nobody);

    const auto told = [](const char* entries, const char* owners, const char* otherLinks) {
        return QJsonObject{{QStringLiteral("entries"), QLatin1String(entries)},
                           {QStringLiteral("owners"), QLatin1String(owners)},
                           {QStringLiteral("otherLinks"), QLatin1String(otherLinks)},
                           {QStringLiteral("volumes"), QStringLiteral("0")}};
    };
    // What the agent shows, in English and in Turkish: "@" stands for the path.
    const struct {
        QString path;
        QJsonObject told; // beyond the path and the requester
        QString english;
        QString turkish;
    } cases[] = {
        // Files are counted, not their names; a count of none is not said.
        {mixed, told("6", "root (0): 3, nobody (65534): 3", "2"),
         QStringLiteral("The item to delete holds 6 entries, whose owners are root (0): 3, nobody "
                        "(65534): 3; 2 of them are files with other names too. Authentication is "
                        "required to delete it for nobody (65534), which their own rights cannot "
                        "remove: @"),
         QStringLiteral("Silinecek öğenin içinde 6 öğe var, sahipleri: root (0): 3, nobody "
                        "(65534): 3; bunların 2 tanesi başka adları da olan dosya. nobody (65534) "
                        "için, kendi yetkilerinin silemediği bu öğeyi silmek üzere kimlik "
                        "doğrulaması gerekiyor: @")},
        {mixed + QStringLiteral("/roots"), told("3", "root (0): 3", "1"),
         QStringLiteral("The item to delete holds 3 entries, whose owners are root (0): 3; 1 of "
                        "them are files with other names too. Authentication is required to "
                        "delete it for nobody (65534), which their own rights cannot remove: @"),
         QStringLiteral("Silinecek öğenin içinde 3 öğe var, sahipleri: root (0): 3; bunların 1 "
                        "tanesi başka adları da olan dosya. nobody (65534) için, kendi "
                        "yetkilerinin silemediği bu öğeyi silmek üzere kimlik doğrulaması "
                        "gerekiyor: @")},
        {mixed + QStringLiteral("/own"), told("1", "nobody (65534): 1", "1"), {}, {}},
        {lone, told("2", "root (0): 1, nobody (65534): 1", "0"),
         QStringLiteral("The item to delete holds 2 entries, whose owners are root (0): 1, nobody "
                        "(65534): 1. Authentication is required to delete it for nobody (65534), "
                        "which their own rights cannot remove: @"),
         QStringLiteral("Silinecek öğenin içinde 2 öğe var, sahipleri: root (0): 1, nobody "
                        "(65534): 1. nobody (65534) için, kendi yetkilerinin silemediği bu öğeyi "
                        "silmek üzere kimlik doğrulaması gerekiyor: @")},
        {plain,
         {},
         QStringLiteral("Authentication is required to delete @ for nobody (65534), which their "
                        "own rights cannot remove."),
         QStringLiteral("nobody (65534) için, kendi yetkilerinin silemediği @ öğesini silmek "
                        "üzere kimlik doğrulaması gerekiyor.")},
    };
    for (const auto& testCase : cases) {
        const std::string name = testCase.path.toStdString();
        ASSERT_TRUE(token(testCase.path, nobody)) << name;
        const QJsonObject call = authority->calls().last().toObject();
        const QJsonObject details = call.value(QStringLiteral("details")).toObject();
        QJsonObject expected = testCase.told;
        expected.insert(QStringLiteral("path"), testCase.path);
        expected.insert(QStringLiteral("requester"), QStringLiteral("nobody (65534)"));
        for (const QString& key : expected.keys()) {
            EXPECT_EQ(details.value(key), expected.value(key)) << name << ": " << key.toStdString();
        }
        EXPECT_EQ(call.value(QStringLiteral("action")).toString(),
                  testCase.told.isEmpty()
                      ? QStringLiteral("com.qelvoran.Orvel.delete-protected-item")
                      : QStringLiteral("com.qelvoran.Orvel.delete-protected-item-with-contents"))
            << name;
        // Not every agent shows the details: the message itself says everything told, in every
        // language, and leaves no placeholder unfilled.
        const std::vector<ShownMessage> messages = shownMessages(call);
        EXPECT_EQ(messages.size(), 2U) << name;
        for (const ShownMessage& message : messages) {
            EXPECT_FALSE(message.shown.contains(QStringLiteral("$(")))
                << message.shown.toStdString();
            const QString said = message.language == u"tr" ? testCase.turkish : testCase.english;
            if (!said.isEmpty()) {
                EXPECT_EQ(message.shown, QString(said).replace(u'@', testCase.path))
                    << message.language.toStdString();
            }
        }
    }
}

// MARK: what held, and stays so

TEST_F(HelperBinary, TokensAdmitOneRemovalOfTheirOwnPathByTheirOwnUser) {
    const QString item = files + QStringLiteral("/item");
    const QString other = files + QStringLiteral("/other");
    touch(item);
    touch(other);
    const auto issued = token(item);
    ASSERT_TRUE(issued);
    expectRefusedRemoval(other, *issued);
    EXPECT_TRUE(exists(other));
    expectRefusedRemoval(item, QStringLiteral("00000000-0000-0000-0000-000000000000"));
    expectRefusedRemoval(item, *issued, nobody); // issued to root
    EXPECT_TRUE(exists(item));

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

TEST_F(HelperBinary, FoldersAndNamesExchangedWithLinksInALoopNeverLeadElsewhere) {
    // Over and over, a plain user's folder trades places with a link to a precious folder that is
    // not theirs, and an item in another folder of theirs with a link to the precious item, while
    // the helper is asked to remove what lies there. Every exchange goes through opened folders,
    // so the test itself never follows a link.
    const QString precious = base + QStringLiteral("/precious");
    touch(precious + QStringLiteral("/victim/inner"));
    const QString parentSwapped = users + QStringLiteral("/mine");
    const QString nameSwapped = users + QStringLiteral("/own");
    QDir().mkpath(parentSwapped + QStringLiteral("/victim"));
    QDir().mkpath(nameSwapped + QStringLiteral("/victim"));
    ASSERT_TRUE(QFile::link(precious, users + QStringLiteral("/decoy")));
    ASSERT_TRUE(QFile::link(precious + QStringLiteral("/victim"),
                            nameSwapped + QStringLiteral("/victim-link")));
    const auto openFolder = [](const QString& path) {
        return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    };
    const int usersAt = openFolder(users);
    const int mineAt = openFolder(parentSwapped);
    const int ownAt = openFolder(nameSwapped);
    ASSERT_GE(usersAt, 0);
    ASSERT_GE(mineAt, 0);
    ASSERT_GE(ownAt, 0);
    const QByteArray preciousVictim = QFile::encodeName(precious + QStringLiteral("/victim"));
    std::atomic<bool> swapping = true;
    std::thread swapper([&] {
        while (swapping) {
            ::mkdirat(mineAt, "victim", 0755);
            ::mkdirat(ownAt, "victim", 0755);
            ::symlinkat(preciousVictim.constData(), ownAt, "victim-link");
            ::renameat2(usersAt, "mine", usersAt, "decoy", RENAME_EXCHANGE);
            ::renameat2(ownAt, "victim", ownAt, "victim-link", RENAME_EXCHANGE);
        }
    });
    for (int round = 0; round < 20; ++round) {
        QStringList paths;
        QStringList steps;
        for (int pair = 0; pair < 10; ++pair) {
            for (const QString& folder : {parentSwapped, nameSwapped}) {
                paths << folder + QStringLiteral("/victim");
                steps << authorizeRequest(paths.last());
            }
        }
        const QStringList lines = probe(steps, nobody);
        // The round's removals go on one connection, one after the other, while the swapping
        // goes on: as many tries at the race as separate programs would make, without the cost
        // of starting one for each.
        QStringList removals;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QJsonValue issued = reply(lines.at(index)).value(QStringLiteral("token"));
            if (issued.isString()) {
                removals << removeRequest(paths.at(index), issued.toString());
            }
        }
        if (!removals.isEmpty()) {
            probe(removals, nobody);
        }
    }
    swapping = false;
    swapper.join();
    for (const int folder : {usersAt, mineAt, ownAt}) {
        ::close(folder);
    }
    EXPECT_TRUE(QFileInfo(precious + QStringLiteral("/victim/inner")).isFile());
}

TEST_F(HelperBinary, AFolderInsideTheItemSwappedForALinkLeadsNoFlagClearingOutside) {
    // Files of root's outside the item, locked as the system's own are, bear the names of locked
    // files inside a folder of the item. While the helper clears the item's flags and removes it,
    // that folder trades places with a link to the outside folder, over and over.
    const QString precious = base + QStringLiteral("/precious");
    const QString item = users + QStringLiteral("/item");
    QStringList names;
    for (int index = 0; index < 40; ++index) {
        names << QStringLiteral("locked%1").arg(index);
        touch(precious + QLatin1Char('/') + names.last());
        if (!addImmutableAttributes(precious + QLatin1Char('/') + names.last(), {true, true})) {
            GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
        }
    }
    const auto unlockAll = [&] {
        for (const QString& name : names) {
            static_cast<void>(clearImmutableAttributes(precious + QLatin1Char('/') + name));
        }
    };
    const struct Unlock {
        std::function<void()> unlock;
        ~Unlock() { unlock(); }
    } unlockAtEnd{unlockAll};

    int removedRounds = 0;
    for (int round = 0; round < 25; ++round) {
        ASSERT_TRUE(QDir().mkpath(item + QStringLiteral("/inner")));
        chown(item, nobody);
        chown(item + QStringLiteral("/inner"), nobody);
        for (const QString& name : names) {
            touch(item + QStringLiteral("/inner/") + name);
            ASSERT_TRUE(
                addImmutableAttributes(item + QStringLiteral("/inner/") + name, {true, false}));
        }
        ASSERT_TRUE(QFile::link(precious, item + QStringLiteral("/decoy")));
        const int itemAt = ::open(QFile::encodeName(item).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(itemAt, 0);
        std::atomic<bool> swapping = true;
        std::thread swapper([&] {
            while (swapping) {
                ::renameat2(itemAt, "inner", itemAt, "decoy", RENAME_EXCHANGE);
            }
        });
        const auto issued = token(item, nobody);
        if (issued) {
            probe({removeRequest(item, *issued)}, nobody);
        }
        swapping = false;
        swapper.join();
        removedRounds += exists(item) ? 0 : 1;
        // What the helper left of the item goes: the link to the outside first, then the flags
        // of the folder's files under whichever name it now has.
        for (const char* name : {"inner", "decoy"}) {
            struct stat status {};
            if (::fstatat(itemAt, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode)) {
                ::unlinkat(itemAt, name, 0);
            }
        }
        ::close(itemAt);
        for (const QString& folder : {QStringLiteral("/inner/"), QStringLiteral("/decoy/")}) {
            for (const QString& name : names) {
                static_cast<void>(clearImmutableAttributes(item + folder + name));
            }
        }
        ASSERT_TRUE(!exists(item) || QDir(item).removeRecursively());

        for (const QString& name : names) {
            EXPECT_EQ(readImmutableAttributes(precious + QLatin1Char('/') + name),
                      (ImmutableAttributes{true, true}))
                << "round " << round << ": " << name.toStdString();
        }
        if (HasFailure()) {
            break;
        }
    }
    // The item itself, flags and all, is the helper's to remove.
    EXPECT_GT(removedRounds, 0);
    expectServing(nobody);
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

// MARK: the helper stays bounded

TEST_F(HelperBinary, UnusedTokensAreBoundedOldestFirst) {
    // One connection asks for more tokens than it may hold: the oldest goes.
    QStringList items;
    QStringList steps;
    for (int index = 0; index <= PrivilegedPathAllowlist::defaultPerIssuer; ++index) {
        items << files + QStringLiteral("/item%1").arg(index);
        touch(items.last());
        steps << authorizeRequest(items.last());
    }
    const QStringList lines = probe(steps);
    ASSERT_EQ(lines.size(), items.size());
    expectRefusedRemoval(items.first(),
                         reply(lines.first()).value(QStringLiteral("token")).toString());
    EXPECT_TRUE(exists(items.first()));
    EXPECT_TRUE(
        reply(probe({removeRequest(items.last(),
                                   reply(lines.last()).value(QStringLiteral("token")).toString())})
                  .value(0))
            .value(QStringLiteral("removed"))
            .toBool());

    // Thousands of tokens for paths near the longest allowed leave the memory where it was.
    QString deep = files;
    while (deep.size() < 3700) {
        deep += QLatin1Char('/') + QString(250, QLatin1Char('d'));
    }
    ASSERT_TRUE(QDir().mkpath(deep));
    const qint64 before = statusField(helper.processId(), "VmRSS");
#ifndef __SANITIZE_ADDRESS__
    constexpr int connections = 80;
#else
    // Without the memory figure (below) a few connections' worth shows the limits hold; the
    // thousands are for the figure, and each is a round trip to the authority.
    constexpr int connections = 8;
#endif
    for (int connection = 0; connection < connections; ++connection) {
        QStringList many;
        for (int index = 0; index < 75; ++index) {
            // The helper gives tokens only for what is there.
            const QString item = deep + QStringLiteral("/%1-%2").arg(connection).arg(index);
            touch(item);
            many << authorizeRequest(item);
        }
        const QStringList answers = probe(many);
        ASSERT_EQ(answers.size(), 75);
        ASSERT_TRUE(reply(answers.last()).value(QStringLiteral("token")).isString())
            << answers.last().toStdString();
    }
    const qint64 after = statusField(helper.processId(), "VmRSS");
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(after - before, 16 * 1024) << before << " kB before, " << after << " kB after";
#else
    // AddressSanitizer keeps freed memory in quarantine, so the resident size says nothing of
    // what the helper holds; the token limits above still are checked.
    static_cast<void>(before);
    static_cast<void>(after);
#endif
    expectServing();
}

TEST_F(HelperBinary, AThousandIdleConnectionsKeepNoRequestWaiting) {
    // A connection that has sent nothing yet is idle once its first request's deadline passed.
    startHelper({QStringLiteral("--request-timeout"), QStringLiteral("1000")});
    const qsizetype descriptorsBefore = openDescriptors(helper.processId());
    QProcess holder;
    startProbe(holder, {QStringLiteral("hold:1000")}, nobody);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return holder.readAllStandardOutput().contains("held"); }, 30000));

    // A request of another user, and one of the same user, are served while they are held.
    const QString item = files + QStringLiteral("/item");
    touch(item);
    const auto issued = token(item);
    ASSERT_TRUE(issued);
    EXPECT_TRUE(reply(probe({removeRequest(item, *issued)}).value(0))
                    .value(QStringLiteral("removed"))
                    .toBool());
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    expectServing(nobody);

    const qint64 threads = statusField(helper.processId(), "Threads");
    const qsizetype descriptors = openDescriptors(helper.processId());
    EXPECT_GT(threads, 0);
    EXPECT_LE(threads, 48);
    EXPECT_LE(descriptors, descriptorsBefore + 40);
    holder.closeWriteChannel();
    holder.waitForFinished();
    expectServing();
}

TEST_F(HelperBinary, AConnectionIsNotDisplacedBeforeItsFirstRequestCouldArrive) {
    // A user's four connections, each to send its request a little after connecting; meanwhile
    // a fifth of the same user arrives. The newcomer is refused, and the four are answered.
    // The four send only once the newcomer was refused: had they sent before it arrived (a
    // process starts slowly on a loaded machine), they would have been between requests, and
    // rightly displaced. Their first request's deadline is long for the same reason.
    startHelper({QStringLiteral("--request-timeout"), QStringLiteral("60000")});
    const QString version = QString::fromUtf8(HelperRequest{}.encoded());
    QProcess early;
    startProbe(early, {QStringLiteral("fresh:3:") + version}, nobody);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return early.canReadLine() || early.waitForReadyRead(100); }, 30000));
    ASSERT_EQ(early.readLine().trimmed(), QByteArray("opened"));
    EXPECT_EQ(probe({version}, nobody), QStringList{QStringLiteral("closed")});
    early.write("\n");
    early.closeWriteChannel();
    ASSERT_TRUE(early.waitForFinished(20000));
    const QStringList answers =
        QString::fromUtf8(early.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(answers.size(), 4);
    for (const QString& answer : answers) {
        EXPECT_EQ(reply(answer).value(QStringLiteral("version")).toString(), QStringLiteral("1"))
            << answer.toStdString();
    }
    expectServing(nobody);
}

TEST_F(HelperBinary, AnswersAwaitedFromTheAdministratorTakeNoPlaceOfOthers) {
    // Eight accounts each ask four questions at once, and the administrator answers none.
    authority->setAnswer(QStringLiteral("hold"));
    constexpr int accounts = 8;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> askers;
    for (int index = 0; index < accounts; ++index) {
        const auto account = static_cast<uid_t>(5001 + index);
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString item = QDir(folders.back()->path()).canonicalPath() + QStringLiteral("/item");
        touch(item);
        chown(item, account);
        chown(folders.back()->path(), account);
        askers.push_back(std::make_unique<QProcess>());
        startProbe(*askers.back(), {QStringLiteral("flood:3:") + authorizeRequest(item)}, account);
    }
    for (const auto& asker : askers) {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return asker->readAllStandardOutput().contains("sent"); }, 10000));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return authority->calls().size() >= 16; }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(authority->calls().size(), 16) << "two of each account's questions wait, no more";

    // Another user is served meanwhile, and told at once that no more questions are taken.
    expectServing(nobody);
    const QString item = users + QStringLiteral("/item");
    touch(item);
    chown(item, nobody);
    EXPECT_EQ(refusal(item, nobody), QStringLiteral("busy"));
    EXPECT_LE(statusField(helper.processId(), "Threads"), 64);

    authority->setAnswer(QStringLiteral("no"));
    for (const auto& asker : askers) {
        asker->closeWriteChannel();
        asker->waitForFinished();
    }
    authority->setAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(token(item, nobody));
}

TEST_F(HelperBinary, ARequestMustArriveWholeWithinItsDeadline) {
    startHelper({QStringLiteral("--request-timeout"), QStringLiteral("1000")});
    const QString request = QString::fromUtf8(HelperRequest{}.encoded());
    // One byte every 300 ms would take seconds: the helper hangs up after one.
    const QStringList lines = probe({QStringLiteral("drip:300:") + request}, nobody);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("closed after")))
        << lines.first().toStdString();
    EXPECT_NE(lines.first(), QStringLiteral("closed after %1 bytes").arg(request.size() + 4));
    EXPECT_TRUE(helperLog().contains(QStringLiteral("bozuk istek")));
    expectServing(nobody);
}

TEST_F(HelperBinary, AnIdleKeptConnectionIsClosedQuietly) {
    startHelper({QStringLiteral("--idle-timeout"), QStringLiteral("300")});
    const QString request = QString::fromUtf8(HelperRequest{}.encoded());
    const QStringList lines = probe({request, QStringLiteral("idle:20000")});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), QStringLiteral("closed"));
    EXPECT_FALSE(helperLog().contains(QStringLiteral("bozuk istek"))) << helperLog().toStdString();
    expectServing();
}

TEST_F(HelperBinary, UnderSocketActivationItServesOnThePassedSocket) {
    const QString activator = QStringLiteral("/usr/bin/systemd-socket-activate");
    if (!QFileInfo(activator).isExecutable()) {
        GTEST_SKIP() << "systemd-socket-activate is not installed";
    }
    stopHelper();
    QFile::remove(socket);
    // The activator binds the socket, then becomes the helper when the first client connects,
    // passing the socket as systemd does (LISTEN_FDS).
    QProcess activated;
    activated.setProcessChannelMode(QProcess::ForwardedChannels);
    testsupport::endWithThisProcess(activated);
    // It passes on only the environment it is told to: the bus polkit answers on.
    activated.start(activator,
                    {QStringLiteral("--listen=") + socket,
                     QStringLiteral("--setenv=DBUS_SYSTEM_BUS_ADDRESS"),
                     QStringLiteral(ORVEL_HELPER_PATH), QStringLiteral("--client"), application});
    ASSERT_TRUE(activated.waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(socket); }, 10000));
    const QString item = files + QStringLiteral("/item");
    touch(item);
    // The socket's file is there once the activator has bound it, a moment before it listens:
    // a connection in between is refused, so the request is made again until one is answered.
    std::optional<QString> issued;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            issued = token(item);
            return issued.has_value();
        },
        10000));
    if (issued) {
        EXPECT_EQ(probe({removeRequest(item, *issued)}).size(), 1);
        EXPECT_FALSE(exists(item));
    }
    ::kill(static_cast<pid_t>(activated.processId()), SIGKILL);
    activated.waitForFinished();
}
