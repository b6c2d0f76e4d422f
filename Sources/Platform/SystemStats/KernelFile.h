#pragma once

#include <QByteArray>
#include <QString>

namespace orvel {

// Reads a whole file with plain open(2)/read(2) into `contents`, keeping its capacity between
// calls. /proc and /sys files report a size of 0, so the file is read until the end however
// long it turns out to be. False when the file cannot be opened or read (`contents` is then
// empty).
bool readKernelFile(const QByteArray& nativePath, QByteArray& contents);

// One kernel file read again and again: the path is encoded once, and the buffer keeps its
// capacity, so a steady reader allocates nothing after its first read. Not for concurrent use.
class KernelFile final {
public:
    explicit KernelFile(const QString& path);

    // The whole text, or false when the file cannot be read. Valid until the next read.
    [[nodiscard]] bool read();
    [[nodiscard]] const QByteArray& contents() const { return m_contents; }
    [[nodiscard]] const QByteArray& nativePath() const { return m_path; }

private:
    QByteArray m_path;
    QByteArray m_contents;
};

} // namespace orvel
