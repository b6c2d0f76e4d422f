/*
 * Compares successive looks at the power sources and reports an activity when the first source
 * goes on or off external power. start() stores a baseline and connects to the sources' changed
 * signal, handleChange() compares each new reading with the stored one, and stop() cuts the
 * connection but leaves the stored state alone. reading() and activity() are static and touch none
 * of it.
 */
#include "NotchModules/Power/PowerWatcher.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"

#include <cmath>

namespace orvel {

PowerWatcher::PowerWatcher(std::shared_ptr<PowerSources> sources, std::function<Date()> now,
                           QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_now(std::move(now)) {
    assertInterfaceThread();
}

PowerWatcher::~PowerWatcher() {
    assertInterfaceThread();
    stop();
}

void PowerWatcher::start() {
    assertInterfaceThread();
    // Drops an earlier connection; without this a second start() would leave two, and
    // handleChange() would run twice for each change.
    stop();
    if (!m_sources) {
        qCInfo(lcPower).noquote() << QStringLiteral("güç bildirimi kurulamadı");
        return;
    }
    const auto current = reading(m_sources->info());
    m_wasCharging = current ? std::optional<bool>(current->isCharging) : std::nullopt;
    // A connection with this object as context: a watcher that is gone receives nothing.
    m_watch = connect(m_sources.get(), &PowerSources::changed, this, &PowerWatcher::handleChange);
}

void PowerWatcher::stop() {
    assertInterfaceThread();
    if (m_watch) {
        disconnect(m_watch);
        m_watch = {};
    }
}

void PowerWatcher::handleChange() {
    const auto current = reading(m_sources->info());
    // A look that gives nothing keeps the state last seen, so sources that vanish and return
    // unchanged report nothing.
    if (!current) {
        return;
    }
    // The first reading after start is the baseline: the sources may answer only after the
    // watcher started (UPower answers asynchronously), and that answer is no plug event.
    if (m_wasCharging && *m_wasCharging != current->isCharging && m_onActivity) {
        m_onActivity(activity(*current, m_now()));
    }
    // Stored even when nothing was reported, so the next change is compared with the latest state.
    m_wasCharging = current->isCharging;
}

std::optional<PowerWatcher::Reading>
PowerWatcher::reading(const std::optional<PowerSourcesInfo>& info) {
    assertInterfaceThread();
    if (!info || info->sources.isEmpty()) {
        return std::nullopt;
    }
    const PowerSourceDescription& first = info->sources.first();
    Reading result;
    result.isCharging = first.state == PowerSourceState::acPower;
    if (first.currentCapacity && first.maxCapacity && *first.maxCapacity > 0) {
        const double ratio =
            static_cast<double>(*first.currentCapacity) / static_cast<double>(*first.maxCapacity);
        // For example, 45 of 60 gives 75, and 1 of 8 gives 12.5, which becomes 13.
        result.percent = static_cast<int>(std::lround(ratio * 100));
    }
    return result;
}

NotchActivity PowerWatcher::activity(const Reading& reading, Date startedAt) {
    NotchActivity activity;
    activity.id = QString::fromLatin1(activityID);
    activity.systemImage =
        reading.isCharging ? QStringLiteral("bolt.fill") : QStringLiteral("battery.100");
    activity.title = reading.isCharging ? localized(module, QStringLiteral("Şarj bağlandı"))
                                        : localized(module, QStringLiteral("Şarj ayrıldı"));
    // Progress comes from the rounded figure: 13 gives 0.13 and the text "%13", with the sign in
    // front.
    if (reading.percent) {
        activity.progress = *reading.percent / 100.0;
        activity.detail = QStringLiteral("%") + QString::number(*reading.percent);
    }
    activity.startedAt = startedAt;
    return activity;
}

} // namespace orvel
