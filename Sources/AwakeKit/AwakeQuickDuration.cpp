/*
 * Maps each preset to the session it starts and to its two localized texts, one short and one
 * spelled out. The switches have no default label, so a compiler that checks enum switches can
 * point out a preset added without its case.
 */
#include "AwakeKit/AwakeQuickDuration.h"

#include "OrvelBase/Localization.h"

namespace orvel {

namespace {
// Passed with each text lookup below.
const char* const module = "AwakeKit";
}

AwakeSessionKind sessionKind(AwakeQuickDuration duration) {
    switch (duration) {
    case AwakeQuickDuration::m30:
        // Lengths are in seconds: 30 × 60 = 1800.
        return AwakeSessionKind::duration(1800);
    case AwakeQuickDuration::h1:
        return AwakeSessionKind::duration(3600);
    case AwakeQuickDuration::h2:
        return AwakeSessionKind::duration(7200);
    case AwakeQuickDuration::indefinite:
        return AwakeSessionKind::indefinite();
    }
    // Reached only by a value outside the enumerators, which gets an open-ended session.
    return AwakeSessionKind::indefinite();
}

QString shortLabel(AwakeQuickDuration duration) {
    switch (duration) {
    case AwakeQuickDuration::m30:
        return localized(module, QStringLiteral("30dk"));
    case AwakeQuickDuration::h1:
        return localized(module, QStringLiteral("1sa"));
    case AwakeQuickDuration::h2:
        return localized(module, QStringLiteral("2sa"));
    case AwakeQuickDuration::indefinite:
        return localized(module, QStringLiteral("Sürekli"));
    }
    // A value outside the enumerators gets an empty label.
    return {};
}

QString reason(AwakeQuickDuration duration) {
    switch (duration) {
    case AwakeQuickDuration::m30:
        return localized(module, QStringLiteral("30 dakika"));
    case AwakeQuickDuration::h1:
        return localized(module, QStringLiteral("1 saat"));
    case AwakeQuickDuration::h2:
        return localized(module, QStringLiteral("2 saat"));
    case AwakeQuickDuration::indefinite:
        return localized(module, QStringLiteral("süresiz"));
    }
    return {};
}

} // namespace orvel
