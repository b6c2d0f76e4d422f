/*
 * Builds the dictation notch module through its factory, with in-process versions of the
 * recognizer, microphone and clipboard, and drives it from settings to a finished dictation.
 * Settings reach the module through its NotchModuleHooks side, while toggling and the engine are
 * reached through AppDictationModule, so the test casts the one object to both. Scheduler turns
 * and the microphone's start are released by hand, which lets a stage be checked before the next
 * begins.
 */
#include "OrvelUI/Notch/DictationModules.h"

#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Settings.h"
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/StandIns/InProcessSpeechRecognizer.h"
#include "TestSupport/NotchFactoryHost.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(AppDictationModule, TheFactoryWiresTheServicesAndTheSettingsSetTheLanguage) {
    testsupport::NotchFactoryHost host;
    ManualScheduler& scheduler = host.scheduler;
    InProcessSpeechRecognizer recognizer(scheduler);
    recognizer.setSupportedLocales({QStringLiteral("en-GB")});
    InProcessMicrophoneCapture microphone;
    // Shared with the factory, so the test can still read the writes after the module has made
    // them.
    auto pasteboard = std::make_shared<InProcessPasteboard>();
    DictationEngine::Services services;
    services.recognizer = &recognizer;
    services.microphone = &microphone;
    services.isAccessibilityTrusted = [] { return false; };

    std::unique_ptr<NotchModule> made = dictationModuleFactory(services, pasteboard)(host.context);
    auto* module = dynamic_cast<AppDictationModule*>(made.get());
    ASSERT_TRUE(module);
    auto* hooks = dynamic_cast<NotchModuleHooks*>(made.get());
    ASSERT_TRUE(hooks);

    // No language in the settings keeps the one the engine has.
    const QString initial = module->engine().locale();
    hooks->applySettings(Settings{});
    EXPECT_EQ(module->engine().locale(), initial);
    Settings settings;
    // The recognizer lists this locale with a hyphen and the setting spells it with an underscore;
    // the engine keeps the setting's spelling.
    settings.dictationLocaleIdentifier = QStringLiteral("en_GB");
    hooks->applySettings(settings);
    EXPECT_EQ(module->engine().locale(), QStringLiteral("en_GB"));

    // A whole dictation through the given services ends on the given clipboard.
    module->toggle();
    scheduler.advance(0);
    // A start is pending once the scheduler has run, and the test has to complete it before the
    // engine can listen.
    ASSERT_TRUE(microphone.completeStart());
    scheduler.advance(0);
    ASSERT_TRUE(module->engine().state().isListening());
    recognizer.sendResult({QStringLiteral("hello"), true});
    // The second toggle ends the dictation, and the final result sent before it becomes the single
    // clipboard write.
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
