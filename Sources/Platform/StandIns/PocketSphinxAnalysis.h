#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "Platform/StandIns/PocketSphinxSpeechRecognizer.h"

#include <memory>

namespace orvel {

// PocketSphinx's decoding lives in a loadable module of its own (orvel-speech), opened at the
// first dictation: PocketSphinx and the numeric libraries under it (BLAS, LAPACK, Fortran's
// runtime) cost nothing to a user who never dictates.
namespace SpeechModule {

inline constexpr auto name = "orvel-speech";
// `SpeechAnalysis* orvelStartPocketSphinxAnalysis(const Model&, Callbacks, BackgroundExecutor)`:
// a new analysis, owned by the caller.
inline constexpr auto entry = "orvelStartPocketSphinxAnalysis";
using Entry = SpeechAnalysis* (*)(const PocketSphinxSpeechRecognizer::Model&,
                                  SpeechRecognizer::Callbacks, BackgroundExecutor);

} // namespace SpeechModule

// One analysis with `model`, decoding on a thread that `longRunning` runs (the program's
// long-running pool, whose end the application waits for). The module's entry.
[[nodiscard]] std::unique_ptr<SpeechAnalysis>
startPocketSphinxAnalysis(const PocketSphinxSpeechRecognizer::Model& model,
                          SpeechRecognizer::Callbacks callbacks, BackgroundExecutor longRunning);

} // namespace orvel
