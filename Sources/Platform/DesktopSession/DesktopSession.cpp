/*
 * Works out from environment variables which kind of session and desktop the process runs in, then
 * words how far the desktop-wide tools reach there. The session is read once per process, while
 * the found services are one shared object that starts at its defaults and can be changed later.
 * sessionTools() combines the two into a list of fixed order, so its result can differ between
 * calls as services are found. The texts stay in Turkish until localizedSessionText() looks one
 * up.
 */
#include "Platform/DesktopSession/DesktopSession.h"

#include "OrvelBase/Localization.h"

#include <QList>

namespace orvel {

namespace {
// Every text literal of this file but the session's description is a tool's name or reach, and
// has its translation under this context.
const char* const kContext = "DesktopSession";
} // namespace

DesktopSession
DesktopSession::fromEnvironment(const std::function<QByteArray(const char*)>& environment) {
    DesktopSession session;
    const bool waylandDisplay = !environment("WAYLAND_DISPLAY").isEmpty();
    const bool waylandType = environment("XDG_SESSION_TYPE").trimmed().toLower() == "wayland";
    // Either sign is enough: a session type of "wayland" counts even when WAYLAND_DISPLAY is
    // unset. Everything else, including an empty environment, is taken as X11.
    session.kind = waylandDisplay || waylandType ? Kind::wayland : Kind::x11;
    session.hasX11Display = !environment("DISPLAY").isEmpty();
    // The first recognised entry wins. For "ubuntu:GNOME", "UBUNTU" matches nothing and "GNOME"
    // then sets the desktop and ends the loop; a list without a known name leaves it at other.
    for (const QByteArray& name : environment("XDG_CURRENT_DESKTOP").split(':')) {
        const QByteArray desktop = name.trimmed().toUpper();
        if (desktop == "KDE") {
            session.desktop = Desktop::kde;
            break;
        }
        // GNOME's own and its flavours (ubuntu:GNOME, GNOME-Classic:GNOME) name it.
        if (desktop == "GNOME" || desktop.startsWith("GNOME-")) {
            session.desktop = Desktop::gnome;
            break;
        }
    }
    return session;
}

const DesktopSession& DesktopSession::current() {
    // Later changes to the environment are not seen, since the static is filled only once.
    static const DesktopSession session =
        fromEnvironment([](const char* name) { return qgetenv(name); });
    return session;
}

QString DesktopSession::description() const {
    // For the log only, so not looked up.
    if (!isWayland()) {
        return QString::fromLatin1("X11");
    }
    switch (desktop) {
    case Desktop::kde:
        return QString::fromLatin1("Wayland (KDE Plasma)");
    case Desktop::gnome:
        return QString::fromLatin1("Wayland (GNOME)");
    case Desktop::other:
        break;
    }
    return QString::fromLatin1("Wayland");
}

SessionServices& SessionServices::found() {
    // Handed out as a mutable reference, so what one caller records is what the next one reads.
    // There is no lock around the fields, which is why access stays on the interface thread.
    static SessionServices services;
    return services;
}

namespace {

// Keep-awake reaches as far as the services that hold it: the session's usual ones until they
// were looked for, then those found on the buses.
QString keepAwakeReach(const DesktopSession& session, const SessionServices& services) {
    const bool gnome = session.desktop == DesktopSession::Desktop::gnome;
    // An empty optional means nobody has looked yet, and the usual services are assumed. That
    // differs from a value with both flags false, which means the search found nothing and ends in
    // the "kapalı" texts at the bottom.
    if (!services.keepAwake) {
        if (!session.isWayland()) {
            return QStringLiteral("çalışır");
        }
        return gnome ? QStringLiteral("GNOME oturum yöneticisi ve logind üzerinden")
                     : QStringLiteral("masaüstünün ekran koruyucu ve oturum servisleri üzerinden");
    }
    const bool logind = services.keepAwake->logind;
    const bool display = services.keepAwake->displayInhibitor;
    if (logind && display) {
        return gnome ? QStringLiteral("GNOME oturum yöneticisi ve logind üzerinden")
                     : QStringLiteral("ekran koruyucu servisi ve logind üzerinden");
    }
    // From here on at most one of the two services is there, so the text names both what is held
    // and what may still happen: with only the display's inhibitor the system can sleep, with only
    // logind the screen can go dark.
    if (display) {
        return gnome ? QStringLiteral("yalnızca ekran, GNOME oturum yöneticisi üzerinden; logind "
                                      "yok, sistem yine uykuya geçebilir")
                     : QStringLiteral("yalnızca ekran, ekran koruyucu servisi üzerinden; logind "
                                      "yok, sistem yine uykuya geçebilir");
    }
    if (logind) {
        return gnome ? QStringLiteral("yalnızca sistem uykusu, logind üzerinden; GNOME oturum "
                                      "yöneticisi yok, ekran yine kararabilir")
                     : QStringLiteral("yalnızca sistem uykusu, logind üzerinden; ekran koruyucu "
                                      "servisi yok, ekran yine kararabilir");
    }
    return gnome ? QStringLiteral("kapalı: ne GNOME oturum yöneticisi ne de logind var")
                 : QStringLiteral("kapalı: ne ekran koruyucu servisi ne de logind var");
}

} // namespace

// Callers index the result with hotKeysTool (2) and keepAwakeTool (4), so every path has to add
// exactly one entry per tool, in the same order: placement 0, screenshots 1, hot keys 2,
// keystrokes 3, keep-awake 4, idle time 5. Leaving out a tool that does not work would shift the
// ones after it; it gets a "kapalı" text instead.
QList<SessionTool> sessionTools(const DesktopSession& session, const SessionServices& services) {
    const QString works = QStringLiteral("çalışır");
    const QString noX11 = QStringLiteral("kapalı: X11 ekranı yok");
    // On X11 only keep-awake depends on the services found; the other tools are reported as
    // working.
    if (!session.isWayland()) {
        return {{QStringLiteral("pencere yerleşimi"), works},
                {QStringLiteral("ekran görüntüsü"), works},
                {QStringLiteral("kısayol tuşları"), works},
                {QStringLiteral("tuş gönderme"), works},
                {QStringLiteral("uyanık tutma"), keepAwakeReach(session, services)},
                {QStringLiteral("boşta kalma süresi"), works}};
    }
    QList<SessionTool> tools;
    if (!session.hasX11Display) {
        tools.append({QStringLiteral("pencere yerleşimi"), noX11});
    } else if (session.desktop == DesktopSession::Desktop::kde) {
        tools.append({QStringLiteral("pencere yerleşimi"),
                      QStringLiteral("X11 pencereleri; Wayland pencereleri KWin üzerinden")});
    } else {
        tools.append({QStringLiteral("pencere yerleşimi"),
                      QStringLiteral("yalnızca X11 pencereleri; bu masaüstü Wayland pencerelerini "
                                     "uygulamalara taşıtmaz")});
    }
    tools.append({QStringLiteral("ekran görüntüsü"),
                  QStringLiteral("masaüstünün ekran görüntüsü portalı üzerinden; alanı onun "
                                 "penceresinde seçersin")});
    // The order of these cases matters. KDE's own service comes before the portal, and both come
    // before the X11 display check because neither needs one: a GNOME session without XWayland but
    // with portal shortcuts reports the portal, not "kapalı".
    if (session.desktop == DesktopSession::Desktop::kde) {
        tools.append({QStringLiteral("kısayol tuşları"),
                      QStringLiteral("KDE'nin kısayol servisi üzerinden, hangi pencere öndeyse")});
    } else if (services.portalShortcuts) {
        tools.append({QStringLiteral("kısayol tuşları"),
                      QStringLiteral("masaüstü portalı üzerinden, hangi pencere öndeyse")});
    } else if (!session.hasX11Display) {
        tools.append({QStringLiteral("kısayol tuşları"), noX11});
    } else if (session.desktop == DesktopSession::Desktop::gnome) {
        tools.append({QStringLiteral("kısayol tuşları"),
                      QStringLiteral("yalnızca bir X11 penceresi öndeyken; Ayarlar › Kısayollar "
                                     "bir kısayolu GNOME kısayolu olarak ekleyebilir")});
    } else {
        tools.append({QStringLiteral("kısayol tuşları"),
                      QStringLiteral("yalnızca bir X11 penceresi öndeyken")});
    }
    tools.append({QStringLiteral("tuş gönderme"),
                  session.hasX11Display ? QStringLiteral("yalnızca X11 pencerelerine") : noX11});
    tools.append({QStringLiteral("uyanık tutma"), keepAwakeReach(session, services)});
    // Idle time is the last entry, so the list is complete at this return. The notifier takes
    // precedence over the per-desktop fallbacks below, including the KDE one that says the time
    // cannot be read.
    if (services.idleNotifier) {
        tools.append({QStringLiteral("boşta kalma süresi"),
                      session.desktop == DesktopSession::Desktop::kde
                          ? QStringLiteral("KWin'in Wayland boşta kalma bildirimlerinden")
                          : QStringLiteral("masaüstünün Wayland boşta kalma bildirimlerinden")});
        return tools;
    }
    switch (session.desktop) {
    case DesktopSession::Desktop::gnome:
        tools.append({QStringLiteral("boşta kalma süresi"),
                      QStringLiteral("GNOME'un boşta kalma sayacından")});
        break;
    case DesktopSession::Desktop::kde:
        tools.append({QStringLiteral("boşta kalma süresi"),
                      QStringLiteral("okunamıyor: KWin Wayland oturumunda boşta kalma süresini "
                                     "vermiyor")});
        break;
    case DesktopSession::Desktop::other:
        tools.append({QStringLiteral("boşta kalma süresi"),
                      QStringLiteral("yalnızca masaüstü ekran koruyucu servisiyle sayıyorsa")});
        break;
    }
    return tools;
}

// The Turkish text itself is the lookup key, so rewording a literal above means changing its
// translation entry as well.
QString localizedSessionText(const QString& text) {
    return localized(kContext, text);
}

} // namespace orvel
