#include "../ClipboardKitTests/FilePermissions.h"
#include "ClipboardUITestSupport.h"

#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardFocusedView.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/ClipboardPaneView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "ClipboardUI/InProcessClipboardDesktop.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Settings.h"
#include "OrvelDesign/Components/Controls.h"
#include "Platform/Pasteboard/QtPasteboard.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "TestSupport/HeldJobs.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <deque>

namespace orvel {
namespace {

using cliptest::clip;
using cliptest::previews;
using cliptest::textCopy;

const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

FrontApplication app(const QString& id, qint64 pid = 4242) {
    return {id, id.section(u'.', -1), pid};
}

class ClipboardModuleTest : public cliptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        desktop->setFrontApplication(app(QStringLiteral("org.gnome.TextEditor")));
        desktop->setCopySource(app(QStringLiteral("org.gnome.TextEditor")));
        module = std::make_unique<ClipboardModule>(
            openedClipboardStore(store), pasteboard, reader, scheduler,
            [this] { return Date(cliptest::epoch + scheduler.monotonicNow()); }, desktop,
            cliptest::inlineLane(), cliptest::inlineLane());
        scheduler.runPosted();
    }

    // One poll period.
    void poll() {
        scheduler.advance(ClipboardModule::pollInterval + ClipboardModule::pollTolerance);
    }

    ManualScheduler scheduler;
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0};
    std::shared_ptr<InProcessPasteboardReader> reader =
        std::make_shared<InProcessPasteboardReader>(pasteboard);
    std::shared_ptr<InProcessClipboardDesktop> desktop =
        std::make_shared<InProcessClipboardDesktop>();
    std::unique_ptr<ClipboardModule> module;
};

TEST_F(ClipboardModuleTest, IsOffUntilSwitchedOnAndDescribesItself) {
    EXPECT_EQ(module->id(), QStringLiteral("clipboard"));
    EXPECT_EQ(module->displayName(), QStringLiteral("Pano geçmişi"));
    EXPECT_FALSE(module->isEnabled());
    EXPECT_FALSE(module->isPolling());
    EXPECT_EQ(module->focusedSize(), QSizeF(1060, 300));
    EXPECT_EQ(module->expandedOrder(), 60);
    EXPECT_EQ(module->toolDescriptor(),
              (NotchToolDescriptor{QStringLiteral("Pano geçmişi"), QStringLiteral("list.clipboard"),
                                   NotchToolTint::moss, 40}));
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Kopyalananların geçmişi"));
    store->insert(clip(QStringLiteral("x")));
    module->viewModel().reload();
    scheduler.runPosted();
    EXPECT_EQ(module->toolMeta(), QStringLiteral("1 öğe · aranabilir"));
}

