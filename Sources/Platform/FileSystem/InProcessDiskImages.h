#pragma once

#include "Platform/FileSystem/DiskImages.h"

#include <QStringList>

#include <mutex>

namespace orvel {

// Disk images a test attaches by mount point; detaching one that is attached succeeds unless the
// test made detaching fail. Every call is recorded. Safe to use from several threads.
class InProcessDiskImages final : public DiskImages {
public:
    void attach(const QString& mountPoint);
    void setDetachFails(bool fails);
    [[nodiscard]] QStringList attached() const;
    [[nodiscard]] QStringList detachCalls() const;

    bool detach(const QString& mountPoint) override;

private:
    mutable std::mutex m_mutex;
    QStringList m_attached;
    QStringList m_calls;
    bool m_fails = false;
};

} // namespace orvel
