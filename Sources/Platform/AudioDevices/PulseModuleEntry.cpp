// The entry of the sound server's module (PulseModule.h): the only symbol the module exports.

#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/AudioDevices/PulseMicrophoneCapture.h"
#include "Platform/AudioDevices/PulseModule.h"

extern "C" __attribute__((visibility("default"))) orvel::PulseModule::Services
orvelOpenPulseAudio(orvel::BackgroundExecutor longRunning) {
    // Made once: the program asks once per process and keeps them for its life.
    static orvel::PulseAudioDevices devices;
    static orvel::PulseMicrophoneCapture microphone(
        orvel::PulseMicrophoneCapture::defaultStartBudget, std::move(longRunning));
    return {&devices, &microphone};
}