// Every copy the pasteboard announces is read as it arrives, however close together the copies
// come; the poll that follows finds nothing new, so no copy is recorded twice.
TEST_F(ClipboardModuleTest, RecordsEveryAnnouncedCopyMadeWhileOnOnce) {
    module->activate();
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());

    pasteboard.copy(textCopy(QStringLiteral("first")));
    pasteboard.copy(textCopy(QStringLiteral("second")));
    scheduler.runPosted();
    ASSERT_EQ(previews(module->viewModel().items()),
              (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    const ClipItem recorded = module->viewModel().items().first();
    EXPECT_EQ(recorded.sourceBundleID, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(recorded.sourceAppName, QStringLiteral("TextEditor"));
    EXPECT_EQ(recorded.inlineText, QStringLiteral("second"));

    // Nothing new: the poll reads nothing beyond the change count.
    const qsizetype reads = pasteboard.readTypes().size();
    poll();
    poll();
    EXPECT_EQ(pasteboard.readTypes().size(), reads);
    EXPECT_EQ(module->viewModel().items().size(), 2);
}

// Reads held on the lane until the test runs them, so that copies can arrive while one is read
// and nothing is read on the test's (the interface) thread.
class ClipboardModuleReadTest : public ClipboardModuleTest {
protected:
    void SetUp() override {
        ClipboardModuleTest::SetUp();
        module = std::make_unique<ClipboardModule>(
            openedClipboardStore(store), pasteboard, reader, scheduler,
            [this] { return Date(cliptest::epoch + scheduler.monotonicNow()); }, desktop,
            [this](std::function<void()> job) { held.push_back(std::move(job)); },
            cliptest::inlineLane());
        module->activate();
        // The pasteboard was empty when it began counting: the first read finds nothing.
        settle();
        readsAtStart = reader->readCount();
    }
    void runReads() {
        while (!held.empty()) {
            std::function<void()> job = std::move(held.front());
            held.pop_front();
            job();
        }
    }
    // The reads run, and what they read comes back.
    void settle() {
        runReads();
        scheduler.runPosted();
    }

    std::deque<std::function<void()>> held;
    int readsAtStart = 0;
};

TEST_F(ClipboardModuleReadTest, ACopyIsReadOnTheLaneAndRecordedWhenTheReadComesBack) {
    pasteboard.copy(textCopy(QStringLiteral("bir")));
    EXPECT_TRUE(module->isReading());
    EXPECT_TRUE(pasteboard.readTypes().isEmpty()) << "nothing is read where the copy was seen";
    EXPECT_EQ(held.size(), 1u);

    runReads();
    EXPECT_EQ(pasteboard.readTypes(), QStringList{utf8Text});
    EXPECT_TRUE(module->viewModel().items().isEmpty()) << "not back yet";
    scheduler.runPosted();
    EXPECT_EQ(previews(module->viewModel().items()), QStringList{QStringLiteral("bir")});
    EXPECT_FALSE(module->isReading());
    EXPECT_EQ(module->viewModel().items().first().sourceBundleID,
              QStringLiteral("org.gnome.TextEditor"));

    // A poll while the copy is read, and after it was recorded, starts no second read.
    pasteboard.setAnnouncesCopies(false);
    pasteboard.copy(textCopy(QStringLiteral("iki")));
    poll();
    poll();
    EXPECT_EQ(held.size(), 1u);
    settle();
    poll();
    settle();
    EXPECT_EQ(reader->readCount() - readsAtStart, 2);
    EXPECT_EQ(previews(module->viewModel().items()),
              (QStringList{QStringLiteral("iki"), QStringLiteral("bir")}));
}

// A copy made while an older one is still being read wins: the older read stops and nothing of
// it is recorded. An older read that had finished is recorded, before the newer copy.
TEST_F(ClipboardModuleReadTest, ANewerCopyWinsOverAnOlderOneStillBeingRead) {
    pasteboard.copy(textCopy(QStringLiteral("eski")));
    pasteboard.copy(textCopy(QStringLiteral("yeni")));
    settle();
    EXPECT_EQ(reader->readCount() - readsAtStart, 2);
    EXPECT_EQ(previews(module->viewModel().items()), QStringList{QStringLiteral("yeni")});
    poll();
    settle();
    EXPECT_EQ(module->viewModel().items().size(), 1) << "the older copy is not read again";

    pasteboard.copy(textCopy(QStringLiteral("bitti")));
    runReads();
    pasteboard.copy(textCopy(QStringLiteral("sonra")));
    settle();
    EXPECT_EQ(
        previews(module->viewModel().items()),
        (QStringList{QStringLiteral("sonra"), QStringLiteral("bitti"), QStringLiteral("yeni")}));
}

// A read that fails (the owner gone, no answer in time, no display) is tried once more at the
// next poll, then the copy is passed over; the next copy is read as usual.
TEST_F(ClipboardModuleReadTest, AFailedReadIsTriedOnceMoreThenPassedOver) {
    for (const PasteboardReadFailure failure :
         {PasteboardReadFailure::ownerGone, PasteboardReadFailure::timedOut,
          PasteboardReadFailure::unavailable}) {
        SCOPED_TRACE(static_cast<int>(failure));
        const int reads = reader->readCount();
        const qsizetype items = module->viewModel().items().size();
        reader->setFailure(failure);
        pasteboard.copy(textCopy(QStringLiteral("kayıp")));
        settle();
        poll();
        settle();
        EXPECT_EQ(reader->readCount(), reads + 2);
        reader->setFailure(std::nullopt);
        poll();
        settle();
        EXPECT_EQ(reader->readCount(), reads + 2) << "passed over";
        EXPECT_EQ(module->viewModel().items().size(), items);

        pasteboard.copy(textCopy(QStringLiteral("sonraki")));
        settle();
        EXPECT_EQ(module->viewModel().items().size(), items + 1);
    }
}

// A read that finds the copy an earlier change's read already gave records nothing and is not
// tried again at the next poll.
TEST_F(ClipboardModuleReadTest, ACopyAlreadyReadIsNeitherRecordedAgainNorReadAgain) {
    pasteboard.copy(textCopy(QStringLiteral("bir kez")));
    settle();
    ASSERT_EQ(module->viewModel().items().size(), 1);
    reader->setFailure(PasteboardReadFailure::alreadyRead);
    pasteboard.copy(textCopy(QStringLiteral("bir kez")));
    settle();
    const int reads = reader->readCount();
    poll();
    settle();
    EXPECT_EQ(reader->readCount(), reads);
    EXPECT_EQ(module->viewModel().items().size(), 1);
}

// A copy of more bytes than one clip may bring (a tenth of the history's bytes, 50 MiB by default)
// is read no further than the limit, recorded nowhere and not read again; the next copy is read
// as usual.
TEST_F(ClipboardModuleReadTest, ACopyLargerThanOneClipMayBeIsPassedOverAtTheLimit) {
    EXPECT_EQ(reader->byteLimit(), 50 * 1024 * 1024);
    module->recorder().setBudget({1000, 40960});
    EXPECT_EQ(reader->byteLimit(), 4096);
    pasteboard.copy(textCopy(QString(5000, u'x')));
    settle();
    const int reads = reader->readCount();
    poll();
    settle();
    EXPECT_EQ(reader->readCount(), reads) << "not tried again";
    EXPECT_TRUE(module->viewModel().items().isEmpty());

    pasteboard.copy(textCopy(QString(4000, u'y')));
    settle();
    EXPECT_EQ(module->viewModel().items().size(), 1);
}

// A copy passed over for its size is said once where the user looks, in both panes, and no more
// once a later copy is kept.
TEST_F(ClipboardModuleReadTest, ACopyPassedOverForItsSizeIsSaidOnceInThePanes) {
    const QString note = QStringLiteral("Son kopya kaydedilmedi: saklanamayacak kadar büyük");
    module->recorder().setBudget({1000, 40960});
    std::unique_ptr<ClipboardPaneView> pane(
        qobject_cast<ClipboardPaneView*>(module->expandedView(nullptr)));
    ASSERT_TRUE(pane);
    std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
    auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
    ASSERT_NE(focused, nullptr);
    const auto paneNotes = [&] {
        QStringList said;
        for (const NotchText* text : pane->findChildren<NotchText*>()) {
            if (text->text() == note && text->isVisibleTo(pane.get())) {
                said.append(text->text());
            }
        }
        return said;
    };
    EXPECT_TRUE(paneNotes().isEmpty());

    int told = 0;
    QObject::connect(&module->viewModel(), &ClipboardViewModel::sizeNoteChanged,
                     [&told] { ++told; });
    for (const QChar filler : {u'x', u'z'}) {
        pasteboard.copy(textCopy(QString(5000, filler)));
        settle();
    }
    EXPECT_EQ(module->viewModel().sizeNote(), note);
    EXPECT_EQ(told, 1) << "two large copies in a row are said once";
    EXPECT_EQ(paneNotes(), QStringList{note});
    EXPECT_EQ(focused->shownNotice(), note);

    pasteboard.copy(textCopy(QStringLiteral("küçük")));
    settle();
    EXPECT_EQ(module->viewModel().sizeNote(), std::nullopt);
    EXPECT_TRUE(paneNotes().isEmpty());
    EXPECT_NE(focused->shownNotice(), note);
}

// Switched off while a copy is read: the read stops and nothing comes of it.
TEST_F(ClipboardModuleReadTest, SwitchingOffDropsTheReadUnderWay) {
    pasteboard.copy(textCopy(QStringLiteral("yarım")));
    module->deactivate();
    EXPECT_FALSE(module->isReading());
    settle();
    EXPECT_TRUE(module->viewModel().items().isEmpty());
    EXPECT_TRUE(pasteboard.readTypes().isEmpty()) << "the read stopped before reading the text";
    module->activate();
    poll();
    settle();
    EXPECT_TRUE(module->viewModel().items().isEmpty());
}

// The application makes the module as it starts and switches it on after its settings pass:
// every change the pasteboard counted, before the module was made or after, is a copy of this
// session, and the newest is recorded as the module starts.
TEST(ClipboardModuleStart, TheFirstCopyAfterStartIsRecordedWhenTheModuleIsSwitchedOnLater) {
    QTemporaryDir folder;
    auto store = ClipboardStore::open(folder.path(), true);
    ASSERT_TRUE(store.has_value());
    InProcessPasteboard pasteboard;
    pasteboard.copy(textCopy(QStringLiteral("önceden kalan")));
    ManualScheduler scheduler;
    auto desktop = std::make_shared<InProcessClipboardDesktop>();
    desktop->setTrusted(false);
    ClipboardModule module(
        openedClipboardStore(std::move(*store)), pasteboard,
        std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
        [] { return Date(cliptest::epoch); }, desktop, cliptest::inlineLane(),
        cliptest::inlineLane());

    pasteboard.copy(textCopy(QStringLiteral("ilk kopya")));
    module.activate();
    scheduler.runPosted();
    EXPECT_EQ(previews(module.viewModel().items()), QStringList{QStringLiteral("ilk kopya")});
    scheduler.advance(ClipboardModule::pollInterval + ClipboardModule::pollTolerance);
    EXPECT_EQ(module.viewModel().items().size(), 1);

    // Switched off and on by the user: what was copied meanwhile is not recorded.
    module.deactivate();
    pasteboard.copy(textCopy(QStringLiteral("kapalıyken")));
    module.activate();
    scheduler.advance(ClipboardModule::pollInterval + ClipboardModule::pollTolerance);
    EXPECT_EQ(module.viewModel().items().size(), 1);
}

// The copy that was there when the pasteboard began counting is recorded only when the desktop
// shows it was made after the launch (made while the application was starting, before it could
// see copies); otherwise it was there before and is not a copy of this session. Either way it is
// read once, and the next copy is recorded.
TEST(ClipboardModuleStart, TheCopyFoundAtStartIsRecordedOnlyWhenMadeSinceTheLaunch) {
    struct Case {
        const char* name;
        bool found;
        bool copiedSinceLaunch;
        QStringList recorded;
    };
    const Case cases[] = {
        {"made before the launch", true, false, {QStringLiteral("sonraki")}},
        {"made while starting",
         true,
         true,
         {QStringLiteral("sonraki"), QStringLiteral("açılırken")}},
        {"nothing there", false, true, {QStringLiteral("sonraki")}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir folder;
        auto store = ClipboardStore::open(folder.path(), true);
        ASSERT_TRUE(store.has_value());
        InProcessPasteboard pasteboard;
        if (each.found) {
            pasteboard.setFoundContents(textCopy(QStringLiteral("açılırken")));
        }
        auto reader = std::make_shared<InProcessPasteboardReader>(pasteboard);
        reader->setCopiedSinceLaunch(each.copiedSinceLaunch);
        ManualScheduler scheduler;
        ClipboardModule module(
            openedClipboardStore(std::move(*store)), pasteboard, reader, scheduler,
            [] { return Date(cliptest::epoch); }, std::make_shared<InProcessClipboardDesktop>(),
            cliptest::inlineLane(), cliptest::inlineLane());

        module.activate();
        scheduler.runPosted();
        scheduler.advance(ClipboardModule::pollInterval + ClipboardModule::pollTolerance);
        EXPECT_EQ(reader->readCount(), 1) << "judged once, not read again at each poll";
        pasteboard.copy(textCopy(QStringLiteral("sonraki")));
        scheduler.runPosted();
        EXPECT_EQ(previews(module.viewModel().items()), each.recorded);
    }
}

// Where the desktop announces nothing, the poll finds the last copy of each period.
TEST_F(ClipboardModuleTest, ThePollRecordsCopiesThatAreNotAnnounced) {
    pasteboard.setAnnouncesCopies(false);
    module->activate();
    pasteboard.copy(textCopy(QStringLiteral("first")));
    pasteboard.copy(textCopy(QStringLiteral("second")));
    scheduler.advance(1.0);
    EXPECT_TRUE(module->viewModel().items().isEmpty()); // the first poll is 2 s after the last
    poll();
    EXPECT_EQ(previews(module->viewModel().items()), QStringList{QStringLiteral("second")});
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 1);
}

TEST_F(ClipboardModuleTest, ACopyThatCouldNotBeReadWhenAnnouncedIsReadAtTheNextPoll) {
    module->activate();
    pasteboard.setUnreadable(true);
    pasteboard.copy(textCopy(QStringLiteral("yavaş sahip")));
    EXPECT_TRUE(module->viewModel().items().isEmpty());
    pasteboard.setUnreadable(false);
    poll();
    EXPECT_EQ(previews(module->viewModel().items()), QStringList{QStringLiteral("yavaş sahip")});
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 1);

    // Read once more only: a copy that stays unreadable is not asked for at every poll.
    pasteboard.setUnreadable(true);
    pasteboard.copy(textCopy(QStringLiteral("hiç okunmaz")));
    poll();
    pasteboard.setUnreadable(false);
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 1);
}

