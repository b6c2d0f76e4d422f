/*
 * Drives the dictation module through whole dictations on virtual time, from the click on its tile
 * to the text on the clipboard. A start waits until the test completes the microphone's opening,
 * and a second toggle stops it and leaves an event that tells the outcome. The tests read the
 * result from the engine's state, the glyph, the pending event, the clipboard and the usage
 * events. Time moves only when the shared scheduler is advanced, so each step has to be settled
 * before its effects are checked. The last tests draw the module's views and check what its tile
 * says about the language.
 */
#include "NotchModules/Dictation/DictationModule.h"

#include "DictationKit/InProcessDictationDesktop.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Components/Indicators.h"
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/StandIns/InProcessSpeechRecognizer.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <mutex>

using namespace orvel;

namespace {

// Keeps the usage events sent while it lives.
class UsageEvents final {
public:
    // The members are initialised first, so the reporter in place is remembered before the body
    // replaces it. Reading it after setReporter would make the destructor put this object's own
    // reporter back.
    UsageEvents()
        : m_previous(Usage::reporter()) {
        Usage::setReporter(m_reporter);
    }
    ~UsageEvents() { Usage::setReporter(m_previous); }
    UsageEvents(const UsageEvents&) = delete;
    UsageEvents& operator=(const UsageEvents&) = delete;

    // Returns a copy taken under the lock, so a caller can compare the list while further events
    // arrive.
    [[nodiscard]] QList<UsageEvent> sent() const {
        const std::lock_guard lock(m_reporter->mutex);
        return m_reporter->events;
    }

private:
    // Locks around each append, so events may be sent from more than one thread.
    struct Reporter final : UsageReporting {
        void send(UsageEvent event) override {
            const std::lock_guard lock(mutex);
            events.append(event);
        }
        mutable std::mutex mutex;
        QList<UsageEvent> events;
    };
    std::shared_ptr<Reporter> m_reporter = std::make_shared<Reporter>();
    std::shared_ptr<UsageReporting> m_previous;
};

const QString editor = QStringLiteral("org.gnome.TextEditor");

// The module over a recogniser, a microphone and a clipboard the test drives, on virtual time.
class DictationModuleTest : public testing::Test {
protected:
    DictationModuleTest() {
        recognizer.setSupportedLocales({QStringLiteral("tr")});
        desktop.setFrontApplication(editor);
        module = std::make_unique<DictationModule>(
            DictationEngine::Services{recognizer, microphone, pasteboard, desktop}, scheduler);
        module->engine().setLocale(QStringLiteral("tr"));
    }

    // Runs what is due now without moving the clock, so settling uses up none of a pending event's
    // three seconds.
    void settle() { scheduler.advance(0); }
    // A click on the tile that starts, carried through to listening.
    void clickToListen() {
        module->activateTool(controller);
        settle();
        // The first settle brings the start as far as asking for the microphone, which stays
        // unopened until it is completed here. The second settle lets the engine take the opened
        // recording and reach listening.
        ASSERT_TRUE(microphone.completeStart());
        settle();
        ASSERT_TRUE(module->engine().state().isListening());
    }
    // Gives nullopt when no event is pending, so a comparison with an expected id fails normally
    // instead of reading through a null event.
    [[nodiscard]] std::optional<QString> eventID() const {
        return module->pendingEvent() ? std::optional(module->pendingEvent()->id) : std::nullopt;
    }

    // Declared first because the controller, the recogniser and the module are all built with it,
    // and members are made in order of declaration.
    ManualScheduler scheduler;
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0};
    NotchController controller{scheduler, screens};
    InProcessSpeechRecognizer recognizer{scheduler};
    InProcessMicrophoneCapture microphone;
    InProcessPasteboard pasteboard;
    // Stands before the module, so it is destroyed after it and events sent during the module's
    // destruction are still caught here.
    UsageEvents usage;
    // The editor in front, keystrokes arriving.
    InProcessDictationDesktop desktop;
    // Declared last so that it is destroyed first, while the services and the scheduler it was
    // given still exist.
    std::unique_ptr<DictationModule> module;
};

