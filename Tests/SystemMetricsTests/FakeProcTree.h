#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel::testing {

// A /proc, /sys and /dev laid out in a temporary folder, whose files the tests rewrite between
// samples.
class FakeProcTree {
public:
    SystemStatsRoots roots() const {
        return {m_root.path() + QStringLiteral("/proc"), m_root.path() + QStringLiteral("/sys"),
                m_root.path() + QStringLiteral("/dev")};
    }

    void write(const QString& relative, const QByteArray& text) {
        const QString path = m_root.path() + u'/' + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void remove(const QString& relative) { QFile::remove(m_root.path() + u'/' + relative); }

private:
    QTemporaryDir m_root;
};

} // namespace orvel::testing
