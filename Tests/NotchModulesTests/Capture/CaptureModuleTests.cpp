#include "NotchModules/Capture/CaptureFileWriter.h"
#include "NotchModules/Capture/CaptureModule.h"

#include "CaptureKit/CaptureSelectionView.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using namespace orvel;

namespace {

// 2026-03-10 10:00:00 UTC (the suites run in UTC).
const Date origin =
    Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone::utc()));
// The name a capture taken at `origin` gets: the date, then the time with dots for colons, so
// 10:00:00 becomes 10.00.00. It has to change together with `origin`.
const QString firstName = QStringLiteral("Ekran 2026-03-10 10.00.00.png");

// Keeps reported events in the order they came. The lock lets one thread send while another reads.
class UsageRecorder final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    // Returns a copy made under the lock, so the caller can go through it while further events
    // arrive.
    [[nodiscard]] QList<UsageEvent> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    QList<UsageEvent> m_events;
};

// Sorted by code point, whatever the locale's collation.
QStringList filesIn(const QString& folder) {
    // Hidden and system entries are listed too, so a temporary file left behind by a write shows
    // up as an extra name.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    std::sort(names.begin(), names.end());
    return names;
}

// Members are initialised in the order they are declared: the scheduler, service, pasteboard and
// screens have to stay above `module`, whose initialiser uses them, and they are destroyed after
// it.
class CaptureModuleTest : public ::testing::Test {
protected:
    CaptureModuleTest() {
        ShareableContent content;
        // The display has the same size as the one in `screens`. With a backing scale of 1 a point
        // is a pixel, so a full capture is 1440 × 900 pixels.
        content.displays = {{1, QRectF(0, 0, 1440, 900)}};
        service->setContent(content);
        service->setBackingScale(1, 1);
        service->setMainDisplayID(1);
        // The reporter is shared beyond this fixture, so the old one is kept and the destructor
        // puts it back; otherwise later tests would report into this recorder.
        previousReporter = Usage::reporter();
        Usage::setReporter(usage);
        module->setDirectory(folder.path());
        module->setOnCaptured([this](const QUrl& file) { captured.append(file); });
    }
    ~CaptureModuleTest() override { Usage::setReporter(previousReporter); }

    // Wall time follows the scheduler: after advance(1) the module reads 10:00:01. While no test
    // advances it, captures share one timestamp and so one file name.
    [[nodiscard]] Date now() const { return origin + scheduler.monotonicNow(); }

    // A capture of the main screen, run to its end.
    void captureScreen() {
        // The request just posts the work. Running the posted work takes the picture, and the
        // encoding runs inline within it.
        module->captureScreen();
        scheduler.runPosted();
    }

    // Gives an empty string when no event is pending, so a comparison fails with a readable
    // message instead of dereferencing nothing.
    [[nodiscard]] QString pendingEventID() const {
        return module->pendingEvent() ? module->pendingEvent()->id : QString();
    }

    ManualScheduler scheduler;
    QTemporaryDir folder;
    // Shared with the module, so a test can change what the service answers between captures and
    // read the requests it received.
    std::shared_ptr<InProcessScreenCaptureService> service =
        std::make_shared<InProcessScreenCaptureService>();
    std::shared_ptr<InProcessPasteboard> pasteboard = std::make_shared<InProcessPasteboard>();
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0};
    std::unique_ptr<CaptureModule> module =
        // The background work runs at once, so the manual scheduler sees all of it.
        std::make_unique<CaptureModule>(
            CaptureModule::Services{pasteboard, service, screens,
                                    [](std::function<void()> work) { work(); }},
            scheduler, [this] { return now(); });
    std::shared_ptr<UsageRecorder> usage = std::make_shared<UsageRecorder>();
    std::shared_ptr<UsageReporting> previousReporter;
    QList<QUrl> captured;
};

} // namespace

