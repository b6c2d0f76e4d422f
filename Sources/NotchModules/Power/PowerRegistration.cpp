/*
 * Wraps a PowerWatcher as an activity source and hands out a factory for it. Each activity the
 * watcher reports is passed on to the centre that start() was given.
 */
#include "NotchModules/Power/PowerRegistration.h"

#include "NotchKit/NotchActivity.h"
#include "NotchModules/Power/PowerWatcher.h"

#include <QPointer>

namespace orvel {

namespace {

// The watcher publishing into the centre it was started with, for as long as that centre lives.
class ChargerWatcher final : public NotchActivitySource {
public:
    ChargerWatcher(std::shared_ptr<PowerSources> sources, std::function<Date()> now)
        : m_watcher(std::move(sources), std::move(now)) {}

    void start(NotchActivityCenter& activities) override {
        // The handler stays in the watcher and can outlast the centre; the guarded pointer then
        // reads null and the activity is dropped.
        QPointer<NotchActivityCenter> center(&activities);
        m_watcher.setOnActivity([center](const NotchActivity& activity) {
            if (center) {
                center->publish(activity);
            }
        });
        m_watcher.start();
    }
    void stop() override { m_watcher.stop(); }

private:
    PowerWatcher m_watcher;
};

} // namespace

NotchActivitySourceFactory chargerWatcherFactory(std::shared_ptr<PowerSources> sources) {
    // Captures the shared pointer by value, so the sources stay alive as long as the factory does.
    return [sources](NotchModuleContext& context) -> std::unique_ptr<NotchActivitySource> {
        return std::make_unique<ChargerWatcher>(sources, context.now);
    };
}

} // namespace orvel
