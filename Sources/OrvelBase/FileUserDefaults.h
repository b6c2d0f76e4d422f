#pragma once

#include "OrvelBase/UserDefaults.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <thread>

namespace orvel {

// A domain kept in one file. Changes take effect in memory at once and are written by a worker
// thread, newest state first (a burst of changes costs one write), each write atomic: the file
// holds the domain before a change or after it, never a mix, whenever the process dies.
//
// Only a regular file (or a link to one) within the size bound is read, and never in a way that
// can block: a file that cannot be read or parsed, and anything else found at the path (a link to
// a device, a named pipe, a folder), is moved aside under a new name (never overwritten), the
// error is logged, and the domain starts with the entries that could be read. Temporary copies of
// the file that a write cut short by a kill left behind are removed at start. A change that would
// make the file larger than the bound is refused, so the domain never writes a file it would not
// read back.
class FileUserDefaults final : public UserDefaults {
    Q_OBJECT
public:
    struct LoadReport {
        bool fileExisted = false;
        // Where a damaged or unreadable file was moved to.
        std::optional<QString> setAsidePath;
        // Empty when the file (if any) was read whole.
        QStringList problems;
    };

    // Far above any real domain (a few kilobytes), yet small enough that a file swollen by
    // some fault is neither held in memory for the session nor rewritten at every change: a
    // larger file is treated as damaged.
    static constexpr qint64 defaultMaximumFileSize = 4 * 1024 * 1024;

    // "<XDG config folder>/Orvel/<domain>.cbor".
    [[nodiscard]] static QString standardFilePath(const QString& domain);

    explicit FileUserDefaults(QString filePath, qint64 maximumFileSize = defaultMaximumFileSize);
    // Writes what is still pending before it returns.
    ~FileUserDefaults() override;

    [[nodiscard]] std::optional<QVariant> object(const QString& key) const override;
    [[nodiscard]] QVariantMap dictionaryRepresentation() const override;
    bool update(const QVariantMap& values, const QStringList& removals) override;

    // Waits until every change made so far is on disk; false when the last write failed or the
    // domain cannot be written this session (a damaged file could not be moved aside).
    bool synchronize();

    [[nodiscard]] const LoadReport& loadReport() const { return m_report; }
    [[nodiscard]] const QString& filePath() const { return m_filePath; }

private:
    void removeStaleTemporaryCopies();
    void load();
    void setAside();
    void writerLoop();
    bool writeFile(const QByteArray& bytes);

    const QString m_filePath;
    const qint64 m_maximumFileSize;
    LoadReport m_report;

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    QVariantMap m_values;
    // The accepted domain as the writer writes it: encoded once, when its size is checked.
    QByteArray m_encodedValues;
    std::uint64_t m_requestedGeneration = 0;
    std::uint64_t m_writtenGeneration = 0;
    bool m_lastWriteSucceeded = true;
    bool m_writable = true;
    bool m_stopping = false;
    // Touched by the writer thread only.
    bool m_reportedWriteFailure = false;
    std::thread m_writer;
};

} // namespace orvel