TEST_F(CaptureModuleTest, ACaptureGoesToTheClipboardAndANewFileThatIsHandedOn) {
    // This earlier copy is not counted in writes(), which is expected to hold the capture alone.
    pasteboard->copy({{{QStringLiteral("text/plain"), "earlier copy"}}});
    captureScreen();

    ASSERT_EQ(pasteboard->writes().size(), 1);
    const PasteboardContents& written = pasteboard->writes().first();
    EXPECT_EQ(written.types(), QStringList{QStringLiteral("image/png")});
    const QByteArray png = *written.data(QStringLiteral("image/png"));
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(1440, 900));

    EXPECT_EQ(filesIn(folder.path()), QStringList{firstName});
    QFile file(QDir(folder.path()).filePath(firstName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file has to match the clipboard byte for byte, not just show the same picture.
    EXPECT_EQ(file.readAll(), png);
    EXPECT_EQ(captured, QList<QUrl>{QUrl::fromLocalFile(file.fileName())});

    EXPECT_EQ(module->lastFailure(), std::nullopt);
    EXPECT_EQ(module->lastCapturedAt(), std::optional<Date>(origin));
    EXPECT_EQ(usage->events(), QList<UsageEvent>{UsageEvent::captureTaken});
    ASSERT_TRUE(module->pendingEvent());
    EXPECT_EQ(module->pendingEvent()->id, QStringLiteral("capture.done"));
    EXPECT_EQ(module->pendingEvent()->priority, NotchPriority::userInitiated);
    EXPECT_EQ(module->pendingEvent()->duration, std::optional<TimeInterval>(3));
    // The clock goes from 0 to 3, exactly the event's duration, and the event is already gone at
    // that boundary.
    scheduler.advance(3);
    EXPECT_EQ(module->pendingEvent(), std::nullopt);
}

TEST_F(CaptureModuleTest, WithoutAFolderTheCaptureIsOnlyOnTheClipboard) {
    // Having no folder is a valid setting, not a failure: the event is still capture.done, but the
    // callback stays silent because there is no file to hand on.
    module->setDirectory(std::nullopt);
    captureScreen();
    EXPECT_EQ(pasteboard->writes().size(), 1);
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    EXPECT_TRUE(captured.isEmpty());
    EXPECT_EQ(pendingEventID(), QStringLiteral("capture.done"));
}

TEST_F(CaptureModuleTest, CapturesWithinOneSecondNeverOverwriteEachOther) {
    // A file of that name is already there, from before.
    {
        // The block closes the file, so its content is on disk before the captures look for a free
        // name.
        QFile existing(QDir(folder.path()).filePath(firstName));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    captureScreen();
    captureScreen();
    // The clock stands still, so both captures want the name that is already taken and move on to
    // 2 and 3. The numbered names sort first because a space comes before a dot.
    EXPECT_EQ(filesIn(folder.path()),
              (QStringList{QStringLiteral("Ekran 2026-03-10 10.00.00 2.png"),
                           QStringLiteral("Ekran 2026-03-10 10.00.00 3.png"), firstName}));
    QFile existing(QDir(folder.path()).filePath(firstName));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("kept"));
    EXPECT_EQ(captured.size(), 2);
}

TEST_F(CaptureModuleTest, AFileThatCannotBeWrittenIsReportedAndTheClipboardStillHoldsThePicture) {
    // A folder that is not there, and a "folder" that is a plain file.
    QFile plain(QDir(folder.path()).filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Both targets make the write fail, one because the folder is missing and the other because a
    // file stands in its place.
    for (const QString& target :
         {QDir(folder.path()).filePath(QStringLiteral("missing")), plain.fileName()}) {
        module->setDirectory(target);
        // Writes add up over the two rounds, so each round compares with the count taken just
        // before it.
        const qsizetype writes = pasteboard->writes().size();
        captureScreen();
        EXPECT_EQ(pasteboard->writes().size(), writes + 1) << target.toStdString();
        EXPECT_TRUE(captured.isEmpty());
        EXPECT_EQ(pendingEventID(), QStringLiteral("capture.failed"));
        ASSERT_TRUE(module->lastFailure());
        EXPECT_EQ(module->lastFailure()->kind, CaptureFailure::Kind::system);
        // The clock does not move between rounds, so the event id alone could be left from the
        // first one. The path in the message ties the failure to this target.
        EXPECT_TRUE(module->lastFailure()->message().contains(QDir::toNativeSeparators(target)));
        EXPECT_TRUE(module->lastFailure()->message().contains(QStringLiteral("panoda")));
    }
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("plain")});
    // The writer reports a missing folder and does not create it.
    EXPECT_FALSE(QDir(QDir(folder.path()).filePath(QStringLiteral("missing"))).exists());
}

