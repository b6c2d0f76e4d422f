#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace orvel {

class Scheduler;

namespace detail {
struct ChangeStreamEntry;
struct ChangeStreamTable;
} // namespace detail

// One consumer's stream of change signals. The signals arrive on the interface thread, one call
// per signal, none dropped while the stream is open. Destroying the handle ends the stream; a
// signal already on its way to an ended stream goes nowhere.
class ChangeStream final {
public:
    ChangeStream() = default;
    ChangeStream(std::weak_ptr<detail::ChangeStreamTable> table,
                 std::shared_ptr<detail::ChangeStreamEntry> entry, std::uint64_t id);
    ChangeStream(ChangeStream&& other) noexcept = default;
    ChangeStream& operator=(ChangeStream&& other) noexcept;
    ChangeStream(const ChangeStream&) = delete;
    ChangeStream& operator=(const ChangeStream&) = delete;
    ~ChangeStream();

    [[nodiscard]] bool isOpen() const;

private:
    void end();

    std::weak_ptr<detail::ChangeStreamTable> m_table;
    std::shared_ptr<detail::ChangeStreamEntry> m_entry;
    std::uint64_t m_id = 0;
};

// A source's open change streams. Any thread may signal; every open stream receives one call per
// signal, delivered through the scheduler on the interface thread. Streams do not keep the
// broadcaster (or its source) alive.
class ChangeBroadcaster final {
public:
    explicit ChangeBroadcaster(Scheduler& scheduler);

    [[nodiscard]] ChangeStream open(std::function<void()> onChange);
    void signal();
    [[nodiscard]] std::size_t openStreamCount() const;

private:
    Scheduler& m_scheduler;
    std::shared_ptr<detail::ChangeStreamTable> m_table;
};

namespace detail {
struct ChangeStreamEntry {
    std::function<void()> onChange;
    bool open = true; // read and written on the interface thread only
};
struct ChangeStreamTable {
    mutable std::mutex mutex;
    std::uint64_t nextID = 1;
    std::map<std::uint64_t, std::shared_ptr<ChangeStreamEntry>> entries;
};
} // namespace detail

} // namespace orvel