// Where the desktop announces every copy (X11 with XFixes), nothing looks at the clipboard between
// copies: no poll is due while switched on. A copy whose read gave nothing is still read once
// more a poll period later, and then nothing is due again.
TEST_F(ClipboardModuleTest, WhereEveryCopyIsAnnouncedNothingLooksBetweenCopies) {
    pasteboard.setAnnouncesEveryCopy(true);
    module->activate();
    scheduler.runPosted();
    EXPECT_TRUE(module->isPolling()) << "watching";
    EXPECT_FALSE(module->recorder().hasLookScheduled());
    pasteboard.copy(textCopy(QStringLiteral("duyuruldu")));
    scheduler.runPosted();
    EXPECT_EQ(previews(module->viewModel().items()), QStringList{QStringLiteral("duyuruldu")});
    EXPECT_FALSE(module->recorder().hasLookScheduled());

    pasteboard.setUnreadable(true);
    pasteboard.copy(textCopy(QStringLiteral("yavaş sahip")));
    scheduler.runPosted();
    EXPECT_TRUE(module->recorder().hasLookScheduled()) << "the second read";
    pasteboard.setUnreadable(false);
    poll();
    EXPECT_EQ(previews(module->viewModel().items()),
              (QStringList{QStringLiteral("yavaş sahip"), QStringLiteral("duyuruldu")}));
    EXPECT_FALSE(module->recorder().hasLookScheduled());

    // A copy that stays unreadable is passed over after its second read.
    pasteboard.setUnreadable(true);
    pasteboard.copy(textCopy(QStringLiteral("hiç okunmaz")));
    scheduler.runPosted();
    poll();
    EXPECT_FALSE(module->recorder().hasLookScheduled());
    pasteboard.setUnreadable(false);
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 2);

    // Switched off with a second read due: it never comes.
    pasteboard.setUnreadable(true);
    pasteboard.copy(textCopy(QStringLiteral("kapanırken")));
    scheduler.runPosted();
    module->deactivate();
    pasteboard.setUnreadable(false);
    EXPECT_FALSE(module->isPolling());
    EXPECT_FALSE(module->recorder().hasLookScheduled());
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 2);
}

TEST_F(ClipboardModuleTest, DeactivatingStopsPollingEvenMidSleep) {
    module->activate();
    scheduler.advance(1.0);
    module->deactivate();
    pasteboard.copy(textCopy(QStringLiteral("unseen")));
    poll();
    poll();
    EXPECT_FALSE(module->isPolling());
    EXPECT_TRUE(module->viewModel().items().isEmpty());
    // Switched on again, the change made while off is dropped.
    module->activate();
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());
}

