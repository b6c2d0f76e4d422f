#include "ClipboardKit/ClipboardStoreLane.h"

#include "OrvelBase/Logging.h"

namespace orvel {

ClipboardStoreLane::ClipboardStoreLane(std::shared_ptr<ClipboardStore> store, Scheduler& scheduler,
                                       BackgroundExecutor lane,
                                       std::chrono::milliseconds flushAtEnd)
    : m_store(std::move(store))
    , m_lane(lane ? std::move(lane) : serialBackgroundExecutor())
    , m_flushAtEnd(flushAtEnd)
    , m_answers(scheduler) {}

ClipboardStoreLane::~ClipboardStoreLane() {
    // At the end of the run: what was asked for just before is saved before the store is let go.
    if (isBusy() && !flush(m_flushAtEnd)) {
        qCWarning(lcClipboardStore).noquote()
            << QStringLiteral("pano geçmişi %1 ms içinde kaydedilemedi; kayıt sürüyor")
                   .arg(m_flushAtEnd.count());
    }
}

bool ClipboardStoreLane::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_pending->mutex);
    return m_pending->finished.wait_for(lock, timeout, [&] { return m_pending->count == 0; });
}

bool ClipboardStoreLane::isBusy() const {
    const std::lock_guard lock(m_pending->mutex);
    return m_pending->count > 0;
}

} // namespace orvel
