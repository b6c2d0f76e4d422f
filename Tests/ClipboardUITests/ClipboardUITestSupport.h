#pragma once

// A clipboard store in a temporary folder, an in-process pasteboard and clip builders for the
// clipboard interface's suites.

#include "ClipboardKit/ClipModel.h"
#include "ClipboardKit/ClipboardRecorder.h"
#include "ClipboardKit/ClipboardStore.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/InProcessPasteboardReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvel::cliptest {

// A fixed instant the clips are dated from.
inline constexpr double epoch = 800'000'000;

inline ClipItem clip(const QString& preview, double secondsAfter = 0,
                     ClipKind kind = ClipKind::text) {
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.preview = preview;
    item.inlineText = preview;
    item.copiedAt = Date(epoch + secondsAfter);
    return item;
}

// A read lane that reads at once, on the test's thread; what it read comes back when the test's
// scheduler runs its posted work.
inline BackgroundExecutor inlineLane() {
    return [](std::function<void()> job) { job(); };
}

// The history over `store` (opened on the test's thread), its reads and its store's work done at
// once on the test's thread; what they answer comes back when `scheduler` runs its posted work.
inline std::unique_ptr<ClipboardRecorder> inlineRecorder(
    std::shared_ptr<ClipboardStore> store, InProcessPasteboard& pasteboard, Scheduler& scheduler,
    std::function<Date()> now = [] { return Date(epoch); }) {
    return std::make_unique<ClipboardRecorder>(
        openedClipboardStore(std::move(store)), pasteboard,
        std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler, std::move(now),
        ClipSourceQuery{}, inlineLane(), inlineLane());
}

inline QStringList previews(const QList<ClipItem>& items) {
    QStringList result;
    for (const ClipItem& item : items) {
        result.append(item.preview);
    }
    return result;
}

inline PasteboardContents textCopy(const QString& text) {
    PasteboardContents contents;
    contents.set(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    contents.set(QStringLiteral("text/plain"), text.toUtf8());
    return contents;
}

// Records the usage events sent while it lives.
class UsageRecorder final {
public:
    UsageRecorder()
        : m_previous(Usage::reporter()) {
        Usage::setReporter(m_reporter);
    }
    ~UsageRecorder() { Usage::setReporter(m_previous); }
    UsageRecorder(const UsageRecorder&) = delete;
    UsageRecorder& operator=(const UsageRecorder&) = delete;

    [[nodiscard]] const QList<UsageEvent>& events() const { return m_reporter->events; }

private:
    struct Reporter final : UsageReporting {
        void send(UsageEvent event) override { events.append(event); }
        QList<UsageEvent> events;
    };
    std::shared_ptr<Reporter> m_reporter = std::make_shared<Reporter>();
    std::shared_ptr<UsageReporting> m_previous;
};

// Draws `widget` on the notch's black at twice its size and writes it to
// <build>/clipboard-renders/<name>.png for a person to look at. Returns the picture.
inline QImage renderForReview(QWidget& widget, const QString& name) {
    // Parts replaced while the widget is shown are shown and laid out by posted events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/clipboard-renders");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u'/' + name + QStringLiteral(".png")));
    return image;
}

// The store with its records in memory and its payload files in a folder of its own.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        auto opened = ClipboardStore::open(folder.path(), true);
        ASSERT_TRUE(opened.has_value());
        store = std::move(*opened);
    }

    QTemporaryDir folder;
    std::shared_ptr<ClipboardStore> store;
    InProcessPasteboard pasteboard;
};

} // namespace orvel::cliptest
