#pragma once

#include "Platform/Workspace/FileRevealer.h"
#include "Platform/Workspace/Workspace.h"

#include <QDBusConnection>

#include <memory>

namespace orvel {

// Reveals files through the file manager's org.freedesktop.FileManager1 service on the session
// bus (ShowItems). Where no file manager answers (nothing owns or activates the name, or the
// call fails), the files' folders are opened with the workspace instead, so the user still
// lands next to the file.
class FreedesktopFileRevealer final : public FileRevealer {
public:
    static constexpr int callTimeoutMilliseconds = 10'000;

    // On the session bus; `workspace` (required) opens the folders.
    explicit FreedesktopFileRevealer(std::shared_ptr<Workspace> workspace);
    FreedesktopFileRevealer(QDBusConnection bus, std::shared_ptr<Workspace> workspace);
    ~FreedesktopFileRevealer() override;
    FreedesktopFileRevealer(const FreedesktopFileRevealer&) = delete;
    FreedesktopFileRevealer& operator=(const FreedesktopFileRevealer&) = delete;

    void reveal(const QList<QUrl>& files, Completion completion) override;

private:
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace orvel