TEST_F(CaptureModuleTest, AFailedCaptureIsShownUntilTheNextSuccess) {
    service->setContentFailure(QStringLiteral("denied"));
    captureScreen();
    EXPECT_EQ(module->lastFailure(),
              std::optional<CaptureFailure>(CaptureFailure::notAuthorized()));
    EXPECT_EQ(pendingEventID(), QStringLiteral("capture.failed"));
    EXPECT_TRUE(pasteboard->writes().isEmpty());
    EXPECT_TRUE(usage->events().isEmpty());
    EXPECT_EQ(module->lastCapturedAt(), std::nullopt);

    // The row is made while the failure is current and kept through the next capture, so the later
    // checks show that an existing row follows the module. Without a parent, it is owned by this
    // pointer.
    std::unique_ptr<QWidget> row(module->eventView(nullptr));
    // What the row shows: it keeps the line of the other outcome, hidden.
    auto shownTexts = [&] {
        QList<NotchText*> shown;
        for (NotchText* text : row->findChildren<NotchText*>()) {
            // The row itself is not shown here, so isVisible() would be false for every text.
            // isVisibleTo() asks whether the text would appear if the row did.
            if (text->isVisibleTo(row.get())) {
                shown.append(text);
            }
        }
        return shown;
    };
    auto texts = [&] {
        QStringList found;
        for (const NotchText* text : shownTexts()) {
            found.append(text->text());
        }
        return found;
    };
    EXPECT_EQ(texts(), QStringList{CaptureFailure::notAuthorized().message()});
    const auto lines = shownTexts();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->maximumLines(), 2);

    service->setContentFailure(std::nullopt);
    scheduler.advance(1);
    captureScreen();
    EXPECT_EQ(module->lastFailure(), std::nullopt);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ekran görüntüsü alındı")});
    const auto symbols = row->findChildren<NotchSymbol*>();
    // Unlike the two texts, of which one is hidden, there is a single symbol, and it changes its
    // name with the outcome.
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols.first()->name(), QStringLiteral("checkmark.circle.fill"));
}

// The clear set by the first capture is not tied to that capture's event. Due at 3 s, it also
// removes the failure that replaced the event at 1 s, which has then been pending for just 2 s.
TEST_F(CaptureModuleTest, TheFirstClearTakesBackWhateverEventIsPendingThen) {
    captureScreen();
    scheduler.advance(1);
    service->setContentFailure(QStringLiteral("denied"));
    captureScreen();
    EXPECT_EQ(pendingEventID(), QStringLiteral("capture.failed"));
    // 3 s after the first event, 2 s after the second.
    scheduler.advance(2);
    EXPECT_EQ(module->pendingEvent(), std::nullopt);
}