TEST_F(ClipboardModuleTest, SkipsPrivateExcludedAndPausedCopies) {
    module->setExcludedBundleIDs({QStringLiteral("org.keepassxc.KeePassXC")});
    module->activate();

    PasteboardContents secret = textCopy(QStringLiteral("hunter2"));
    secret.set(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    pasteboard.copy(secret);
    poll();

    desktop->setCopySource(app(QStringLiteral("org.keepassxc.KeePassXC")));
    pasteboard.copy(textCopy(QStringLiteral("from excluded")));
    poll();

    desktop->setCopySource(app(QStringLiteral("org.gnome.TextEditor")));
    module->viewModel().setPaused(true);
    pasteboard.copy(textCopy(QStringLiteral("while paused")));
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());

    // A skipped change is consumed: resuming does not record it.
    module->viewModel().setPaused(false);
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());
}

// The copy is judged by who owned the clipboard when it was announced, not by who owns it at the
// poll up to 2.5 s later.
TEST_F(ClipboardModuleTest, ExclusionUsesTheClipboardOwnerWhenTheCopyArrived) {
    module->setExcludedBundleIDs({QStringLiteral("org.keepassxc.KeePassXC")});
    module->activate();
    desktop->setCopySource(app(QStringLiteral("org.keepassxc.KeePassXC")));
    pasteboard.copy(textCopy(QStringLiteral("password")));
    desktop->setCopySource(app(QStringLiteral("org.gnome.TextEditor")));
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());

    desktop->setCopySource(app(QStringLiteral("org.gnome.TextEditor")));
    pasteboard.copy(textCopy(QStringLiteral("ordinary")));
    desktop->setCopySource(app(QStringLiteral("org.keepassxc.KeePassXC")));
    poll();
    ASSERT_EQ(module->viewModel().items().size(), 1);
    EXPECT_EQ(module->viewModel().items().first().sourceBundleID,
              QStringLiteral("org.gnome.TextEditor"));
}

// A copy comes from the application that owns the clipboard, whatever window has the focus: a
// password manager copying in the background is still excluded, and a copy whose owner names no
// application has no source rather than the focused window's.
TEST_F(ClipboardModuleTest, TheSourceIsTheClipboardOwnerNotTheFocusedWindow) {
    module->setExcludedBundleIDs({QStringLiteral("org.keepassxc.KeePassXC")});
    module->activate();
    desktop->setFrontApplication(app(QStringLiteral("Xmessage")));

    desktop->setCopySource(app(QStringLiteral("org.keepassxc.KeePassXC")));
    pasteboard.copy(textCopy(QStringLiteral("password")));
    desktop->setCopySource(app(QStringLiteral("org.gnome.TextEditor")));
    pasteboard.copy(textCopy(QStringLiteral("from the editor")));
    desktop->setCopySource(std::nullopt);
    pasteboard.copy(textCopy(QStringLiteral("from a command")));
    poll();

    const QList<ClipItem> items = module->viewModel().items();
    ASSERT_EQ(previews(items),
              (QStringList{QStringLiteral("from a command"), QStringLiteral("from the editor")}));
    EXPECT_EQ(items.at(0).sourceBundleID, std::nullopt);
    EXPECT_EQ(items.at(0).sourceAppName, std::nullopt);
    EXPECT_EQ(items.at(1).sourceBundleID, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(items.at(1).sourceAppName, QStringLiteral("TextEditor"));
}

// A copy the compositor shows was made in a Wayland window is not the X11 clipboard owner's (an
// X11 application's earlier copy): it comes from the application whose Wayland window was in
// front as it was announced, and is judged by that one; where nothing tells, it has no source
// and only the privacy markers hold it back. A copy made in an X11 window is still the owner's.
TEST_F(ClipboardModuleTest, AWaylandWindowsCopyIsJudgedByTheWaylandWindowInFront) {
    const QString x11App = QStringLiteral("org.x.Excluded");
    const QString waylandApp = QStringLiteral("org.wayland.Editor");
    const struct {
        const char* name;
        Pasteboard::CopyOrigin origin;
        std::optional<FrontApplication> waylandFront;
        QSet<QString> excluded;
        bool concealed;
        bool recorded;
        std::optional<QString> source;
    } cases[] = {
        {"X11 owner excluded, Wayland copy",
         Pasteboard::CopyOrigin::wayland,
         app(waylandApp),
         {x11App},
         false,
         true,
         waylandApp},
        {"Wayland application excluded",
         Pasteboard::CopyOrigin::wayland,
         app(waylandApp),
         {waylandApp},
         false,
         false,
         std::nullopt},
        {"nothing tells the Wayland window",
         Pasteboard::CopyOrigin::wayland,
         std::nullopt,
         {x11App},
         false,
         true,
         std::nullopt},
        {"unknown source, concealed",
         Pasteboard::CopyOrigin::wayland,
         std::nullopt,
         {x11App},
         true,
         false,
         std::nullopt},
        {"X11 copy of the excluded owner",
         Pasteboard::CopyOrigin::x11,
         app(waylandApp),
         {x11App},
         false,
         false,
         std::nullopt},
        {"X11 copy, Wayland application excluded",
         Pasteboard::CopyOrigin::x11,
         app(waylandApp),
         {waylandApp},
         false,
         true,
         x11App},
    };
    module->activate();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const qsizetype before = module->viewModel().items().size();
        module->setExcludedBundleIDs(each.excluded);
        desktop->setCopySource(app(x11App));
        desktop->setWaylandFrontApplication(each.waylandFront);
        pasteboard.setCopyOrigin(each.origin);
        PasteboardContents copy = textCopy(QString::fromLatin1(each.name));
        if (each.concealed) {
            copy.set(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        }
        pasteboard.copy(copy);
        poll();
        const QList<ClipItem> items = module->viewModel().items();
        ASSERT_EQ(items.size(), before + (each.recorded ? 1 : 0));
        if (each.recorded) {
            EXPECT_EQ(items.first().preview, QString::fromLatin1(each.name));
            EXPECT_EQ(items.first().sourceBundleID, each.source);
        }
    }
}

// The desktop names the Wayland window in front only later: the copy waits for it, and is judged
// by the answer.
TEST_F(ClipboardModuleTest, AWaylandWindowsCopyWaitsForTheDesktopsAnswer) {
    const QString waylandApp = QStringLiteral("org.wayland.Secrets");
    module->setExcludedBundleIDs({waylandApp});
    module->activate();
    desktop->setHoldsWaylandAnswers(true);
    pasteboard.setCopyOrigin(Pasteboard::CopyOrigin::wayland);

    desktop->setWaylandFrontApplication(app(waylandApp));
    pasteboard.copy(textCopy(QStringLiteral("gizli")));
    poll();
    EXPECT_FALSE(module->isReading()) << "not read before the source is known";
    desktop->answerWaylandQueries();
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());

    desktop->setWaylandFrontApplication(app(QStringLiteral("org.wayland.Editor")));
    pasteboard.copy(textCopy(QStringLiteral("açık")));
    poll();
    EXPECT_TRUE(module->viewModel().items().isEmpty());
    desktop->answerWaylandQueries();
    poll();
    ASSERT_EQ(previews(module->viewModel().items()), QStringList{QStringLiteral("açık")});
    EXPECT_EQ(module->viewModel().items().first().sourceBundleID,
              QStringLiteral("org.wayland.Editor"));
}

