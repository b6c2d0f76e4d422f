/*
 * Fits the downloads watcher to the notch's activity sources: the factory wraps a watcher in a
 * source, and starting that source wires the watcher's reports to the centre it is given.
 */
#include "NotchModules/Downloads/DownloadsRegistration.h"

#include "NotchKit/NotchActivity.h"
#include "NotchModules/Downloads/DownloadsWatcher.h"

#include <QPointer>

namespace orvel {

namespace {

// The watcher publishing into the centre it was started with, for as long as that centre lives.
class DownloadsActivitySource final : public NotchActivitySource {
public:
    DownloadsActivitySource(std::optional<QString> directory, std::function<Date()> now)
        : m_watcher(std::move(directory), std::move(now)) {}

    void start(NotchActivityCenter& activities) override {
        QPointer<NotchActivityCenter> center(&activities);
        // A later start replaces both callbacks, so reports go to the centre given last.
        m_watcher.onActivity = [center](const NotchActivity& activity) {
            if (center) {
                center->publish(activity);
            }
        };
        m_watcher.onFinished = [center](const QString& id) {
            if (center) {
                center->withdraw(id);
            }
        };
        m_watcher.start();
    }
    void stop() override { m_watcher.stop(); }

private:
    DownloadsWatcher m_watcher;
};

} // namespace

NotchActivitySourceFactory downloadsWatcherFactory(std::optional<QString> directory) {
    return [directory](NotchModuleContext& context) -> std::unique_ptr<NotchActivitySource> {
        // The default is looked up each time a source is made; if there is none, the watcher falls
        // back to its own.
        return std::make_unique<DownloadsActivitySource>(
            directory ? directory : DownloadsWatcher::defaultDirectory(), context.now);
    };
}

} // namespace orvel
