#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvel::testsupport {

// The path of a Python interpreter that has tkinter, or empty where there is none. The
// interpreter itself, not "python3" on the path: that may be a version manager's shim, a shell
// script that starts dozens of processes before Python, which on a loaded machine takes longer
// than the Tk program's own start.
inline QString pythonWithTk() {
    QProcess asked;
    asked.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys, tkinter; print(sys.executable)")});
    if (asked.waitForFinished(120000) && asked.exitStatus() == QProcess::NormalExit &&
        asked.exitCode() == 0) {
        return QString::fromLocal8Bit(asked.readAllStandardOutput()).trimmed();
    }
    return {};
}

} // namespace orvel::testsupport
