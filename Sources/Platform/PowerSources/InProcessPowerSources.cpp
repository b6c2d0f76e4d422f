#include "Platform/PowerSources/InProcessPowerSources.h"

namespace orvel {

InProcessPowerSources::InProcessPowerSources(std::optional<PowerSourcesInfo> info, QObject* parent)
    : PowerSources(parent)
    , m_info(std::move(info)) {}

void InProcessPowerSources::setInfo(std::optional<PowerSourcesInfo> info) {
    const bool differs = info != m_info;
    // Stored before either signal, so that a reader woken by the first answer reads it.
    m_info = std::move(info);
    if (!m_answered) {
        m_answered = true;
        emit answered();
    }
    if (differs) {
        emit changed();
    }
}

} // namespace orvel
