/*
 * Recognises a GNOME session and fetches GNOME's do-not-disturb switch from a module loaded at run
 * time.
 */
#include "Platform/Focus/GnomeDoNotDisturb.h"

#include "OrvelBase/LoadableModule.h"
#include "OrvelBase/Logging.h"

#include <QList>

#include <algorithm>

namespace orvel {

bool isGnomeDesktop(const QByteArray& currentDesktop) {
    // "ubuntu:GNOME" gives "ubuntu" and "GNOME", and the second matches; an empty value has no
    // matching part and answers false.
    const QList<QByteArray> desktops = currentDesktop.split(':');
    return std::any_of(desktops.begin(), desktops.end(), [](const QByteArray& desktop) {
        return desktop.trimmed().compare("GNOME", Qt::CaseInsensitive) == 0;
    });
}

std::unique_ptr<GnomeDoNotDisturb>
GSettingsModule::gnomeDoNotDisturb(GnomeDoNotDisturb::OnChange onChange,
                                   const QStringList& folders) {
    const std::expected<void*, QString> found =
        LoadableModule::entry(QString::fromLatin1(name), entry, folders);
    if (!found) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("GNOME ayarları modülü açılamadı: %1").arg(found.error());
        return nullptr;
    }
    // The entry returns a raw pointer that the caller owns; a null one becomes an empty
    // unique_ptr.
    return std::unique_ptr<GnomeDoNotDisturb>(reinterpret_cast<Entry>(*found)(std::move(onChange)));
}

} // namespace orvel
