#include "Platform/AudioDevices/PulseModule.h"

#include "OrvelBase/LoadableModule.h"
#include "OrvelBase/Logging.h"
#include "Platform/AudioDevices/LazyAudioDevices.h"

namespace orvel {

namespace {

// A change listener is asked for while the application starts (the volume band's), which needs
// no change to a device in its first moments: it connects once the start is over.
constexpr TimeInterval listenerDelay = 2;

LazySoundServer& soundServer() {
    static LazySoundServer server(
        []() -> LazySoundServer::Implementation {
            const std::optional<PulseModule::Services> services =
                PulseModule::open(LoadableModule::searchFolders());
            if (!services) {
                return {};
            }
            return {services->devices, services->microphone};
        },
        listenerDelay);
    return server;
}

} // namespace

std::optional<PulseModule::Services> PulseModule::open(const QStringList& folders) {
    const std::expected<void*, QString> found =
        LoadableModule::entry(QString::fromLatin1(name), entry, folders);
    if (!found) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("ses sunucusu modülü açılamadı: %1").arg(found.error());
        return std::nullopt;
    }
    return reinterpret_cast<Entry>(*found)(longRunningPool());
}

AudioDevices& AudioDevices::system() {
    return soundServer().devices();
}

MicrophoneCapture& MicrophoneCapture::system() {
    return soundServer().microphone();
}

} // namespace orvel
