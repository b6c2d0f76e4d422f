#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

class UserDefaults;

// The application's Focus filter: per Focus mode, whether the takeover, the meeting
// notifications and the notch stay allowed while that Focus is on. Running it stores the three
// choices as the Focus filter state ("orvel.focusFilter") in the application's user defaults,
// which the running application lays over its settings. It has no other effect.
struct OrvelFocusFilter {
    bool allowsTakeover = true;
    bool allowsNotifications = true;
    bool allowsNotch = true;

    // What the desktop shows for a configured filter.
    struct DisplayRepresentation {
        QString title;
        QString subtitle;
        friend bool operator==(const DisplayRepresentation&,
                               const DisplayRepresentation&) = default;
    };

    // "Orvel davranışı": the filter's name.
    [[nodiscard]] static QString title();
    // The three switches' titles, in parameter order.
    [[nodiscard]] static QStringList parameterTitles();

    // "Orvel" over what is switched off ("her şey açık" when nothing is), in the order
    // takeover, notifications, notch, looked up in the interface language when asked.
    [[nodiscard]] DisplayRepresentation displayRepresentation() const;

    // Stores the three choices; an earlier value is replaced whole.
    void perform(UserDefaults& defaults) const;
};

} // namespace orvel
