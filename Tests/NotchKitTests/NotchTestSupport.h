#pragma once

#include "OrvelCore/Usage.h"
#include "Platform/Screens/ScreenList.h"

#include <QList>
#include <QMutex>
#include <QRect>
#include <QString>

#include <memory>

namespace orvel::notchtest {

// Records the usage events sent while it is installed as the process-wide reporter.
class UsageLog final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        const QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    QList<UsageEvent> events() {
        const QMutexLocker lock(&m_mutex);
        return m_events;
    }
    void clear() {
        const QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

private:
    QMutex m_mutex;
    QList<UsageEvent> m_events;
};

// Installs a UsageLog for its lifetime and puts the silent reporter back afterwards.
class UsageCapture final {
public:
    UsageCapture()
        : m_log(std::make_shared<UsageLog>()) {
        Usage::setReporter(m_log);
    }
    ~UsageCapture() { Usage::setReporter(nullptr); }
    UsageCapture(const UsageCapture&) = delete;
    UsageCapture& operator=(const UsageCapture&) = delete;
    UsageLog& log() { return *m_log; }

private:
    std::shared_ptr<UsageLog> m_log;
};

// A screen report with the given name, geometry, reserved top band, scale and safe-area inset.
inline ScreenReport screenReport(const QString& name, const QRect& geometry, int menuBar,
                                 double scale = 1, double inset = 0) {
    ScreenReport report;
    report.name = name;
    report.geometry = geometry;
    report.availableGeometry = geometry.adjusted(0, menuBar, 0, 0);
    report.scale = scale;
    report.topSafeAreaInset = inset;
    return report;
}

// A built-in panel with a housing `inset` high whose strips beside it end at `leftEnd` and start
// at `rightStart` (x of the windowing system).
inline ScreenReport notchedReport(const QRect& geometry, double inset, int leftEnd, int rightStart,
                                  int menuBar, double scale = 1) {
    ScreenReport report = screenReport(QStringLiteral("eDP-1"), geometry, menuBar, scale, inset);
    const int strip = static_cast<int>(inset);
    report.auxiliaryTopLeftArea = QRect(geometry.x(), geometry.y(), leftEnd - geometry.x(), strip);
    report.auxiliaryTopRightArea =
        QRect(rightStart, geometry.y(), geometry.x() + geometry.width() - rightStart, strip);
    return report;
}

} // namespace orvel::notchtest
