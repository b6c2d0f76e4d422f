// The entry of the GSettings module (GnomeDoNotDisturb.h): the only symbol the module exports.

#include "Platform/Focus/GSettingsDoNotDisturb.h"

extern "C" __attribute__((visibility("default"))) orvel::GnomeDoNotDisturb*
orvelMakeGnomeDoNotDisturb(orvel::GnomeDoNotDisturb::OnChange onChange) {
    return orvel::makeGSettingsDoNotDisturb(std::move(onChange)).release();
}
