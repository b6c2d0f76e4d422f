// A process killed while it writes settings leaves a domain file that loads whole and holds the
// record before or after the write in progress, never a mix.

#include "OrvelCore/SettingsStore.h"

#include "OrvelBase/FileUserDefaults.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Kills the child by its own process id when a test ends early.
class ChildProcess final {
public:
    ChildProcess() = default;
    ~ChildProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }
    QProcess& operator*() { return m_process; }
    QProcess* operator->() { return &m_process; }

private:
    QProcess m_process;
};

// The round number every field of a loaded record agrees on, or nothing when they disagree.
std::optional<std::int64_t> roundOf(const Settings& s) {
    const std::int64_t n = s.maximumTitleLength;
    QStringList ids;
    for (std::int64_t k = 0; k < n % 40; ++k) {
        ids.append(u"uygulama.%1.%2"_s.arg(n).arg(k));
    }
    std::optional<QString> browser;
    if (n % 3 != 0) {
        browser = QString::number(n);
    }
    const bool consistent =
        s.upcomingLimit == n && s.pomodoroStreak == n &&
        s.pomodoroLastDay == Date(static_cast<double>(n) + 0.5) && s.notchEnabled == (n % 2 == 0) &&
        s.browserBundleIdentifier == browser && s.clipboardExcludedBundleIDs == ids;
    return consistent ? std::optional(n) : std::nullopt;
}

} // namespace

TEST(SettingsCrashSafety, KilledWritersLeaveTheRecordBeforeOrAfter) {
    testsupport::TemporaryHome home;
    const QString path = FileUserDefaults::standardFilePath(u"com.qelvoran.Orvel"_s);
    constexpr int rounds = 60;
    std::int64_t firstNumber = 1;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ChildProcess child;
        child->setProgram(QStringLiteral(ORVEL_SETTINGS_WRITER));
        child->setArguments({path, QString::number(firstNumber)});
        child->setProcessChannelMode(QProcess::SeparateChannels);
        child->start();
        ASSERT_TRUE(child->waitForStarted(10000));

        // Kill after a random number of finished writes, while the next one is under way.
        const int writesBeforeKill = QRandomGenerator::global()->bounded(1, 6);
        QByteArray output;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                output += child->readAllStandardOutput();
                return output.count('\n') >= writesBeforeKill ||
                       child->state() == QProcess::NotRunning;
            },
            20000))
            << child->readAllStandardError().constData();
        ASSERT_EQ(child->state(), QProcess::Running) << child->readAllStandardError().constData();
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(10000));
        output += child->readAllStandardOutput();

        const QList<QByteArray> lines = output.trimmed().split('\n');
        const std::int64_t lastFinished = lines.last().toLongLong();

        FileUserDefaults defaults(path);
        ASSERT_TRUE(defaults.loadReport().problems.isEmpty())
            << defaults.loadReport().problems.join(u"; "_s).toStdString();
        const auto loaded = roundOf(SettingsCodec::load(defaults));
        ASSERT_TRUE(loaded.has_value()) << "the domain holds a mix of two records";
        EXPECT_TRUE(*loaded == lastFinished || *loaded == lastFinished + 1)
            << "loaded " << *loaded << " after " << lastFinished;
        firstNumber = lastFinished + 2;
    }
    const QStringList kept =
        QDir(QFileInfo(path).absolutePath()).entryList({u"*.unreadable-*"_s}, QDir::Files);
    EXPECT_TRUE(kept.isEmpty());
}