TEST_F(ClipboardModuleTest, ItsOwnPasteIsNotRecordedAgain) {
    module->activate();
    pasteboard.copy(textCopy(QStringLiteral("once")));
    poll();
    ASSERT_EQ(module->viewModel().items().size(), 1);
    module->viewModel().copyToPasteboard(module->viewModel().items().first());
    poll();
    module->paste(module->viewModel().items().first());
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 1);
    // A copy of the same text made in another application is a new clip.
    pasteboard.copy(textCopy(QStringLiteral("once")));
    poll();
    EXPECT_EQ(module->viewModel().items().size(), 2);
}

TEST_F(ClipboardModuleTest, ImagesKeepThePngBytesOrElseTheTiffBytesReadOnce) {
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n-png");
    const QByteArray tiff = QByteArrayLiteral("II*\0-tiff");
    struct Case {
        const char* name;
        bool offersPng;
        QByteArray expected;
    };
    const Case cases[] = {{"png and tiff", true, png}, {"tiff only", false, tiff}};
    module->activate();
    for (const Case& c : cases) {
        PasteboardContents contents;
        if (c.offersPng) {
            contents.set(QStringLiteral("image/png"), png);
        }
        contents.set(QStringLiteral("image/tiff"), tiff);
        pasteboard.copy(contents);
        poll();
        const ClipItem recorded = module->viewModel().items().first();
        ASSERT_EQ(recorded.kind, ClipKind::image) << c.name;
        QFile payload(*store->payloadURL(recorded));
        ASSERT_TRUE(payload.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(payload.readAll(), c.expected) << c.name;
        EXPECT_EQ(pasteboard.readTypes().count(c.offersPng ? QStringLiteral("image/png")
                                                           : QStringLiteral("image/tiff")),
                  1)
            << c.name;
    }
}

// With a store file that cannot be written (read-only here), new copies are not saved: the
// module says so once, for its tile and its pane, rather than dropping them without a word.
TEST(ClipboardModuleStore, SaysOnceThatNewCopiesCannotBeSaved) {
    QTemporaryDir folder;
    {
        auto opened = ClipboardStore::open(folder.path(), false);
        ASSERT_TRUE(opened.has_value());
        (*opened)->insert(cliptest::clip(QStringLiteral("eski")));
    }
    const QString storeFile = folder.filePath(QStringLiteral("Clipboard.store"));
    ASSERT_TRUE(QFile::setPermissions(storeFile, QFileDevice::ReadOwner));
    QString meta;
    QString problem;
    int announcements = 0;
    qsizetype items = -1;
    bool opened = false;
    const bool ran = orvel::testing::runBoundByFilePermissions([&] {
        auto store = ClipboardStore::open(folder.path(), false);
        if (!store) {
            return;
        }
        opened = true;
        InProcessPasteboard pasteboard;
        ManualScheduler scheduler;
        auto desktop = std::make_shared<InProcessClipboardDesktop>();
        desktop->setTrusted(false);
        ClipboardModule module(
            openedClipboardStore(std::move(*store)), pasteboard,
            std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
            [] { return Date(cliptest::epoch); }, desktop, cliptest::inlineLane(),
            cliptest::inlineLane());
        QObject::connect(&module, &ClipboardModule::storeProblemChanged,
                         [&announcements] { ++announcements; });
        module.activate();
        pasteboard.copy(cliptest::textCopy(QStringLiteral("kaybolmasın")));
        pasteboard.copy(cliptest::textCopy(QStringLiteral("bu da")));
        scheduler.runPosted();
        meta = module.toolMeta();
        items = module.viewModel().items().size();
        if (module.storeProblem()) {
            problem = *module.storeProblem();
        }
    });
    QFile::setPermissions(storeFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ran) {
        GTEST_SKIP() << "file permissions cannot be made to bind here";
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(meta, QStringLiteral("Yeni kopyalar kaydedilemiyor: pano geçmişinin klasörü ya da "
                                   "dosyası salt okunur"))
        << "it says why";
    EXPECT_EQ(problem, meta) << "the pane shows the same line";
    EXPECT_EQ(items, 1) << "the saved history is still shown";
}

// Over a store it shares, as in the application, the module saves each copy on the store's lane,
// off the interface thread, and its history follows once the copy is saved; the history's size
// limit from the settings reaches the store in order with the copies.
TEST(ClipboardModuleStore, SavesCopiesOnTheStoresLane) {
    QTemporaryDir folder;
    auto opened = ClipboardStore::open(folder.path(), false);
    ASSERT_TRUE(opened.has_value());
    std::shared_ptr<ClipboardStore> store = std::move(*opened);
    InProcessPasteboard pasteboard;
    ManualScheduler scheduler;
    testsupport::HeldJobs lane(testsupport::HeldJobs::RunOn::ownThread);
    ClipboardModule module(
        openedClipboardStore(store), pasteboard,
        std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
        [&scheduler] { return Date(cliptest::epoch + scheduler.monotonicNow()); },
        std::make_shared<InProcessClipboardDesktop>(), cliptest::inlineLane(), lane.executor());
    Settings settings;
    settings.clipboardMaximumItems = 2;
    module.applySettings(settings);
    module.activate();
    lane.settle(scheduler);
    for (const QString& text :
         {QStringLiteral("bir"), QStringLiteral("iki"), QStringLiteral("üç")}) {
        pasteboard.copy(textCopy(text));
        scheduler.advance(1);
    }
    EXPECT_TRUE(module.viewModel().items().isEmpty()) << "shown once saved";
    EXPECT_TRUE(store->allItems().isEmpty()) << "nothing is saved on the interface thread";
    lane.settle(scheduler);
    EXPECT_EQ(previews(module.viewModel().items()),
              (QStringList{QStringLiteral("üç"), QStringLiteral("iki")}));
    EXPECT_EQ(module.viewModel().items(), store->allItems());
    EXPECT_EQ(module.toolMeta(), QStringLiteral("2 öğe · aranabilir"));
}

// The module is made before its store exists: the store is opened by the lane's first job, off
// the interface thread, and copies are saved once it is. A store that cannot be opened (its
// folder cannot be made) is said on the tile, and copies are then not read at all.
TEST(ClipboardModuleStore, OpensItsStoreOnTheLaneAndSaysWhenItCannot) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        QString directory;
        bool opens;
    };
    for (const Case& each :
         {Case{"a fresh folder", folder.filePath(QStringLiteral("Orvel")), true},
          Case{"below a file", blocker.fileName() + QStringLiteral("/Orvel"), false}}) {
        SCOPED_TRACE(each.name);
        InProcessPasteboard pasteboard;
        ManualScheduler scheduler;
        testsupport::HeldJobs lane(testsupport::HeldJobs::RunOn::ownThread);
        testsupport::LogCapture log;
        ClipboardModule module(
            clipboardStoreOpening(each.directory), pasteboard,
            std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
            [&scheduler] { return Date(cliptest::epoch + scheduler.monotonicNow()); },
            std::make_shared<InProcessClipboardDesktop>(), cliptest::inlineLane(), lane.executor());
        module.activate();
        EXPECT_FALSE(QFileInfo::exists(each.directory)) << "nothing is opened on this thread";
        lane.settle(scheduler);
        pasteboard.copy(textCopy(QStringLiteral("bir")));
        scheduler.advance(1);
        lane.settle(scheduler);
        if (each.opens) {
            EXPECT_EQ(previews(module.viewModel().items()), QStringList{QStringLiteral("bir")});
            EXPECT_FALSE(module.storeProblem().has_value());
            EXPECT_TRUE(QFileInfo::exists(each.directory + QStringLiteral("/Clipboard.store")));
        } else {
            EXPECT_TRUE(module.viewModel().isStoreUnavailable());
            EXPECT_EQ(module.storeProblem(), QStringLiteral("Yeni kopyalar kaydedilemiyor"));
            EXPECT_EQ(module.toolMeta(), QStringLiteral("Yeni kopyalar kaydedilemiyor"));
            EXPECT_TRUE(module.viewModel().items().isEmpty());
            EXPECT_FALSE(module.isReading());
            EXPECT_EQ(log.count(QStringLiteral("clipboard history unavailable")), 1);
        }
    }
}

