#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

struct _GSettings;
struct _GSettingsBackend;

namespace orvel {

// Whether the session's desktop (XDG_CURRENT_DESKTOP, a colon-separated list such as
// "ubuntu:GNOME") is GNOME, whose do-not-disturb switch lives in its settings rather than on the
// notification service.
[[nodiscard]] bool isGnomeDesktop(const QByteArray& currentDesktop);

// GNOME's do-not-disturb switch: org.gnome.desktop.notifications' show-banners, read through
// GSettings and followed through its change signal (which the interface thread's GLib main
// context delivers). Interface thread only.
class GnomeDoNotDisturb final : public QObject {
    Q_OBJECT
public:
    // None where GNOME's notification settings are not installed (another desktop). `backend`
    // none: the desktop's settings store.
    [[nodiscard]] static std::unique_ptr<GnomeDoNotDisturb>
    create(_GSettingsBackend* backend = nullptr, QObject* parent = nullptr);
    ~GnomeDoNotDisturb() override;

    // True while banners are held back.
    [[nodiscard]] bool isOn() const;

signals:
    void changed();

private:
    explicit GnomeDoNotDisturb(_GSettings* settings, QObject* parent);
    static void onChanged(_GSettings* settings, char* key, void* self);

    _GSettings* m_settings;
    unsigned long m_handler = 0;
};

} // namespace orvel
