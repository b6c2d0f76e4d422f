#pragma once

#include "NotchKit/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class DictationDesktop;
class MicrophoneCapture;
class Pasteboard;
class SpeechRecognizer;

// What the dictation module runs on: the desktop it asks and types into, the clipboard its text
// goes to, the recogniser and the microphone. None may be null; the recogniser and the
// microphone outlive every module made.
struct DictationModuleServices {
    std::shared_ptr<DictationDesktop> desktop;
    std::shared_ptr<Pasteboard> pasteboard;
    SpeechRecognizer& recognizer;
    MicrophoneCapture& microphone;
};

// The dictation module over `services`. Each settings pass sets the recognition language when the
// settings name one (the interface language otherwise).
[[nodiscard]] NotchModuleFactory dictationModuleFactory(DictationModuleServices services);

} // namespace orvel