TEST_F(DictationModuleTest, AnswersTheContractAsATool) {
    EXPECT_EQ(module->id(), QStringLiteral("dictation"));
    EXPECT_EQ(module->displayName(), QStringLiteral("Dikte"));
    EXPECT_FALSE(module->isEnabled());
    EXPECT_EQ(module->toolDescriptor(),
              (NotchToolDescriptor{QStringLiteral("Dikte"), QStringLiteral("waveform"),
                                   NotchToolTint::moss, 80}));
    EXPECT_TRUE(module->opensOwnWindow());
    EXPECT_FALSE(module->canFocus());
    EXPECT_FALSE(module->glyph());
    EXPECT_FALSE(module->pendingEvent());
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Cihazda · ses buluta çıkmaz"));
}

TEST_F(DictationModuleTest, AClickCollapsesTheNotchAndStartsListeningWithAGlyph) {
    // Expanded first, so that the calm state checked below can only come from the click.
    controller.setState(NotchState::expanded);
    clickToListen();
    EXPECT_EQ(controller.state(), NotchState::calm);
    // (Expanding the notch reports its own usage event.)
    EXPECT_EQ(usage.sent().count(UsageEvent::dictationStarted), 1);
    EXPECT_EQ(module->glyph(),
              (NotchGlyph{QStringLiteral("dictation"), NotchPriority::userInitiated,
                          NotchGlyph::Side::leading}));
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Dinliyor — bitirmek için tekrar bas"));
    EXPECT_FALSE(module->pendingEvent()) << "a successful start shows through the glyph";
}

// The second click: stop, deliver, and tell the outcome for three seconds.
struct StopCase {
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    // Empty means that the recogniser sends no result at all.
    QString spoken;
    bool trusted;
    bool keystrokeSent;
    QString event;
    // Tells whether a dictationInserted usage event is expected. It is also true where the text
    // reached only the clipboard, so it does not mean that the text was typed; only the case
    // without speech has it false.
    bool inserted;
};

class StopClick : public DictationModuleTest, public testing::WithParamInterface<StopCase> {};

