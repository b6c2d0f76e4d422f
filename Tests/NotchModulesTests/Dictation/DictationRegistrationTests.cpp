/*
 * Builds the dictation module through its registration factory and checks that the services handed
 * in are the ones it uses. The settings hook sets the engine's language first, then one dictation
 * runs from toggle to clipboard on the host's scheduler. Empty settings are applied both before
 * and after a language is chosen, and both times the engine has its initial one.
 */
#include "NotchModules/Dictation/DictationModule.h"
#include "NotchModules/Dictation/DictationRegistration.h"
#include "TestSupport/NotchFactoryHost.h"

#include "DictationKit/InProcessDictationDesktop.h"
#include "OrvelCore/Settings.h"
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/StandIns/InProcessSpeechRecognizer.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::NotchFactoryHost;

namespace {

TEST(DictationRegistration, TheFactoryWiresTheServicesAndTheSettingsSetTheLanguage) {
    NotchFactoryHost stage;
    // The recogniser has to share the host's scheduler, so that one advance moves both it and the
    // module.
    ManualScheduler& scheduler = stage.scheduler;
    // Declared before the registration, like the microphone, so both outlive the module that uses
    // them.
    InProcessSpeechRecognizer recognizer(scheduler);
    recognizer.setSupportedLocales({QStringLiteral("en-GB")});
    InProcessMicrophoneCapture microphone;
    auto pasteboard = std::make_shared<InProcessPasteboard>();
    auto desktop = std::make_shared<InProcessDictationDesktop>();
    // Without trust no text is typed into the front application, which is why the dictation ends
    // with the dictation.pasteboard event.
    desktop->setTrusted(false);

    std::optional<NotchModuleRegistration> made =
        stage.build(dictationModuleFactory({desktop, pasteboard, recognizer, microphone}));
    ASSERT_TRUE(made);
    auto* module = static_cast<DictationModule*>(made->module.get());
    NotchModuleHooks* hooks = &made->hooks;
    ASSERT_TRUE(hooks->applySettings);

    // No language in the settings keeps the one the engine has.
    const QString initial = module->engine().locale();
    hooks->applySettings(Settings{});
    EXPECT_EQ(module->engine().locale(), initial);
    Settings settings;
    // Written with an underscore while the recogniser lists "en-GB". The engine keeps the spelling
    // it was given, and the dictation below still starts, so the two forms must be matched as one
    // language.
    settings.dictationLocaleIdentifier = QStringLiteral("en_GB");
    hooks->applySettings(settings);
    EXPECT_EQ(module->engine().locale(), QStringLiteral("en_GB"));

    // A whole dictation through the given services ends on the given clipboard.
    module->toggle();
    scheduler.advance(0);
    ASSERT_TRUE(microphone.completeStart());
    scheduler.advance(0);
    ASSERT_TRUE(module->engine().state().isListening());
    EXPECT_EQ(desktop->frontWindowQuestions(), 1) << "the given desktop names the window";
    recognizer.sendResult({QStringLiteral("hello"), true});
    module->toggle();
    scheduler.advance(0);
    ASSERT_EQ(pasteboard->writes().size(), 1);
    EXPECT_EQ(pasteboard->writes().front().data(QStringLiteral("text/plain")), "hello");
    ASSERT_TRUE(module->pendingEvent());
    EXPECT_EQ(module->pendingEvent()->id, QStringLiteral("dictation.pasteboard"));

    // Taking the chosen language back returns to the interface's.
    hooks->applySettings(Settings{});
    EXPECT_EQ(module->engine().locale(), initial);
}

} // namespace
