#include "Platform/Pasteboard/X11SelectionReader.h"

#include "PlatformTests/Pasteboard/SelectionOwner.h"
#include "TestSupport/VirtualDisplay.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <signal.h>

using namespace orvel;
using testsupport::SelectionOwner;
using namespace std::chrono_literals;

namespace {

// A text of `size` bytes that is not one byte repeated, so that a piece lost, doubled or out of
// order shows.
QByteArray text(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype index = 0; bytes.size() < size; ++index) {
        bytes.append(QByteArray::number(index)).append(' ');
    }
    bytes.truncate(size);
    return bytes;
}

// How long a read that is to end by the owner's answer, or by an event, waits for each answer:
// the owner is a thread of this process and answers at once, but on a loaded machine writing
// megabytes through the server takes seconds. Only the silent owner's case waits on purpose.
constexpr auto answerBound = 30s;

class X11SelectionReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.isRunning()); }

    // Kept from resetting between the cases, when their last connection closes.
    testsupport::VirtualDisplay display{QStringList{QStringLiteral("-noreset")}};
};

// What an owner offers is named as the clipboard history knows it: the string targets are
// "text/plain" (read as UTF-8, from Latin-1 when that is all there is), other targets by name.
TEST_F(X11SelectionReaderTest, OffersTheOwnersTargetsAndReadsEachAsAsked) {
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + text(1000);
    const struct {
        const char* name;
        SelectionOwner::Formats formats;
        QStringList types;
        QString askedType;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"utf-8 text",
         {{"UTF8_STRING", "çağ"}, {"STRING", "\xe7"}, {"text/plain;charset=utf-8", "çağ"}},
         {"TARGETS", "text/plain", "text/plain;charset=utf-8"},
         "text/plain",
         QByteArray("çağ")},
        {"latin-1 only",
         {{"STRING", "caf\xe9"}},
         {"TARGETS", "text/plain"},
         "text/plain",
         QByteArray("café")},
        {"an image by its type", {{"image/png", png}}, {"TARGETS", "image/png"}, "image/png", png},
        {"a type not offered",
         {{"image/png", png}},
         {"TARGETS", "image/png"},
         "text/plain",
         std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        SelectionOwner owner(display.name(), item.formats);
        ASSERT_TRUE(owner.take());
        X11SelectionReader reader(display.name(), answerBound);
        const auto read = reader.read({});
        EXPECT_EQ(read->types(), item.types);
        EXPECT_EQ(read->data(item.askedType), item.bytes);
        EXPECT_EQ(read->finish(), std::nullopt);
    }
}

TEST_F(X11SelectionReaderTest, WithoutAnOwnerThereIsNothingAndNoFailure) {
    X11SelectionReader reader(display.name(), answerBound);
    const auto read = reader.read({});
    EXPECT_TRUE(read->types().isEmpty());
    EXPECT_EQ(read->data(QStringLiteral("text/plain")), std::nullopt);
    EXPECT_EQ(read->finish(), std::nullopt);
}

TEST(X11SelectionReaderWithoutDisplay, SaysTheDisplayIsUnavailable) {
    X11SelectionReader reader(":no-such-display", 2s);
    const auto read = reader.read({});
    EXPECT_TRUE(read->types().isEmpty());
    EXPECT_EQ(read->finish(), PasteboardReadFailure::unavailable);
}