TEST_F(CaptureModuleTest, TheTileCollapsesTheNotchAndCapturesTheAreaDragged) {
    NotchController controller(scheduler, screens);
    // The notch is opened on the module first, so that the calm state below shows that activating
    // the tool collapsed it.
    controller.focus(module->id(), QSizeF(300, 200));
    module->activateTool(controller);
    EXPECT_EQ(controller.state(), NotchState::calm);
    ASSERT_EQ(module->overlay().windows().size(), 1u);

    // Not to be used after the release below, when the overlay drops its windows.
    CaptureSelectionView& view = *module->overlay().windows().front()->view();
    auto send = [&](QEvent::Type type, QPointF at) {
        // Qt's button list describes the state after the event, so a release names the left button
        // as its cause but lists none as held.
        QMouseEvent event(type, at, at, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, {100, 100});
    send(QEvent::MouseMove, {300, 200});
    send(QEvent::MouseButtonRelease, {300, 200});
    EXPECT_TRUE(module->overlay().windows().empty());
    // The screen is read once the windows beneath the overlay had time to draw again.
    EXPECT_TRUE(service->requests().isEmpty());
    scheduler.advance(CaptureModule::overlaySettleDelay);
    ASSERT_EQ(service->requests().size(), 1);
    // Dragging from (100, 100) to (300, 200) gives an origin of (100, 100) and a size of 200 ×
    // 100.
    EXPECT_EQ(service->requests().first().configuration.sourceRect,
              std::optional<QRect>(QRect(100, 100, 200, 100)));
    EXPECT_EQ(pendingEventID(), QStringLiteral("capture.done"));
}

// A selection ended with Escape, or with a rectangle too small to be one, takes nothing and says
// so in the band for a few seconds, as a failure does; the tile says it for as long, then goes
// back to what it offers.
TEST_F(CaptureModuleTest, ACancelledSelectionIsSaidInTheBandAndOnTheTileForAFewSeconds) {
    const QString offer = QStringLiteral("Alan seç · rafa ve panoya düşer");
    const QString cancelled = QStringLiteral("Yakalama iptal edildi.");
    // One way to end an open selection without a capture; `end` sends the input to the overlay's
    // view.
    struct Case {
        const char* name;
        std::function<void(CaptureSelectionView&)> end;
    };
    const Case cases[] = {
        {"Escape",
         [](CaptureSelectionView& view) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&view, &escape);
         }},
        {"a rectangle too small",
         [](CaptureSelectionView& view) {
             for (const QEvent::Type type :
                  {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}) {
                 // The drag covers just 2 × 1, from (100, 100) to (102, 101), which the view
                 // treats as no selection.
                 const QPointF at =
                     type == QEvent::MouseButtonPress ? QPointF(100, 100) : QPointF(102, 101);
                 QMouseEvent event(type, at, at, Qt::LeftButton,
                                   type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                      : Qt::LeftButton,
                                   Qt::NoModifier);
                 QCoreApplication::sendEvent(&view, &event);
             }
         }},
    };
    // The rounds share one module, so the opening check on the offer also proves that the round
    // before left nothing on the tile.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(module->toolMeta(), offer);
        module->captureArea();
        ASSERT_EQ(module->overlay().windows().size(), 1u);
        each.end(*module->overlay().windows().front()->view());
        EXPECT_TRUE(module->overlay().windows().empty());
        EXPECT_EQ(pendingEventID(), QStringLiteral("capture.failed"));
        EXPECT_EQ(module->lastFailure(),
                  std::optional<CaptureFailure>(CaptureFailure::cancelled()));
        EXPECT_EQ(module->toolMeta(), cancelled);
        std::unique_ptr<QWidget> row(module->eventView(nullptr));
        QStringList shown;
        for (const NotchText* text : row->findChildren<NotchText*>()) {
            if (text->isVisibleTo(row.get())) {
                shown.append(text->text());
            }
        }
        EXPECT_EQ(shown, QStringList{cancelled});
        // The event and the tile's text end together, after the same duration.
        scheduler.advance(CaptureModule::eventDuration);
        EXPECT_EQ(module->pendingEvent(), std::nullopt);
        EXPECT_EQ(module->toolMeta(), offer);
    }
    // Checked after both rounds, so a request, copy or usage event from either one would show.
    EXPECT_TRUE(service->requests().isEmpty());
    EXPECT_TRUE(pasteboard->writes().isEmpty());
    EXPECT_TRUE(usage->events().isEmpty());
}

TEST_F(CaptureModuleTest, SwitchingOffClosesAnOpenSelection) {
    module->captureArea();
    ASSERT_FALSE(module->overlay().windows().empty());
    module->deactivate();
    EXPECT_TRUE(module->overlay().windows().empty());
    // Time passes so that a capture still waiting on the scheduler would show as a request. Unlike
    // Escape, switching off leaves no event about a cancelled selection.
    scheduler.advance(5);
    EXPECT_TRUE(service->requests().isEmpty());
    EXPECT_EQ(module->pendingEvent(), std::nullopt);
}

TEST_F(CaptureModuleTest, TheToolTileOpensItsOwnWindow) {
    const auto descriptor = module->toolDescriptor();
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->title, QStringLiteral("Ekran görüntüsü"));
    EXPECT_EQ(descriptor->systemImage, QStringLiteral("camera.viewfinder"));
    EXPECT_EQ(descriptor->tint, NotchToolTint::cobalt);
    EXPECT_EQ(descriptor->order, 60);
    // The same text the tile returns to once a cancelled selection's event has run out.
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Alan seç · rafa ve panoya düşer"));
    EXPECT_TRUE(module->opensOwnWindow());
    EXPECT_FALSE(module->canFocus());
    EXPECT_TRUE(module->isEnabled());
}

