#pragma once

#include "NotchModules/Shelf/ShelfModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/Workspace/InProcessFileRevealer.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <mutex>

namespace orvel::shelftest {

// Records the usage events sent while it lives.
class UsageEvents final {
public:
    UsageEvents();
    ~UsageEvents();
    UsageEvents(const UsageEvents&) = delete;
    UsageEvents& operator=(const UsageEvents&) = delete;

    [[nodiscard]] QStringList names() const;
    // Marks a point in the sequence (to check what came before a callback).
    void mark(const QString& label);

private:
    struct Reporter;
    std::shared_ptr<Reporter> m_reporter;
    std::shared_ptr<UsageReporting> m_previous;
};

// A real folder with files the shelf can hold.
class ShelfFolder final {
public:
    // A file named `name` (folders below are made as needed), as a file URL.
    QUrl file(const QString& name);
    [[nodiscard]] QString path(const QString& name) const { return m_dir.filePath(name); }
    [[nodiscard]] QUrl url(const QString& name) const {
        return QUrl::fromLocalFile(m_dir.filePath(name));
    }
    // A symbolic link `name` to `target` (both inside the folder).
    QUrl link(const QString& name, const QString& target);

private:
    QTemporaryDir m_dir;
};

// A shelf on a manual clock with recording workspace and file manager, on the local file
// system. Its lane runs the file-system work at once on the test's thread; the answer arrives
// when the scheduler runs what was posted (`add` and `prune` do).
struct ShelfHarness {
    ShelfHarness();
    std::unique_ptr<ShelfModule> make();

    // Drops `urls` on the shelf and lets the answer arrive; answers how many items were made.
    int add(ShelfModule& shelf, const QList<QUrl>& urls);
    // pruneMissing, with its answer arrived.
    void prune(ShelfModule& shelf);

    ManualScheduler scheduler;
    Date origin = Date::fromUnix(1'773'000'000);
    std::shared_ptr<InProcessWorkspace> workspace = std::make_shared<InProcessWorkspace>();
    std::shared_ptr<InProcessFileRevealer> revealer = std::make_shared<InProcessFileRevealer>();
    ShelfFolder folder;
};

// The view drawn over the notch's black, written for a person to look at.
QImage render(QWidget& view, QSize size, const QString& name);

} // namespace orvel::shelftest