// A copy read just before the application quits is saved: the module goes at once, its lane's
// end waits for the record, and the next start lists the copy.
TEST(ClipboardModuleStore, ACopyMadeJustBeforeQuittingIsThereAtTheNextStart) {
    QTemporaryDir folder;
    InProcessPasteboard pasteboard;
    ManualScheduler scheduler;
    {
        auto opened = ClipboardStore::open(folder.path(), false);
        ASSERT_TRUE(opened.has_value());
        ClipboardModule module(
            openedClipboardStore(std::shared_ptr<ClipboardStore>(std::move(*opened))), pasteboard,
            std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
            [] { return Date(cliptest::epoch); }, std::make_shared<InProcessClipboardDesktop>(),
            cliptest::inlineLane());
        module.activate();
        pasteboard.copy(textCopy(QStringLiteral("son söz")));
        // The read comes back and the record goes to the store's lane; the application quits.
        scheduler.runPosted();
    }
    auto reopened = ClipboardStore::open(folder.path(), false);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(previews((*reopened)->allItems()), QStringList{QStringLiteral("son söz")});
}

TEST_F(ClipboardModuleTest, ActivatingTheToolRemembersTheTargetAndFocusesThePane) {
    cliptest::UsageRecorder usage;
    NotchController controller(scheduler, screens);
    store->insert(clip(QStringLiteral("later")));
    module->activateTool(controller);
    scheduler.runPosted();
    // The controller reports the focus change after the module's own event.
    ASSERT_FALSE(usage.events().isEmpty());
    EXPECT_EQ(usage.events().first(), UsageEvent::clipboardOpened);
    EXPECT_EQ(module->pasteTarget(), app(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_EQ(module->viewModel().items().size(), 1);
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("clipboard"));
    EXPECT_EQ(controller.focusedSize(), QSizeF(1060, 300));

    // The notch itself in front: the application before it stays the target.
    desktop->setFrontApplication(app(QStringLiteral("orvel"), QCoreApplication::applicationPid()));
    module->activateTool(controller);
    scheduler.runPosted();
    EXPECT_EQ(module->pasteTarget(), app(QStringLiteral("org.gnome.TextEditor")));
}

// A copied text of megabytes: the card lays out only its beginning, and pasting it from the card
// puts the whole text back.
TEST_F(ClipboardModuleTest, AHugeCopyShowsItsStartAndPastesWhole) {
    QString huge = QStringLiteral("Başlık satırı\n");
    while (huge.size() < 2 * 1024 * 1024) {
        huge += QStringLiteral("çok uzun bir metnin bir satırı daha; ");
    }
    huge += QStringLiteral("SON");
    module->activate();
    pasteboard.copy(textCopy(huge));
    poll();
    ASSERT_EQ(module->viewModel().items().size(), 1);
    EXPECT_EQ(module->viewModel().items().first().inlineText, huge);

    std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
    auto* view = qobject_cast<ClipboardFocusedView*>(widget.get());
    ASSERT_NE(view, nullptr);
    const QList<ClipCard*> cards = view->cards();
    ASSERT_EQ(cards.size(), 1);
    const QStringList lines = cards.first()->previewLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Başlık satırı"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("çok uzun")));
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_LT(cards.first()->accessibleName().size(), 1000);

    pasteboard.copy(textCopy(QStringLiteral("başka bir şey")));
    cards.first()->click();
    EXPECT_EQ(pasteboard.contents().data(utf8Text), huge.toUtf8());
}

TEST_F(ClipboardModuleTest, PastePutsTheClipBackClosesAndTypesIntoTheTargetLater) {
    cliptest::UsageRecorder usage;
    NotchController controller(scheduler, screens);
    int closes = 0;
    module->setOnClose([&] { ++closes; });
    module->activateTool(controller);
    scheduler.runPosted();

    module->paste(clip(QStringLiteral("yapıştırılan")));
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "yapıştırılan");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(usage.events().contains(UsageEvent::clipboardPasted));
    scheduler.advance(0.1);
    EXPECT_TRUE(desktop->pastedInto().isEmpty());
    scheduler.advance(0.03);
    ASSERT_EQ(desktop->pastedInto().size(), 1);
    EXPECT_EQ(desktop->pastedInto()[0], app(QStringLiteral("org.gnome.TextEditor")));
}