TEST(CaptureFileWriter, NumbersNamesWithAndWithoutAnExtension) {
    QTemporaryDir folder;
    const auto first = writeNewFile(folder.path(), QStringLiteral("a.png"), "1");
    const auto second = writeNewFile(folder.path(), QStringLiteral("a.png"), "2");
    const auto plain = writeNewFile(folder.path(), QStringLiteral("notes"), "3");
    const auto plainAgain = writeNewFile(folder.path(), QStringLiteral("notes"), "4");
    ASSERT_TRUE(first && second && plain && plainAgain);
    // The number goes before the extension, a.png to a 2.png, or at the end when there is none,
    // notes to notes 2.
    EXPECT_EQ(filesIn(folder.path()),
              (QStringList{QStringLiteral("a 2.png"), QStringLiteral("a.png"),
                           QStringLiteral("notes"), QStringLiteral("notes 2")}));
}

// Someone watching the folder (a file manager drawing thumbnails) sees each picture whole or
// not at all, and no hidden file is left beside the pictures.
TEST(CaptureFileWriter, APictureAppearsOnlyWhole) {
    QTemporaryDir folder;
    // 24 MiB, 25,165,824 bytes, so that a write takes long enough for the watcher to look in the
    // middle of it.
    const QByteArray data(24 * 1024 * 1024, 'x');
    std::atomic<bool> done = false;
    // -1 means that no partial file was seen. Zero cannot mean that, because a file that is
    // created empty and then filled is one of the cases to catch.
    std::atomic<qint64> partial = -1;
    const QByteArray watched = QFile::encodeName(folder.filePath(QStringLiteral("big.png")));
    std::thread watcher([&] {
        while (!done) {
            struct stat seen {};
            // A failing stat is fine: the file is absent before each write and after each removal.
            // A size other than the full one is what counts.
            if (::stat(watched.constData(), &seen) == 0 && seen.st_size != data.size()) {
                partial = seen.st_size;
            }
        }
    });
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(writeNewFile(folder.path(), QStringLiteral("big.png"), data));
        // Removing the file frees the name for the next round; otherwise the writer would choose
        // big 2.png, which the watcher does not look at.
        QFile::remove(folder.filePath(QStringLiteral("big.png")));
    }
    // Set before the join, since the watcher loops until it sees this flag.
    done = true;
    watcher.join();
    EXPECT_EQ(partial.load(), -1) << "a reader saw " << partial.load() << " bytes";

    ASSERT_TRUE(writeNewFile(folder.path(), QStringLiteral("a.png"), "1"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.png")});
    QFile written(folder.filePath(QStringLiteral("a.png")));
    // The mask keeps two bits: others may read the file but not write it. A file left readable by
    // its owner alone would fail here.
    EXPECT_EQ(written.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::ReadOther);
}

// A folder that is gone says why.
TEST(CaptureFileWriter, AFolderThatIsGoneIsSaid) {
    QTemporaryDir folder;
    const auto written =
        writeNewFile(folder.filePath(QStringLiteral("gone")), QStringLiteral("a.png"), "1");
    // The result holds either the written file or an error text, and the text has to say
    // something.
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().isEmpty());
}

