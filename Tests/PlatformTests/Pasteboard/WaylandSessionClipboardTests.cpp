// The Wayland session's clipboard before its data control serves: set up off the calling thread,
// with XWayland's clipboard (here an in-process one) serving meanwhile. The data control itself,
// its end and its return are tried against KWin (Tests/WaylandEndToEndTests).

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/InProcessPasteboardReader.h"
#include "Platform/Pasteboard/WaylandDataControl.h"
#include "Platform/Pasteboard/WaylandSessionClipboard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace orvel {
namespace {

PasteboardContents text(const QString& value) {
    PasteboardContents contents;
    contents.set(QStringLiteral("text/plain;charset=utf-8"), value.toUtf8());
    return contents;
}

// A compositor that takes its time: the connection is made on another thread, the clipboard is
// there at once and serves through XWayland's meanwhile; one that offers no data control is
// not asked again.
TEST(WaylandSessionClipboard, ConnectsOffTheCallingThreadAndServesThroughTheFallbackMeanwhile) {
    ManualScheduler scheduler;
    auto fallback = std::make_shared<InProcessPasteboard>();
    auto fallbackReader = std::make_shared<InProcessPasteboardReader>(*fallback);
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<int> asked{0};
    std::atomic<bool> askedHere{false};
    const std::thread::id here = std::this_thread::get_id();
    std::thread worker;
    WaylandSessionClipboard clipboard(
        fallback, fallbackReader,
        [&]() -> std::shared_ptr<WaylandDataControl> {
            ++asked;
            askedHere = std::this_thread::get_id() == here;
            // Bounded, so that a connection made on the calling thread fails the test rather
            // than hanging it.
            answered.wait_for(std::chrono::seconds(10));
            return nullptr;
        },
        scheduler, [&](std::function<void()> job) { worker = std::thread(std::move(job)); });
    EXPECT_FALSE(clipboard.usesDataControl());

    // The compositor has not answered: copies come through the fallback.
    QSignalSpy changes(&clipboard, &Pasteboard::changed);
    fallback->copy(text(QStringLiteral("XWayland'dan")));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(clipboard.changeCount(), 1);
    EXPECT_EQ(clipboard.types(), fallback->types());
    const std::unique_ptr<PasteboardCopyRead> read = clipboard.reader()->read({});
    EXPECT_EQ(read->data(QStringLiteral("text/plain;charset=utf-8")), "XWayland'dan");
    clipboard.write(text(QStringLiteral("geri konan")));
    EXPECT_EQ(fallback->writes().size(), 1);
    EXPECT_FALSE(clipboard.lostCompositorClipboard());

    answer.set_value();
    if (worker.joinable()) {
        worker.join();
    }
    scheduler.runPosted();
    EXPECT_FALSE(askedHere.load());
    EXPECT_FALSE(clipboard.usesDataControl());
    scheduler.advance(WaylandSessionClipboard::longestRetry * 2);
    EXPECT_EQ(asked.load(), 1) << "a compositor without data control is not asked again";
    EXPECT_FALSE(clipboard.lostCompositorClipboard());
}

// The reader passes the history's limit on to the route it reads through.
TEST(WaylandSessionClipboard, ItsReaderKeepsTheLimitOnTheRouteInUse) {
    ManualScheduler scheduler;
    auto fallback = std::make_shared<InProcessPasteboard>();
    auto fallbackReader = std::make_shared<InProcessPasteboardReader>(*fallback);
    WaylandSessionClipboard clipboard(
        fallback, fallbackReader, [] { return std::shared_ptr<WaylandDataControl>(); }, scheduler,
        [](std::function<void()> job) { job(); });
    scheduler.runPosted();
    clipboard.reader()->setByteLimit(4);
    fallback->copy(text(QStringLiteral("beş bayt fazla")));
    const std::unique_ptr<PasteboardCopyRead> read = clipboard.reader()->read({});
    EXPECT_EQ(read->data(QStringLiteral("text/plain;charset=utf-8")), std::nullopt);
    EXPECT_EQ(read->finish(), PasteboardReadFailure::tooLarge);
}

} // namespace
} // namespace orvel
