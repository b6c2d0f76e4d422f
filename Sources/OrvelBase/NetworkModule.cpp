#include "OrvelBase/NetworkModule.h"

#include "OrvelBase/Logging.h"

#include <atomic>

namespace orvel::NetworkModule {

std::expected<void*, QString> entry(const char* symbol, const QStringList& folders) {
    std::expected<void*, QString> found =
        LoadableModule::entry(QString::fromLatin1(name), symbol, folders);
    // Every stand-in that asks would fail the same way: once is enough for the log.
    static std::atomic<bool> reported = false;
    if (!found && !reported.exchange(true)) {
        qCWarning(lcNetwork).noquote()
            << QStringLiteral("ağ modülü açılamadı, ağ kullanılamıyor: %1").arg(found.error());
    }
    return found;
}

std::expected<void*, QString> entry(const char* symbol) {
    return entry(symbol, LoadableModule::searchFolders());
}

} // namespace orvel::NetworkModule