// Only trust and an arriving keystroke together give dictation.typed; losing either one turns the
// event into dictation.pasteboard, while the text is still written once. With nothing said the
// event is also dictation.pasteboard, but there is no write and no dictationInserted.
TEST_P(StopClick, DeliversTheTextAndShowsWhereItWent) {
    const StopCase& c = GetParam();
    desktop.setTrusted(c.trusted);
    desktop.setKeystrokesArrive(c.keystrokeSent);
    clickToListen();
    if (!c.spoken.isEmpty()) {
        recognizer.sendResult({c.spoken, true});
    }
    module->toggle();
    settle();
    EXPECT_FALSE(module->engine().state().isListening());
    EXPECT_FALSE(module->glyph());
    EXPECT_EQ(eventID(), c.event);
    EXPECT_EQ(module->pendingEvent()->priority, NotchPriority::userInitiated);
    EXPECT_EQ(module->pendingEvent()->duration, DictationModule::eventDuration);
    QList<UsageEvent> expected{UsageEvent::dictationStarted};
    if (c.inserted) {
        expected.append(UsageEvent::dictationInserted);
    }
    // Compares the whole list, so the order counts and an extra event fails the test: the start
    // comes first, then the insertion if there is one.
    EXPECT_EQ(usage.sent(), expected);
    EXPECT_EQ(pasteboard.writes().size(), c.spoken.isEmpty() ? 0 : 1);
    EXPECT_EQ(microphone.openRecordings(), 0);

    // Settling did not move the clock, so exactly one duration after the event appeared it must be
    // gone.
    scheduler.advance(DictationModule::eventDuration);
    EXPECT_FALSE(module->pendingEvent());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopClick,
    testing::Values(
        StopCase{"typed", QStringLiteral("merhaba"), true, true, QStringLiteral("dictation.typed"),
                 true},
        StopCase{"nothingSaid", {}, true, true, QStringLiteral("dictation.pasteboard"), false},
        StopCase{"notTrusted", QStringLiteral("merhaba"), false, true,
                 QStringLiteral("dictation.pasteboard"), true},
        // The paste key could not be sent: the text is only on the clipboard, and says so.
        StopCase{"keystrokeFailed", QStringLiteral("merhaba"), true, false,
                 QStringLiteral("dictation.pasteboard"), true}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A refused microphone ends the start with a failure event and no glyph. The usage event is sent
// for the attempt, not for its success, so the refused click and the working one after it add up
// to two.
TEST_F(DictationModuleTest, AFailedStartIsAnnouncedAndStillCountsAsAStart) {
    desktop.setMicrophoneAllowed(false);
    module->activateTool(controller);
    settle();
    EXPECT_EQ(eventID(), QStringLiteral("dictation.failed"));
    EXPECT_EQ(usage.sent(), QList<UsageEvent>{UsageEvent::dictationStarted});
    EXPECT_FALSE(module->glyph());
    // The next click tries again.
    desktop.setMicrophoneAllowed(true);
    clickToListen();
    EXPECT_EQ(usage.sent().size(), 2);
}

// The first event appears at 0 and the second replaces it at 1. Advancing by 2 reaches 3, where
// the second one is gone after only 2 seconds: a new event does not restart the countdown already
// running.
TEST_F(DictationModuleTest, EventsAreTakenBackThreeSecondsAfterTheFirstOfThem) {
    // The recogniser supports only "tr" here, so this language makes the start fail.
    module->engine().setLocale(QStringLiteral("xx"));
    module->toggle();
    settle();
    ASSERT_EQ(eventID(), QStringLiteral("dictation.failed"));
    scheduler.advance(1);
    module->engine().setLocale(QStringLiteral("tr"));
    clickToListen();
    module->toggle();
    settle();
    ASSERT_EQ(eventID(), QStringLiteral("dictation.pasteboard"));
    scheduler.advance(2);
    EXPECT_FALSE(module->pendingEvent());
}

TEST_F(DictationModuleTest, AClickWhilePreparingIsIgnored) {
    // The delayed answer about languages keeps the first start in its preparing state while the
    // second toggle arrives. That toggle neither cancels the start nor queues another, so one
    // recording is requested once the delay is over.
    recognizer.setLocalesDelay(1);
    module->toggle();
    module->toggle();
    EXPECT_EQ(usage.sent(), QList<UsageEvent>{UsageEvent::dictationStarted});
    scheduler.advance(1);
    EXPECT_EQ(microphone.recordingsRequested(), 1);
}

// Switching the module off ends what runs without a word: no event, no usage, no text.
struct SwitchOffCase {
    const char* name;
    // True switches the module off in the middle of listening with text already heard; false does
    // so while the start still waits for the recogniser's languages.
    bool listening;
};

class SwitchOff : public DictationModuleTest, public testing::WithParamInterface<SwitchOffCase> {};

TEST_P(SwitchOff, EndsTheDictationAndDropsItsText) {
    module->setEnabled(true);
    module->activate();
    if (GetParam().listening) {
        clickToListen();
        recognizer.sendResult({QStringLiteral("kaybolur"), false});
    } else {
        recognizer.setLocalesDelay(1);
        module->toggle();
        ASSERT_EQ(module->engine().state(), DictationState::preparing());
    }
    module->setEnabled(false);
    module->deactivate();
    // Moves past the engine's time limit for finishing, so a text or event that would come late
    // has its chance to appear before the checks below expect none.
    scheduler.advance(DictationEngine::finishTimeout);
    // A start still preparing must not come back to open the microphone.
    microphone.completeStart();
    // Runs whatever the completed microphone start has set off, and also passes the one second by
    // which the languages were delayed.
    scheduler.advance(10);
    EXPECT_EQ(module->engine().state(), DictationState::idle());
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_EQ(recognizer.liveAnalyses(), 0);
    EXPECT_FALSE(module->glyph());
    EXPECT_FALSE(module->pendingEvent());
    EXPECT_TRUE(pasteboard.writes().isEmpty());
    EXPECT_EQ(desktop.sentKeys().size(), 0);
    // The one event belongs to the start; stopping by switching off adds no dictationInserted.
    EXPECT_EQ(usage.sent(), QList<UsageEvent>{UsageEvent::dictationStarted});
}

INSTANTIATE_TEST_SUITE_P(States, SwitchOff,
                         testing::Values(SwitchOffCase{"whileListening", true},
                                         SwitchOffCase{"whilePreparing", false}),
                         [](const testing::TestParamInfo<SwitchOffCase>& info) {
                             return std::string(info.param.name);
                         });

// The views as drawn over the notch's black, written for a person to look at.
QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    // As tall as the row needs at that width, the way the hint band lays it out.
    const int needed =
        view.hasHeightForWidth() ? view.heightForWidth(size.width()) : view.sizeHint().height();
    view.resize(size.width(), std::max(size.height(), needed));
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    // With the ratio set before painting, the painter works in the view's own units and the
    // drawing fills the doubled image.
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground leaves the view's own background out, so the black
    // fill stays visible behind the content.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before it is saved and returned.
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/dictation-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// Searches the whole tree below the view, so labels nested in inner layouts are found too.
QStringList texts(QWidget& view) {
    QStringList found;
    for (NotchText* text : view.findChildren<NotchText*>()) {
        found << text->text();
    }
    return found;
}

// Makes a fresh view after each outcome, since the row is built from the event pending at that
// time. The first dictation ends normally, and the second fails on an unsupported language. The
// views get no parent, so the unique pointers own them.
TEST_F(DictationModuleTest, TheOutcomeRowFollowsTheEngine) {
    clickToListen();
    module->toggle();
    settle();
    std::unique_ptr<QWidget> typed(module->eventView(nullptr));
    EXPECT_EQ(texts(*typed), QStringList{QStringLiteral("Yazıldı")});
    ASSERT_EQ(typed->findChildren<NotchSymbol*>().size(), 1);
    EXPECT_EQ(typed->findChildren<NotchSymbol*>().front()->name(),
              QStringLiteral("text.viewfinder"));
    render(*typed, QSize(220, 28), QStringLiteral("event-typed"));

    module->engine().setLocale(QStringLiteral("xx"));
    module->toggle();
    settle();
    std::unique_ptr<QWidget> failed(module->eventView(nullptr));
    const QStringList failure = texts(*failed);
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(failure.front().contains(QStringLiteral("desteklemiyor: xx")));
    const auto* message = failed->findChildren<NotchText*>().front();
    EXPECT_EQ(message->maximumLines(), 2);
    EXPECT_EQ(failed->findChildren<NotchSymbol*>().front()->name(),
              QStringLiteral("exclamationmark.triangle.fill"));
    render(*failed, QSize(320, 40), QStringLiteral("event-failed"));
    // Checked after rendering, because the lines depend on the width of 320 that the row was given
    // there.
    EXPECT_LE(message->drawnLines().size(), 2);
}

// No dictation is started here: the glyph's view can be made and drawn while the engine is idle.
TEST_F(DictationModuleTest, TheGlyphIsARedDotAndAMicrophone) {
    std::unique_ptr<QWidget> glyph(module->glyphView(nullptr));
    ASSERT_EQ(glyph->findChildren<OvPulseDot*>().size(), 1);
    EXPECT_EQ(glyph->findChildren<OvPulseDot*>().front()->dotColor(), OvOn::crimson());
    ASSERT_EQ(glyph->findChildren<NotchSymbol*>().size(), 1);
    EXPECT_EQ(glyph->findChildren<NotchSymbol*>().front()->name(), QStringLiteral("mic.fill"));
    const QImage image = render(*glyph, QSize(24, 14), QStringLiteral("glyph"));
    EXPECT_FALSE(image.isNull());
}

} // namespace

// The tile says before any try that its language cannot be dictated here, and follows a change
// of language.
TEST_F(DictationModuleTest, TheTileSaysWhenTheLanguageCannotBeDictated) {
    // Lets the recogniser's answer for the fixture's "tr" arrive first, so the tile starts from a
    // language known to be supported.
    settle();
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Cihazda · ses buluta çıkmaz"));

    recognizer.setSupportedLocales({QStringLiteral("en-US"), QStringLiteral("en")});
    // Set after the supported list has changed, so the question about the new language is answered
    // from the new list, which holds no Turkish. The answer arrives only with the next settle, and
    // until then the tile keeps its usual text.
    module->engine().setLocale(QStringLiteral("tr-TR"));
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Cihazda · ses buluta çıkmaz"))
        << "nothing is claimed before the recogniser answers";
    settle();
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Bu dilde dikte yok · dil Ayarlar'da"));

    module->engine().setLocale(QStringLiteral("en-US"));
    settle();
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Cihazda · ses buluta çıkmaz"));
}
