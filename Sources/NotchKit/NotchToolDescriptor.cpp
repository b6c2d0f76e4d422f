/*
 * Turns a tile's tint into its two colours and hashes tile descriptors. The accent tint takes both
 * colours from the accent passed in; the other tints ignore it. Both colour functions end in a
 * return that repeats the neutral case, so a value outside the enumerators still gets a colour.
 */
#include "NotchKit/NotchToolDescriptor.h"

#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"

#include <QHashFunctions>

namespace orvel {

QColor foreground(NotchToolTint tint, const OvAccent& accent) {
    switch (tint) {
    case NotchToolTint::accent:
        return accent.soft();
    case NotchToolTint::cobalt:
        return OvOn::cobalt();
    case NotchToolTint::moss:
        return OvOn::green();
    case NotchToolTint::amber:
        return OvOn::amber();
    case NotchToolTint::neutral:
        return Ov::Ink::c200();
    }
    return Ov::Ink::c200();
}

QColor background(NotchToolTint tint, const OvAccent& accent) {
    switch (tint) {
    case NotchToolTint::accent:
        return ovWithOpacity(accent.color(), 0.22);
    case NotchToolTint::cobalt:
        return ovWithOpacity(OvOn::cobalt(), 0.22);
    case NotchToolTint::moss:
        return ovWithOpacity(OvOn::green(), 0.20);
    case NotchToolTint::amber:
        return ovWithOpacity(OvOn::amber(), 0.22);
    case NotchToolTint::neutral:
        return ovWithOpacity(Qt::white, 0.08);
    }
    return ovWithOpacity(Qt::white, 0.08);
}

// Mixes the same four fields that the defaulted operator== compares, so equal descriptors hash
// alike.
std::size_t qHash(const NotchToolDescriptor& descriptor, std::size_t seed) {
    QtPrivate::QHashCombine hash;
    seed = hash(seed, descriptor.title);
    seed = hash(seed, descriptor.systemImage);
    seed = hash(seed, static_cast<int>(descriptor.tint));
    return hash(seed, descriptor.order);
}

} // namespace orvel
