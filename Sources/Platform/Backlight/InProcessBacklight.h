#pragma once

#include "Platform/Backlight/Backlight.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace orvel {

// Levels held in memory, for tests: the test sets them and sees every read and the thread it ran
// on. Safe from several threads.
class InProcessBacklight final : public Backlight {
public:
    // None: no such device.
    void setLevel(BacklightKind kind, std::optional<double> level);

    [[nodiscard]] std::optional<double> level(BacklightKind kind) override;

    [[nodiscard]] int readCount() const;
    [[nodiscard]] std::vector<std::thread::id> readThreads() const;

private:
    mutable std::mutex m_mutex;
    std::map<BacklightKind, double> m_levels;
    std::vector<std::thread::id> m_readThreads;
};

} // namespace orvel
