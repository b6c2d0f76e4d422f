#include "TestSupport/VirtualDisplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs the probe program on `display` and returns its report.
QJsonObject probeOverlay(const QByteArray& display, const QStringList& arguments = {}) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(ORVEL_OVERLAY_X11_PROBE), arguments);
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

} // namespace

TEST(OverlayOnX11, EachWindowAsksToStayAboveFullScreenOnEveryWorkspace) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    const QJsonObject report = probeOverlay(display.name());
    const QJsonArray screens = report.value(QStringLiteral("screens")).toArray();
    const QJsonArray windows = report.value(QStringLiteral("windows")).toArray();
    ASSERT_FALSE(screens.isEmpty());
    ASSERT_EQ(windows.size(), screens.size());
    for (qsizetype index = 0; index < windows.size(); ++index) {
        const QJsonObject window = windows.at(index).toObject();
        QStringList states;
        for (const QJsonValue& state : window.value(QStringLiteral("states")).toArray()) {
            states.append(state.toString());
        }
        for (const char* expected :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_STICKY",
              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
            EXPECT_TRUE(states.contains(QString::fromLatin1(expected))) << expected;
        }
        EXPECT_EQ(window.value(QStringLiteral("desktop")).toDouble(), 4294967295.0);
        // Managed by the window manager (which then honours the states), not bypassing it.
        EXPECT_FALSE(window.value(QStringLiteral("overrideRedirect")).toBool());
        EXPECT_TRUE(window.value(QStringLiteral("mapped")).toBool());
        EXPECT_EQ(window.value(QStringLiteral("geometry")).toArray(), screens.at(index).toArray());
    }
}
