#pragma once

#include "TestSupport/ApplicationRun.h"

#include <QString>

namespace orvel::testsupport {

// What the notch shows, as its "notch" action's state tells it ("state:calm", "tab:…").
inline QString notchState(const ApplicationRun& run) {
    return run.stateEntries(QStringLiteral("notch")).join(QLatin1Char(' '));
}

} // namespace orvel::testsupport
