#include "Platform/PowerSources/InProcessPowerSources.h"

namespace orvel {

InProcessPowerSources::InProcessPowerSources(std::optional<PowerSourcesInfo> info, QObject* parent)
    : PowerSources(parent)
    , m_info(std::move(info)) {}

void InProcessPowerSources::setInfo(std::optional<PowerSourcesInfo> info) {
    if (!m_answered) {
        m_answered = true;
        emit answered();
    }
    if (info == m_info) {
        return;
    }
    m_info = std::move(info);
    emit changed();
}

} // namespace orvel