TEST_F(CaptureModuleTest, RendersTheOutcomeRows) {
    for (const bool fails : {false, true}) {
        // The failure is set or cleared on each pass, since the service keeps its setting between
        // captures.
        service->setContentFailure(fails ? std::optional<QString>(QStringLiteral("denied"))
                                         : std::nullopt);
        captureScreen();
        QWidget band;
        band.setAttribute(Qt::WA_StyledBackground);
        band.setStyleSheet(QStringLiteral("background: black;"));
        // The band is the parent and deletes the row, so no owning pointer is needed here.
        QWidget* row = module->eventView(&band);
        row->resize(336, 10);
        // The height depends on how the text wraps at 336, and it is at least 36 even when the row
        // reports less.
        const int height = std::max(36, row->heightForWidth(336));
        // The margins are 12 at each side and 6 above and below: 336 + 24 = 360 wide, and the
        // height plus 12.
        band.resize(360, height + 12);
        row->setGeometry(12, 6, 336, height);
        band.show();
        QCoreApplication::processEvents();
        QImage image(band.size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before anything is drawn or compared.
        image.fill(Qt::black);
        band.render(&image);
        image.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR))
                       .filePath(fails ? QStringLiteral("capture-event-failed.png")
                                       : QStringLiteral("capture-event-done.png")));
        // The symbol's colour shows at the row's left.
        bool tinted = false;
        const QColor expected = fails ? QColor(0xe3, 0xbd, 0x63) : QColor(0x8f, 0xd0, 0xac);
        // Looks through the row's first 28 columns, x from 12 to 39, inside the vertical margins.
        // One pixel of the exact colour is enough, so blended edge pixels do no harm.
        for (int x = 12; x < 40 && !tinted; ++x) {
            for (int y = 6; y < band.height() - 6 && !tinted; ++y) {
                tinted = image.pixelColor(x, y) == expected;
            }
        }
        EXPECT_TRUE(tinted) << (fails ? "failed" : "done");
    }
}

namespace {

// Counts posts in a counter the test keeps, so that one made after the scheduler is gone shows.
class CountingScheduler final : public Scheduler {
public:
    // Holds a reference, so the counter has to outlive the scheduler.
    explicit CountingScheduler(std::atomic<int>& posts)
        : m_posts(posts) {}
    [[nodiscard]] TimeInterval monotonicNow() const override { return m_inner.monotonicNow(); }
    // Delayed work is passed on without being counted; the counter stands for posts alone.
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override {
        return m_inner.schedule(delay, tolerance, std::move(work));
    }
    void post(std::function<void()> work) override {
        // The counter is atomic because a post may come from the encoding thread while the test
        // reads it.
        ++m_posts;
        m_inner.post(std::move(work));
    }
    void runPosted() { m_inner.runPosted(); }

private:
    std::atomic<int>& m_posts;
    ManualScheduler m_inner;
};

} // namespace

// The encoding outlives the module and the scheduler it was given (as at the end of a test or
// when the application quits): it must not post to either.
TEST(CaptureModuleLifetime, AnEncodingThatEndsAfterTheModuleAndItsSchedulerAreGoneDeliversNothing) {
    std::atomic<int> posts = 0;
    // Held by pointer so that it can be destroyed in the middle of the test, while `posts` lives
    // on.
    auto scheduler = std::make_unique<CountingScheduler>(posts);
    QTemporaryDir folder;
    auto service = std::make_shared<InProcessScreenCaptureService>();
    ShareableContent content;
    content.displays = {{1, QRectF(0, 0, 64, 48)}};
    service->setContent(content);
    service->setBackingScale(1, 1);
    service->setMainDisplayID(1);
    auto pasteboard = std::make_shared<InProcessPasteboard>();
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 64, 48), 0)}, 0};
    // The two latches fix the order: the test waits for the encoding thread to start before it
    // destroys anything, and that thread waits for the destruction before it does its work.
    std::latch encodingStarted(1);
    std::latch moduleGone(1);
    std::thread encoder;
    auto module = std::make_unique<CaptureModule>(
        CaptureModule::Services{pasteboard, service, screens,
                                [&](std::function<void()> work) {
                                    // The work is moved into the thread, which therefore still
                                    // owns it after the module is gone. The latches are used by
                                    // reference and outlive the thread because it is joined below.
                                    encoder = std::thread([&, work = std::move(work)] {
                                        encodingStarted.count_down();
                                        moduleGone.wait();
                                        work();
                                    });
                                }},
        *scheduler, [] { return origin; });
    module->setDirectory(folder.path());

    module->captureScreen();
    scheduler->runPosted();
    // Exactly one post so far, which is the baseline for the count after the encoding ends.
    ASSERT_EQ(posts, 1) << "the capture itself is posted";
    encodingStarted.wait();
    // The module goes first because it was given a reference to the scheduler.
    module.reset();
    scheduler.reset();
    moduleGone.count_down();
    // After the join the work has run to its end, so a post or a clipboard write made by it would
    // already be visible to the checks below.
    encoder.join();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(pasteboard->writes().isEmpty());
}