// A paste whose keys could not be typed (the window did not come forward) is said in the pane and
// on the tile, with where the clip is: the notch closed for the paste opens the pane again, which
// says it too. The next paste that is typed clears it.
TEST_F(ClipboardModuleTest, APasteThatCouldNotBeTypedIsSaidInThePane) {
    NotchController controller(scheduler, screens);
    int closes = 0;
    module->setOnClose([&] {
        ++closes;
        controller.close();
    });
    module->activateTool(controller);
    scheduler.runPosted();
    std::unique_ptr<ClipboardPaneView> pane(
        qobject_cast<ClipboardPaneView*>(module->expandedView(nullptr)));
    ASSERT_TRUE(pane);
    std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
    auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
    ASSERT_NE(focused, nullptr);
    const QString problem =
        QStringLiteral("Yapıştırılamadı: pencere öne gelmedi; klip panoda, Ctrl+V ile yapıştır");

    desktop->setTypesPastes(false);
    module->paste(clip(QStringLiteral("yazılamayan")));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(controller.focusedModuleID(), std::nullopt);
    scheduler.advance(1);
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "yazılamayan");
    EXPECT_EQ(module->pasteProblem(), problem);
    EXPECT_EQ(module->toolMeta(), problem);
    EXPECT_TRUE(std::ranges::any_of(pane->findChildren<NotchText*>(), [&](const NotchText* text) {
        return text->text() == problem;
    })) << "the pane says it";
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("clipboard"))
        << "the clipboard pane is open again";
    EXPECT_EQ(focused->shownNotice(), problem);

    desktop->setTypesPastes(true);
    module->paste(clip(QStringLiteral("yazılan")));
    scheduler.advance(1);
    EXPECT_EQ(module->pasteProblem(), std::nullopt);
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Kopyalananların geçmişi"));
    EXPECT_EQ(focused->shownNotice(), QString());
}

// Where nothing can be typed, a paste puts the clip on the clipboard and the open pane says why
// and where the clip is, instead of closing as if it had pasted. Opening the pane again starts
// afresh.
TEST_F(ClipboardModuleTest, WhereNothingCanBeTypedThePasteStaysInThePaneAndSaysWhy) {
    struct Case {
        const char* name;
        bool trusted;
        bool target;
        const char* problem;
    };
    const Case cases[] = {
        {"keystrokes cannot be sent", false, true,
         "Yapıştırılamadı: tuş gönderilemiyor; klip panoda, Ctrl+V ile yapıştır"},
        {"no window to paste into", true, false,
         "Yapıştırılamadı: gelinen pencere bilinmiyor; klip panoda, Ctrl+V ile yapıştır"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        desktop->setTrusted(each.trusted);
        desktop->setFrontApplication(
            each.target ? std::optional(app(QStringLiteral("org.gnome.TextEditor")))
                        : std::nullopt);
        NotchController controller(scheduler, screens);
        int closes = 0;
        module->setOnClose([&] { ++closes; });
        module->activateTool(controller);
        scheduler.runPosted();
        std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
        auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
        ASSERT_NE(focused, nullptr);

        module->paste(clip(QStringLiteral("yalnızca panoya")));
        scheduler.advance(1);
        EXPECT_EQ(pasteboard.contents().data(utf8Text), "yalnızca panoya");
        EXPECT_TRUE(desktop->pastedInto().isEmpty());
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("clipboard"));
        EXPECT_EQ(module->pasteProblem(), QString::fromUtf8(each.problem));
        EXPECT_EQ(focused->shownNotice(), QString::fromUtf8(each.problem));

        module->activateTool(controller);
        scheduler.runPosted();
        EXPECT_EQ(module->pasteProblem(), std::nullopt);
        EXPECT_EQ(focused->shownNotice(), QString());
    }
}

// Where copies made in other applications never reach the process (a Wayland compositor's
// clipboard), the history does not pretend to record: the pill says it is not recording and
// switches nothing, and the panes and the tile say why.
TEST_F(ClipboardModuleTest, WhereCopiesCannotBeReadThePanesSaySoInsteadOfRecording) {
    const QString problem =
        QStringLiteral("Pano okunamıyor: bu oturumda başka uygulamaların kopyaları görülmüyor");
    {
        std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
        auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->capturePill()->title(), QStringLiteral("Yakalıyor"));
        EXPECT_EQ(focused->shownNotice(), QString());
        EXPECT_EQ(module->captureProblem(), std::nullopt);
    }
    pasteboard.setSeesOtherApplicationsCopies(false);
    EXPECT_EQ(module->captureProblem(), problem);
    EXPECT_EQ(module->toolMeta(), problem);
    std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
    auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
    ASSERT_NE(focused, nullptr);
    OvPill* pill = focused->capturePill();
    EXPECT_EQ(pill->title(), QStringLiteral("Yakalanamıyor"));
    EXPECT_EQ(pill->tone(), OvPill::Tone::warning);
    pill->click();
    EXPECT_FALSE(module->viewModel().isPaused()) << "the pill switches nothing";
    EXPECT_EQ(focused->shownNotice(), problem);
    std::unique_ptr<ClipboardPaneView> pane(
        qobject_cast<ClipboardPaneView*>(module->expandedView(nullptr)));
    ASSERT_TRUE(pane);
    EXPECT_TRUE(std::ranges::any_of(pane->findChildren<NotchText*>(), [&](const NotchText* text) {
        return text->text() == problem;
    })) << "the compact pane says it";
}

// Where copies made in Wayland windows reach the application only through XWayland's bridge (no
// data control), both panes say they arrive late; the history still records, and the tile keeps
// its count.
TEST_F(ClipboardModuleTest, WhereWaylandCopiesArriveLateThePanesSaySo) {
    const QString note = QStringLiteral(
        "Wayland pencerelerindeki kopyalar geç gelir: ancak bir X11 penceresi klavyeyi alınca");
    EXPECT_EQ(module->captureNote(), std::nullopt);
    pasteboard.setHearsWaylandCopiesLate(true);
    EXPECT_EQ(module->captureNote(), note);
    EXPECT_EQ(module->captureProblem(), std::nullopt);
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Kopyalananların geçmişi"));
    std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
    auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->capturePill()->title(), QStringLiteral("Yakalıyor"));
    EXPECT_EQ(focused->shownNotice(), note);
    std::unique_ptr<ClipboardPaneView> pane(
        qobject_cast<ClipboardPaneView*>(module->expandedView(nullptr)));
    ASSERT_TRUE(pane);
    const auto notices = pane->findChildren<NotchText*>();
    const auto said =
        std::ranges::find_if(notices, [&](const NotchText* text) { return text->text() == note; });
    ASSERT_NE(said, notices.end()) << "the compact pane says it";
    // At the band's width the sentence wraps whole, never cut short.
    pane->resize(220, 160);
    pane->layout()->activate();
    EXPECT_EQ((*said)->drawnLines().join(u' '), note);
}

