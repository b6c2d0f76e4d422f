/*
 * Builds the sentence that tells a user where calendars are read from, with the folder first
 * shortened by writing the home folder as "~".
 */
#include "SettingsUI/CalendarSources.h"

#include "OrvelBase/Localization.h"
#include "Platform/EventStore/ICalendarEventStore.h"

#include <QDir>

namespace orvel {

QString displayedFolder(const QString& folder) {
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString path = QDir::cleanPath(folder);
    // With home /home/u, /home/u/cal becomes ~/cal, while /home/u2 stays whole because of the
    // added slash.
    if (home != QStringLiteral("/") && (path == home || path.startsWith(home + u'/'))) {
        return u'~' + path.mid(home.size());
    }
    return path;
}

QString calendarSourcesText(const QString& folder) {
    return localizedFormat(
        "SettingsUI",
        QStringLiteral("Orvel takvimleri masaüstünün çevrimiçi hesaplarından ve takvim "
                       "uygulamalarından (GNOME Takvim, Evolution) okur. Takvim dosyalarını "
                       "(.ics) şu klasöre de koyabilirsin: %@"),
        {displayedFolder(folder.isEmpty() ? ICalendarEventStore::defaultFolder() : folder)});
}

} // namespace orvel
