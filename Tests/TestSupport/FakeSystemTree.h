#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel::testsupport {

// A /proc, /sys and /dev of the test's own in a fresh temporary folder, for the readers that take
// their roots as arguments. Paths are relative to the tree's root ("proc/42/stat",
// "sys/class/backlight/acpi_video0/brightness"); a file written again replaces what was there, so
// a test can rewrite the kernel's view between two readings. A step that fails fails the test.
class FakeSystemTree final {
public:
    FakeSystemTree() { EXPECT_TRUE(m_root.isValid()); }

    [[nodiscard]] QString path() const { return m_root.path(); }
    [[nodiscard]] QString filePath(const QString& relative) const {
        return m_root.path() + u'/' + relative;
    }
    // The tree's "proc", "sys" and "dev" folders.
    [[nodiscard]] SystemStatsRoots roots() const {
        return {filePath(QStringLiteral("proc")), filePath(QStringLiteral("sys")),
                filePath(QStringLiteral("dev"))};
    }

    // Writes `text` to the file, making the folders above it.
    void write(const QString& relative, const QByteArray& text) const {
        const QString path = filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(text), text.size()) << path.toStdString();
    }
    // Makes the folder and those above it.
    void makeFolder(const QString& relative) const {
        ASSERT_TRUE(QDir().mkpath(filePath(relative))) << relative.toStdString();
    }
    // A symbolic link at `relative` to `target`, written as given (relative targets stay
    // relative), making the folders above it.
    void link(const QString& target, const QString& relative) const {
        const QString path = filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
        ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
    }
    void remove(const QString& relative) const { QFile::remove(filePath(relative)); }

private:
    QTemporaryDir m_root;
};

} // namespace orvel::testsupport
