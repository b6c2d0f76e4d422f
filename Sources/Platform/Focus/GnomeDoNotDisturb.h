#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvel {

// Whether the session's desktop (XDG_CURRENT_DESKTOP, a colon-separated list such as
// "ubuntu:GNOME") is GNOME, whose do-not-disturb switch lives in its settings rather than on the
// notification service.
[[nodiscard]] bool isGnomeDesktop(const QByteArray& currentDesktop);

// GNOME's do-not-disturb switch: org.gnome.desktop.notifications' show-banners, read through
// GSettings (GSettingsDoNotDisturb) and followed through its change signal, which the GLib main
// context of the thread that made it delivers. That thread only (the interface thread).
class GnomeDoNotDisturb {
public:
    // Called on the thread that made the switch whenever the setting changes.
    using OnChange = std::function<void()>;

    virtual ~GnomeDoNotDisturb() = default;
    // True while banners are held back.
    [[nodiscard]] virtual bool isOn() const = 0;
};

// GSettings and GIO (libgio, libgobject and theirs) are built as a loadable module of their own,
// so that the program does not load them at every start: they are needed only in a GNOME
// session, and only once its do-not-disturb switch is read.
namespace GSettingsModule {

// The module's name and its entry: `GnomeDoNotDisturb* orvelMakeGnomeDoNotDisturb(OnChange)`,
// the desktop's switch, owned by the caller; null where GNOME's notification settings are not
// installed.
inline constexpr auto name = "orvel-gsettings";
inline constexpr auto entry = "orvelMakeGnomeDoNotDisturb";
using Entry = GnomeDoNotDisturb* (*)(GnomeDoNotDisturb::OnChange);

// GNOME's switch from the module in `folders`; none where GNOME's notification settings are not
// installed, and none with one log line when the module cannot be opened (as on a desktop
// without the settings: no do-not-disturb from GNOME).
[[nodiscard]] std::unique_ptr<GnomeDoNotDisturb>
gnomeDoNotDisturb(GnomeDoNotDisturb::OnChange onChange, const QStringList& folders);

} // namespace GSettingsModule

} // namespace orvel