// Large copies arrive whole, in one property read in pieces or in many INCR transfers.
TEST_F(X11SelectionReaderTest, LargeCopiesArriveWholeInOnePropertyOrInIncrPieces) {
    const struct {
        const char* name;
        qsizetype size;
        std::size_t pieceSize;
        bool incremental;
    } cases[] = {
        {"5 MiB in one property", 5 * 1024 * 1024 + 3, 8 * 1024 * 1024, false},
        {"4 MiB in 64 KiB pieces", 4 * 1024 * 1024, 64 * 1024, true},
        {"2 MiB and an odd tail", 2 * 1024 * 1024 + 17, 256 * 1024, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const QByteArray bytes = text(item.size);
        SelectionOwner::Options options;
        options.pieceSize = item.pieceSize;
        SelectionOwner owner(display.name(), {{"UTF8_STRING", bytes}}, options);
        ASSERT_TRUE(owner.take());
        X11SelectionReader reader(display.name(), answerBound);
        const auto read = reader.read({});
        const std::optional<QByteArray> received = read->data(QStringLiteral("text/plain"));
        ASSERT_TRUE(received.has_value());
        EXPECT_EQ(received->size(), bytes.size());
        EXPECT_TRUE(*received == bytes);
        EXPECT_EQ(read->finish(), std::nullopt);
        EXPECT_EQ(owner.piecesSent() > 1, item.incremental);
    }
}

// A copy past the reader's byte limit, in one property or in INCR pieces, gives nothing and ends
// as too large. A copy within the limit still reads whole.
TEST_F(X11SelectionReaderTest, ACopyPastTheByteLimitIsNotTakenIn) {
    constexpr qsizetype limit = 1024 * 1024;
    constexpr std::size_t incrPiece = 64 * 1024;
    const struct {
        const char* name;
        qsizetype size;
        std::size_t pieceSize;
        bool whole;
    } cases[] = {
        {"one property over the limit", 2 * limit, 8 * 1024 * 1024, false},
        {"INCR pieces over the limit", 4 * limit, incrPiece, false},
        {"one property within the limit", limit / 2, 8 * 1024 * 1024, true},
        {"INCR pieces within the limit", limit / 2, incrPiece, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const QByteArray bytes = text(item.size);
        SelectionOwner::Options options;
        options.pieceSize = item.pieceSize;
        SelectionOwner owner(display.name(), {{"UTF8_STRING", bytes}}, options);
        ASSERT_TRUE(owner.take());
        X11SelectionReader reader(display.name(), answerBound);
        reader.setByteLimit(limit);
        const auto read = reader.read({});
        const std::optional<QByteArray> received = read->data(QStringLiteral("text/plain"));
        if (item.whole) {
            ASSERT_TRUE(received.has_value());
            EXPECT_TRUE(*received == bytes);
            EXPECT_EQ(read->finish(), std::nullopt);
            continue;
        }
        EXPECT_EQ(received, std::nullopt);
        EXPECT_EQ(read->finish(), PasteboardReadFailure::tooLarge);
        EXPECT_EQ(owner.piecesSent() > 1, item.pieceSize < std::size_t(item.size));
    }
}

// A transfer cut short: by the owner going away, by an owner that stops answering, by a newer
// copy, by the reader no longer wanting it. Nothing of it is given out as the copy.
TEST_F(X11SelectionReaderTest, ATransferCutShortGivesNothingAndSaysWhy) {
    const QByteArray bytes = text(2 * 1024 * 1024);
    SelectionOwner::Options vanishing;
    vanishing.vanishAfterPieces = 3;
    SelectionOwner::Options stalling;
    stalling.stallAfterPieces = 3;
    {
        SCOPED_TRACE("owner gone");
        SelectionOwner owner(display.name(), {{"UTF8_STRING", bytes}}, vanishing);
        ASSERT_TRUE(owner.take());
        X11SelectionReader reader(display.name(), answerBound);
        const auto read = reader.read({});
        EXPECT_EQ(read->data(QStringLiteral("text/plain")), std::nullopt);
        EXPECT_EQ(read->finish(), PasteboardReadFailure::ownerGone);
    }
    {
        SCOPED_TRACE("owner silent");
        SelectionOwner owner(display.name(), {{"UTF8_STRING", bytes}}, stalling);
        ASSERT_TRUE(owner.take());
        // The owner never answers: only the reader's own bound ends the read.
        X11SelectionReader reader(display.name(), 300ms);
        const auto read = reader.read({});
        EXPECT_EQ(read->data(QStringLiteral("text/plain")), std::nullopt);
        EXPECT_EQ(read->finish(), PasteboardReadFailure::timedOut);
        // Once failed, the read answers nothing more.
        EXPECT_EQ(read->data(QStringLiteral("text/plain")), std::nullopt);
    }
    {
        SCOPED_TRACE("a newer copy");
        SelectionOwner newer(display.name(), {{"UTF8_STRING", "yeni"}});
        SelectionOwner::Options options;
        options.pieceSent = [&newer](int piece) {
            if (piece == 2) {
                newer.take();
            }
        };
        SelectionOwner older(display.name(), {{"UTF8_STRING", bytes}}, options);
        ASSERT_TRUE(older.take());
        X11SelectionReader reader(display.name(), answerBound);
        const auto read = reader.read({});
        EXPECT_EQ(read->data(QStringLiteral("text/plain")), std::nullopt);
        EXPECT_EQ(read->finish(), PasteboardReadFailure::superseded);

        // The newer copy reads whole.
        const auto next = reader.read({});
        EXPECT_EQ(next->data(QStringLiteral("text/plain")), QByteArray("yeni"));
        EXPECT_EQ(next->finish(), std::nullopt);
    }
    {
        SCOPED_TRACE("no longer wanted");
        std::atomic<bool> wanted = true;
        SelectionOwner::Options options;
        options.pieceSent = [&wanted](int piece) {
            if (piece == 2) {
                wanted = false;
            }
        };
        SelectionOwner owner(display.name(), {{"UTF8_STRING", bytes}}, options);
        ASSERT_TRUE(owner.take());
        X11SelectionReader reader(display.name(), answerBound);
        const auto read = reader.read([&wanted] { return wanted.load(); });
        EXPECT_EQ(read->data(QStringLiteral("text/plain")), std::nullopt);
        EXPECT_EQ(read->finish(), PasteboardReadFailure::superseded);
        EXPECT_LT(owner.piecesSent(), 32) << "the read stopped without waiting for the rest";
    }
}

// A newer copy taken after the last format arrived still makes the read stale: what was read
// may belong to a copy the user replaced before it was recorded.
TEST_F(X11SelectionReaderTest, ANewerCopyAfterTheLastAnswerStillSupersedesTheRead) {
    SelectionOwner older(display.name(), {{"UTF8_STRING", "eski"}});
    SelectionOwner newer(display.name(), {{"UTF8_STRING", "yeni"}});
    ASSERT_TRUE(older.take());
    X11SelectionReader reader(display.name(), answerBound);
    const auto read = reader.read({});
    EXPECT_EQ(read->data(QStringLiteral("text/plain")), QByteArray("eski"));
    ASSERT_TRUE(newer.take());
    EXPECT_EQ(read->finish(), PasteboardReadFailure::superseded);
}

// A window id is given out again once the connection that had it closes, and the owner may then
// answer an earlier read's request into this read's window. Such an answer, for another target
// and an older time, is not the copy.
TEST_F(X11SelectionReaderTest, ALateAnswerToAnEarlierRequestIsNotTakenForTheCopy) {
    SelectionOwner::Options options;
    options.lateAnswerFirst = 300ms;
    SelectionOwner owner(display.name(), {{"UTF8_STRING", "kopya"}}, options);
    ASSERT_TRUE(owner.take());
    X11SelectionReader reader(display.name(), answerBound);
    const auto read = reader.read({});
    EXPECT_EQ(read->data(QStringLiteral("text/plain")), QByteArray("kopya"));
    EXPECT_EQ(read->finish(), std::nullopt);
}

// A read asked for by an earlier announcement of a change can find the newer copy already there;
// the read asked for by the newer announcement then finds the copy it gave, and says so instead
// of giving it twice. A copy taken again, a copy from another owner and a copy whose last read
// failed are read as new.
TEST_F(X11SelectionReaderTest, TheCopyTheLastWholeReadGaveIsAlreadyRead) {
    const auto readText = [](X11SelectionReader& reader) {
        const auto read = reader.read({});
        EXPECT_EQ(read->data(QStringLiteral("text/plain")), QByteArray("aynı"));
        return read->finish();
    };
    X11SelectionReader reader(display.name(), answerBound);
    SelectionOwner::Options tellsTime;
    tellsTime.tellsTime = true;
    SelectionOwner first(display.name(), {{"UTF8_STRING", "aynı"}}, tellsTime);
    ASSERT_TRUE(first.take());
    EXPECT_EQ(readText(reader), std::nullopt);
    EXPECT_EQ(readText(reader), PasteboardReadFailure::alreadyRead);

    ASSERT_TRUE(first.take());
    EXPECT_EQ(readText(reader), std::nullopt) << "the same text copied again is a new copy";

    SelectionOwner second(display.name(), {{"UTF8_STRING", "aynı"}});
    ASSERT_TRUE(second.take());
    EXPECT_EQ(readText(reader), std::nullopt) << "the same text from another owner";

    // A read stopped as unwanted gave nothing, so the next read of its copy is whole.
    ASSERT_TRUE(first.take());
    {
        const auto read = reader.read([] { return false; });
        EXPECT_EQ(read->types(), QStringList());
        EXPECT_EQ(read->finish(), PasteboardReadFailure::superseded);
    }
    EXPECT_EQ(readText(reader), std::nullopt);
    EXPECT_EQ(readText(reader), PasteboardReadFailure::alreadyRead);
}

// An owner answers a request whenever it comes to it, maybe after the read stopped waiting for
// the answer: the read took too long, or a newer copy made it unwanted. The owner then writes
// the answer into the read's window; if that window is gone, some owners (xclip among them)
// end on the error, and the user's copy is gone from the clipboard with them. The read's window
// stays until the answer is in.
TEST_F(X11SelectionReaderTest, AnOwnerAnsweringAfterTheReadStoppedLivesOnWithItsCopy) {
    const struct {
        const char* name;
        std::chrono::milliseconds bound;
        bool newerCopy;
        PasteboardReadFailure failure;
    } cases[] = {
        {"the read's bound ran out", 300ms, false, PasteboardReadFailure::timedOut},
        {"a newer copy made the read unwanted", answerBound, true,
         PasteboardReadFailure::superseded},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QProcess xclip;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
        xclip.setProcessEnvironment(environment);
        xclip.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        ASSERT_TRUE(xclip.waitForStarted(5000)) << "xclip is installed by scripts/setup";
        xclip.write("kopya");
        ASSERT_TRUE(xclip.waitForBytesWritten(5000));
        xclip.closeWriteChannel();
        X11SelectionReader reader(display.name(), answerBound);
        const auto served = [&reader] {
            const auto read = reader.read({});
            const std::optional<QByteArray> text = read->data(QStringLiteral("text/plain"));
            static_cast<void>(read->finish());
            return text == QByteArray("kopya");
        };
        for (int tries = 0; tries < 100 && !served(); ++tries) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(served());

        // The owner is busy: it takes the request only once the read has stopped waiting.
        ASSERT_EQ(::kill(pid_t(xclip.processId()), SIGSTOP), 0);
        {
            X11SelectionReader stopping(display.name(), each.bound);
            std::atomic<bool> wanted = true;
            std::thread newer;
            if (each.newerCopy) {
                newer = std::thread([&wanted] {
                    std::this_thread::sleep_for(300ms);
                    wanted = false;
                });
            }
            const auto read = stopping.read([&wanted] { return wanted.load(); });
            EXPECT_EQ(read->types(), QStringList());
            EXPECT_EQ(read->finish(), each.failure);
            if (newer.joinable()) {
                newer.join();
            }
        }
        ASSERT_EQ(::kill(pid_t(xclip.processId()), SIGCONT), 0);

        EXPECT_FALSE(xclip.waitForFinished(1000))
            << "the owner ended answering: " << xclip.readAllStandardError().toStdString();
        EXPECT_TRUE(served()) << "the copy is still on the clipboard";
        xclip.kill();
        xclip.waitForFinished(5000);
    }
}

} // namespace
