#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/Workspace/Workspace.h"

#include <memory>

namespace orvel {

// The desktop's workspace through the freedesktop.org conventions: default handlers from the
// mimeapps.list files and desktop entries (as `xdg-mime query default` answers), opening with
// xdg-open, and launching a chosen application from its desktop entry's Exec line.
class XdgWorkspace final : public Workspace {
public:
    struct Options {
        // The program that opens a URL with its default handler.
        QString opener = QStringLiteral("xdg-open");
        // xdg-open may wait for the application it starts; one still running after this long
        // has started it, which is all an open needs to know.
        TimeInterval startGrace = 3;
    };

    // The start grace runs on `scheduler`.
    explicit XdgWorkspace(Scheduler& scheduler);
    XdgWorkspace(Scheduler& scheduler, Options options);
    ~XdgWorkspace() override;
    XdgWorkspace(const XdgWorkspace&) = delete;
    XdgWorkspace& operator=(const XdgWorkspace&) = delete;

    [[nodiscard]] bool hasApplicationForScheme(const QString& scheme) const override;
    [[nodiscard]] std::optional<QString> applicationPath(const QString& identifier) const override;
    void open(const QUrl& url, const OpenConfiguration& configuration,
              Completion completion) override;
    void open(const QList<QUrl>& urls, const QString& applicationPath,
              const OpenConfiguration& configuration) override;

    // The application's workspace, created on first use on the interface thread. It outlives
    // every owner that could lend it a scheduler, so its start grace runs on one of its own.
    static std::shared_ptr<Workspace> shared();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvel
