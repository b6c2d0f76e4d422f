#pragma once

#include "Platform/PowerSources/PowerSources.h"

namespace orvel {

// Power sources that tests set by hand.
class InProcessPowerSources final : public PowerSources {
    Q_OBJECT

public:
    explicit InProcessPowerSources(std::optional<PowerSourcesInfo> info = std::nullopt,
                                   QObject* parent = nullptr);

    [[nodiscard]] std::optional<PowerSourcesInfo> info() const override { return m_info; }
    [[nodiscard]] bool hasAnswered() const override { return m_answered; }
    // Stands for sources whose first read is still on its way, until the next setInfo().
    void awaitFirstAnswer() { m_answered = false; }
    // Emits `answered` when it is the first answer, then `changed` when the state differs from
    // the one held.
    void setInfo(std::optional<PowerSourcesInfo> info);

private:
    std::optional<PowerSourcesInfo> m_info;
    bool m_answered = true;
};

} // namespace orvel
