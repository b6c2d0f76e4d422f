/*
 * Fans one change signal out to the open streams. The broadcaster's table and each stream share an
 * entry holding the callback and an open flag; signal copies the entries and posts one job for
 * each, and the job checks the flag when it runs. The mutex guards the table, while the flag
 * belongs to the interface thread.
 */
#include "CalendarKit/ChangeStream.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Scheduler.h"

#include <vector>

namespace orvel {

ChangeStream::ChangeStream(std::weak_ptr<detail::ChangeStreamTable> table,
                           std::shared_ptr<detail::ChangeStreamEntry> entry, std::uint64_t id)
    : m_table(std::move(table))
    , m_entry(std::move(entry))
    , m_id(id) {}

ChangeStream& ChangeStream::operator=(ChangeStream&& other) noexcept {
    if (this != &other) {
        // Without this the replaced entry would stay in the table, which also owns it, and go on
        // receiving signals.
        end();
        m_table = std::move(other.m_table);
        m_entry = std::move(other.m_entry);
        m_id = other.m_id;
    }
    return *this;
}

ChangeStream::~ChangeStream() {
    end();
}

bool ChangeStream::isOpen() const {
    assertInterfaceThread();
    return m_entry && m_entry->open;
}

void ChangeStream::end() {
    if (!m_entry) {
        return;
    }
    assertInterfaceThread();
    // Jobs already posted hold the entry themselves, so removing it from the table would not stop
    // them; the cleared flag does.
    m_entry->open = false;
    if (auto table = m_table.lock()) {
        const std::lock_guard lock(table->mutex);
        table->entries.erase(m_id);
    }
    m_entry.reset();
    m_table.reset();
}

ChangeBroadcaster::ChangeBroadcaster(Scheduler& scheduler)
    : m_scheduler(scheduler)
    , m_table(std::make_shared<detail::ChangeStreamTable>()) {}

ChangeStream ChangeBroadcaster::open(std::function<void()> onChange) {
    auto entry = std::make_shared<detail::ChangeStreamEntry>();
    entry->onChange = std::move(onChange);
    const std::lock_guard lock(m_table->mutex);
    const auto id = m_table->nextID++;
    m_table->entries.emplace(id, entry);
    return ChangeStream(m_table, std::move(entry), id);
}

void ChangeBroadcaster::signal() {
    // Copied under the lock and posted after its release, because a callback may open or end
    // streams, which takes the same mutex.
    std::vector<std::shared_ptr<detail::ChangeStreamEntry>> entries;
    {
        const std::lock_guard lock(m_table->mutex);
        entries.reserve(m_table->entries.size());
        for (const auto& [id, entry] : m_table->entries) {
            entries.push_back(entry);
        }
    }
    for (auto& entry : entries) {
        m_scheduler.post([entry] {
            if (entry->open && entry->onChange) {
                entry->onChange();
            }
        });
    }
}

std::size_t ChangeBroadcaster::openStreamCount() const {
    const std::lock_guard lock(m_table->mutex);
    return m_table->entries.size();
}

} // namespace orvel
