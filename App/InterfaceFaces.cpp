#include "App/InterfaceFaces.h"

#include "OrvelBase/Logging.h"

#include <fontconfig/fontconfig.h>

namespace orvel {

QByteArray InterfaceFaces::rejectionRules() {
    // Exact values: a face between two named weights (a "book" or "demilight" face) is kept.
    static const char* const weights[] = {"thin", "extralight", "light", "extrabold", "black"};
    static const char* const widths[] = {"ultracondensed", "extracondensed", "condensed",
                                         "semicondensed",  "semiexpanded",   "expanded",
                                         "extraexpanded",  "ultraexpanded"};
    QByteArray rules =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig><selectfont><rejectfont>\n";
    const auto reject = [&rules](const char* object, const char* constant) {
        rules += QByteArray("<pattern><patelt name=\"") + object + "\"><const>" + constant +
                 "</const></patelt></pattern>\n";
    };
    for (const char* weight : weights) {
        reject("weight", weight);
    }
    for (const char* width : widths) {
        reject("width", width);
    }
    rules += "</rejectfont></selectfont></fontconfig>\n";
    return rules;
}

bool InterfaceFaces::narrowToInterfaceWeights() {
    // The system's configuration as FcInit would load it, without its fonts yet.
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr) {
        qCWarning(lcLifecycle, "yazı tipi yapılandırması yüklenemedi");
        return false;
    }
    const QByteArray rules = rejectionRules();
    const bool made =
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.constData()),
                                       FcTrue) == FcTrue &&
        FcConfigBuildFonts(config) == FcTrue && FcConfigSetCurrent(config) == FcTrue;
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
    if (!made) {
        qCWarning(lcLifecycle, "yazı tipi yapılandırması daraltılamadı");
    }
    return made;
}

} // namespace orvel