// When the compositor's clipboard stops serving, copies come through XWayland meanwhile and the
// panes say so (with the lateness that route brings where it does), until it serves again.
TEST_F(ClipboardModuleTest, WhenTheCompositorsClipboardEndsThePanesSaySo) {
    const QString lost = QStringLiteral("Wayland panosuyla bağlantı koptu: kopyalar XWayland "
                                        "üzerinden okunuyor, yeniden bağlanılıyor");
    const QString late = QStringLiteral(
        "Wayland pencerelerindeki kopyalar geç gelir: ancak bir X11 penceresi klavyeyi alınca");
    std::unique_ptr<ClipboardPaneView> pane(
        qobject_cast<ClipboardPaneView*>(module->expandedView(nullptr)));
    std::unique_ptr<QWidget> widget(module->focusedView(nullptr));
    auto* focused = qobject_cast<ClipboardFocusedView*>(widget.get());
    ASSERT_TRUE(pane && focused);
    const auto paneNotices = [&] {
        QStringList said;
        // Lines taken away are hidden at once and deleted later.
        for (const NotchText* text : pane->findChildren<NotchText*>()) {
            if (!text->isHidden() && (text->text() == lost || text->text() == late)) {
                said << text->text();
            }
        }
        return said;
    };
    EXPECT_TRUE(paneNotices().isEmpty());

    pasteboard.setHearsWaylandCopiesLate(true);
    pasteboard.setLostCompositorClipboard(true);
    EXPECT_EQ(module->captureNote(), lost);
    EXPECT_EQ(paneNotices(), (QStringList{lost, late}));
    EXPECT_EQ(focused->shownNotice(), lost);

    pasteboard.setHearsWaylandCopiesLate(false);
    pasteboard.setLostCompositorClipboard(false);
    EXPECT_EQ(module->captureNote(), std::nullopt);
    EXPECT_TRUE(paneNotices().isEmpty());
    EXPECT_EQ(focused->shownNotice(), QString());
}

// The paste stack types through the module's desktop, into the application named by its desktop
// entry, and only while the desktop grants trust.
TEST_F(ClipboardModuleTest, ThePasteStackPastesThroughTheDesktop) {
    ClipboardViewModel& model = module->viewModel();
    model.pushToStack(clip(QStringLiteral("first"), 1));
    model.pushToStack(clip(QStringLiteral("second"), 2));

    EXPECT_TRUE(model.advanceStack(QStringLiteral("org.gnome.TextEditor")));
    FrontApplication byEntry;
    byEntry.bundleID = QStringLiteral("org.gnome.TextEditor");
    EXPECT_EQ(desktop->pastedInto(), QList<FrontApplication>{byEntry});

    desktop->setTrusted(false);
    EXPECT_TRUE(model.advanceStack(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "second");
    EXPECT_EQ(desktop->pastedInto().size(), 1);
}

TEST_F(ClipboardModuleTest, ExcludedSetAnnouncesOnlyChanges) {
    QSignalSpy changes(module.get(), &ClipboardModule::excludedBundleIDsChanged);
    module->setExcludedBundleIDs({QStringLiteral("a")});
    module->setExcludedBundleIDs({QStringLiteral("a")});
    module->setExcludedBundleIDs({});
    EXPECT_EQ(changes.count(), 2);

    Settings settings;
    settings.clipboardExcludedBundleIDs = {QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("b")};
    module->applySettings(settings);
    module->applySettings(settings);
    EXPECT_EQ(module->excludedBundleIDs(),
              (QSet<QString>{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(changes.count(), 3);
}

// The compact pane shows the three newest clips on one line each, and keeps the rows of the
// clips still among them when a new one comes.
TEST_F(ClipboardModuleTest, CompactPaneShowsTheThreeNewestOnOneLineEach) {
    std::unique_ptr<ClipboardPaneView> owned(
        qobject_cast<ClipboardPaneView*>(module->expandedView(nullptr)));
    ASSERT_TRUE(owned);
    ClipboardPaneView& pane = *owned;
    EXPECT_TRUE(pane.rowTexts().isEmpty());
    for (int index = 0; index < 4; ++index) {
        store->insert(clip(QStringLiteral("clip %1\nline two").arg(index), index));
    }
    module->viewModel().reload();
    scheduler.runPosted();
    EXPECT_EQ(pane.rowTexts(),
              (QStringList{QStringLiteral("clip 3 line two"), QStringLiteral("clip 2 line two"),
                           QStringLiteral("clip 1 line two")}));
    pane.clickRow(1);
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "clip 2\nline two");
    pane.resize(220, 80);
    cliptest::renderForReview(pane, QStringLiteral("compact-pane"));

    const QList<QWidget*> rows = pane.rows();
    module->activate();
    // Copied later than every clip there.
    scheduler.advance(10);
    pasteboard.copy(textCopy(QStringLiteral("yeni")));
    scheduler.runPosted();
    ASSERT_EQ(pane.rowTexts().value(0), QStringLiteral("yeni"));
    EXPECT_EQ(pane.rows().mid(1), rows.mid(0, 2));
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

// Writing through the desktop's clipboard: the copy is read back format by format and counts as
// a change like any other.
TEST(QtPasteboardWriting, WrittenFormatsReadBackAndCountAsAChange) {
    QtPasteboard pasteboard;
    const std::int64_t before = pasteboard.changeCount();
    PasteboardContents contents = cliptest::textCopy(QStringLiteral("yazılan"));
    contents.set(ClipboardOwnCopy::mimeType, "1");
    pasteboard.write(contents);
    EXPECT_TRUE(testsupport::waitUntil([&] { return pasteboard.changeCount() > before; }));
    EXPECT_TRUE(pasteboard.types().contains(ClipboardOwnCopy::mimeType));
    EXPECT_EQ(pasteboard.data(QStringLiteral("text/plain")), "yazılan");
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

// A window's class names its desktop entry in one of three spellings; the first installed one
// wins, and the class name stands in when none is installed.
TEST(FrontApplicationIdentity, WindowClassFindsTheInstalledDesktopEntry) {
    struct Case {
        QString instance;
        QString className;
        QStringList installed;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("gedit"),
         QStringLiteral("Gedit"),
         {QStringLiteral("gedit")},
         QStringLiteral("gedit")},
        {QStringLiteral("Navigator"),
         QStringLiteral("firefox"),
         {QStringLiteral("firefox")},
         QStringLiteral("firefox")},
        {QStringLiteral("code"),
         QStringLiteral("Code"),
         {QStringLiteral("code")},
         QStringLiteral("code")},
        {QStringLiteral("keepassxc"),
         QStringLiteral("KeePassXC"),
         {QStringLiteral("keepassxc")},
         QStringLiteral("keepassxc")},
        {QStringLiteral("tool"), QStringLiteral("Tool"), {}, QStringLiteral("Tool")},
        {QStringLiteral("tool"), QString(), {}, QStringLiteral("tool")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            bundleIDForWindowClass(c.instance, c.className,
                                   [&](const QString& id) { return c.installed.contains(id); }),
            c.expected)
            << c.instance.toStdString();
    }
}

} // namespace
} // namespace orvel
