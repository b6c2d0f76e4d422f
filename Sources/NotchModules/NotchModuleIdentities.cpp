/*
 * Holds the fixed table of the library's modules and looks up an identity or a translated name by
 * id. Identities and names sit in two separate lists joined only by the id string. A module added
 * to one list must therefore be added to the other, or it is left without a name or without an
 * identity.
 */
#include "NotchModules/NotchModuleIdentities.h"

#include "OrvelBase/Localization.h"

#include <algorithm>

namespace orvel {

namespace {
// Passed to each localized() lookup below to pick this library's strings.
const char* const module = "NotchModules";
}

const QList<NotchModuleIdentity>& notchModuleIdentities() {
    // Fields are filled by position: id, name key, switched on at construction, looked up.
    // Weather, with false and true, starts switched off and has a translated name; Bluetooth, with
    // false and false, starts off and keeps its key as its name. The list is built on the first
    // call and lives until the program ends, so the returned reference stays valid.
    static const QList<NotchModuleIdentity> identities{
        {QStringLiteral("awake"), QStringLiteral("Uyanık tut"), true, true},
        {QStringLiteral("battery"), QStringLiteral("Pil"), true, true},
        {QStringLiteral("timer"), QStringLiteral("Zamanlayıcı"), true, true},
        {QStringLiteral("focus"), QStringLiteral("Odaklanma"), true, true},
        {QStringLiteral("shelf"), QStringLiteral("Dosya rafı"), true, true},
        {QStringLiteral("nowplaying"), QStringLiteral("Şu an çalan"), false, true},
        {QStringLiteral("weather"), QStringLiteral("Hava durumu"), false, true},
        {QStringLiteral("bluetooth"), QStringLiteral("Bluetooth"), false, false},
        {QStringLiteral("systemhud"), QStringLiteral("Sistem göstergesi"), false, true},
        {QStringLiteral("capture"), QStringLiteral("Ekran görüntüsü"), true, true},
        {QStringLiteral("window"), QStringLiteral("Pencere yerleşimi"), true, true},
        {QStringLiteral("dictation"), QStringLiteral("Dikte"), false, true},
        {QStringLiteral("menubar"), QStringLiteral("Menü çubuğu"), false, true},
        {QStringLiteral("notifications"), QStringLiteral("Bildirimler"), true, true},
        {QStringLiteral("forcedelete"), QStringLiteral("Zorla Sil"), true, true},
    };
    return identities;
}

std::optional<NotchModuleIdentity> notchModuleIdentity(const QString& id) {
    const auto& identities = notchModuleIdentities();
    const auto found = std::find_if(identities.begin(), identities.end(),
                                    [&](const NotchModuleIdentity& i) { return i.id == id; });
    // An unknown id, the empty one included, gives no identity; a known one is returned as a copy.
    if (found == identities.end()) {
        return std::nullopt;
    }
    return *found;
}

QString notchModuleDisplayName(const QString& id) {
    // Each key stands here as a literal, so that the string table's check finds it.
    static const QList<std::pair<QString, QString (*)()>> names{
        {QStringLiteral("awake"), [] { return localized(module, QStringLiteral("Uyanık tut")); }},
        {QStringLiteral("battery"), [] { return localized(module, QStringLiteral("Pil")); }},
        {QStringLiteral("timer"), [] { return localized(module, QStringLiteral("Zamanlayıcı")); }},
        {QStringLiteral("focus"), [] { return localized(module, QStringLiteral("Odaklanma")); }},
        {QStringLiteral("shelf"), [] { return localized(module, QStringLiteral("Dosya rafı")); }},
        {QStringLiteral("nowplaying"),
         [] { return localized(module, QStringLiteral("Şu an çalan")); }},
        {QStringLiteral("weather"),
         [] { return localized(module, QStringLiteral("Hava durumu")); }},
        {QStringLiteral("bluetooth"), [] { return QStringLiteral("Bluetooth"); }},
        {QStringLiteral("systemhud"),
         [] { return localized(module, QStringLiteral("Sistem göstergesi")); }},
        {QStringLiteral("capture"),
         [] { return localized(module, QStringLiteral("Ekran görüntüsü")); }},
        {QStringLiteral("window"),
         [] { return localized(module, QStringLiteral("Pencere yerleşimi")); }},
        {QStringLiteral("dictation"), [] { return localized(module, QStringLiteral("Dikte")); }},
        {QStringLiteral("menubar"),
         [] { return localized(module, QStringLiteral("Menü çubuğu")); }},
        {QStringLiteral("notifications"),
         [] { return localized(module, QStringLiteral("Bildirimler")); }},
        {QStringLiteral("forcedelete"),
         [] { return localized(module, QStringLiteral("Zorla Sil")); }},
    };
    // The static list holds functions, not finished texts, so the lookup runs on each call instead
    // of freezing the first result. For "focus" the fourth entry matches and its function looks up
    // "Odaklanma".
    for (const auto& [moduleID, name] : names) {
        if (moduleID == id) {
            return name();
        }
    }
    // No entry matched: the caller gets a null string, not the id.
    return {};
}

} // namespace orvel
