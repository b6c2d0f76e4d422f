#include "Platform/StandIns/PocketSphinxSpeechRecognizer.h"
#include "Platform/StandIns/SpeechRecognizer.h"

namespace orvel {

// The desktop offers no recogniser of its own. The one speech engine the distribution packages,
// PocketSphinx, has a model for American English only: dictation in any other language takes
// the ordinary "language not supported" path before it opens the microphone, and so does every
// language when the model is not installed.
SpeechRecognizer& SpeechRecognizer::system() {
    static PocketSphinxSpeechRecognizer recognizer;
    return recognizer;
}

} // namespace orvel
