#include "ClipboardKit/ClipboardStoreLane.h"

#include "OrvelBase/Logging.h"

namespace orvel {

ClipboardStoreOpening clipboardStoreOpening(std::optional<QString> directory, bool inMemory) {
    return [directory = std::move(directory),
            inMemory]() -> std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError> {
        auto opened = ClipboardStore::open(directory, inMemory);
        if (!opened) {
            return std::unexpected(std::move(opened.error()));
        }
        return std::shared_ptr<ClipboardStore>(std::move(*opened));
    };
}

ClipboardStoreOpening openedClipboardStore(std::shared_ptr<ClipboardStore> store) {
    return [store = std::move(
                store)]() -> std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError> {
        if (!store) {
            return std::unexpected(ClipboardStoreError{QStringLiteral("no clipboard store")});
        }
        return store;
    };
}

ClipboardStoreLane::ClipboardStoreLane(std::shared_ptr<ClipboardStore> store, Scheduler& scheduler,
                                       BackgroundExecutor lane,
                                       std::chrono::milliseconds flushAtEnd)
    : m_slot(std::make_shared<Slot>(Slot{{}, {}, std::move(store)}))
    , m_lane(lane ? std::move(lane) : serialBackgroundExecutor())
    , m_flushAtEnd(flushAtEnd)
    , m_answers(scheduler) {}

ClipboardStoreLane::ClipboardStoreLane(ClipboardStoreOpening opening, ClipboardStoreOpened opened,
                                       Scheduler& scheduler, BackgroundExecutor lane,
                                       std::chrono::milliseconds flushAtEnd)
    : m_slot(std::make_shared<Slot>(Slot{std::move(opening), std::move(opened), nullptr}))
    , m_lane(lane ? std::move(lane) : serialBackgroundExecutor())
    , m_flushAtEnd(flushAtEnd)
    , m_answers(scheduler) {}

std::shared_ptr<ClipboardStore> ClipboardStoreLane::Slot::take(const BackgroundTicket& ticket) {
    if (!opening) {
        return store;
    }
    const ClipboardStoreOpening open = std::exchange(opening, {});
    auto outcome = open();
    if (outcome) {
        store = *outcome;
    } else {
        qCWarning(lcClipboardStore).noquote()
            << "clipboard history unavailable:" << outcome.error().message;
    }
    if (const ClipboardStoreOpened tell = std::exchange(opened, {})) {
        ticket.deliver([tell, outcome = std::move(outcome)] { tell(outcome); });
    }
    return store;
}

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
