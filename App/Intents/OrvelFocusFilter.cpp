/*
 * Supplies the filter's translated texts and stores its three switches. The texts are looked up on
 * every call, while storing passes the switches on as one state value and involves no text.
 */
#include "App/Intents/OrvelFocusFilter.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/FocusFilterState.h"

namespace orvel {

namespace {
const char* const module = "App";
}

QString OrvelFocusFilter::title() {
    return localized(module, QStringLiteral("Orvel davranışı"));
}

QStringList OrvelFocusFilter::parameterTitles() {
    // The same order as the struct's members and the D-Bus arguments; a reader matches titles to
    // switches by position.
    return {localized(module, QStringLiteral("Tam ekran uyarı")),
            localized(module, QStringLiteral("Bildirimler")),
            localized(module, QStringLiteral("Notch arayüzü"))};
}

OrvelFocusFilter::DisplayRepresentation OrvelFocusFilter::displayRepresentation() const {
    QStringList off;
    if (!allowsTakeover) {
        off.append(localized(module, QStringLiteral("tam ekran uyarı kapalı")));
    }
    if (!allowsNotifications) {
        off.append(localized(module, QStringLiteral("bildirim kapalı")));
    }
    if (!allowsNotch) {
        off.append(localized(module, QStringLiteral("notch kapalı")));
    }
    // With the takeover and the notch off, the untranslated subtitle is "tam ekran uyarı kapalı,
    // notch kapalı".
    const QString subtitle = off.isEmpty() ? localized(module, QStringLiteral("her şey açık"))
                                           : off.join(QStringLiteral(", "));
    return {localized(module, QStringLiteral("Orvel")), subtitle};
}

void OrvelFocusFilter::perform(UserDefaults& defaults) const {
    FocusFilterState::write(FocusFilterState{allowsTakeover, allowsNotifications, allowsNotch},
                            defaults);
}

} // namespace orvel
