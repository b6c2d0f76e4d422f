/*
 * Decides whether a due alert is held back and puts the reason into words for the user. The
 * decision is a pure function of the event's id, the machine's situation, the user's rules and the
 * time passed in, so it reads no clock and keeps no state. The hashes here serve the types' use as
 * keys and must follow their equality.
 */
#include "OrvelCore/Suppression.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/Internal/TextLookup.h"

namespace orvel {

// Hashes the raw name rather than the enumerator's number, so reordering the enumerators leaves
// the hash unchanged.
std::size_t qHash(SuppressionReason reason, std::size_t seed) {
    return ::qHash(rawText(reason), seed);
}

QString userDescription(SuppressionReason reason) {
    switch (reason) {
    case SuppressionReason::screenSharing:
        return localized("OrvelCore", QStringLiteral("Ekran paylaşımı veya kamera kullanımda"));
    case SuppressionReason::focus:
        return localized("OrvelCore", QStringLiteral("Odaklanma modu etkin"));
    case SuppressionReason::screenLocked:
        return localized("OrvelCore", QStringLiteral("Ekran kilitli"));
    case SuppressionReason::alreadyJoined:
        return localized("OrvelCore", QStringLiteral("Bu toplantıya zaten katıldın"));
    case SuppressionReason::fullScreenApp:
        return localized("OrvelCore", QStringLiteral("Tam ekran bir uygulama önde"));
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets the
    // compiler warn when a new reason lacks a text.
    return {};
}

bool operator==(const SuppressionContext& lhs, const SuppressionContext& rhs) {
    return lhs.isCameraOrScreenInUse == rhs.isCameraOrScreenInUse &&
           lhs.isFocusActive == rhs.isFocusActive && lhs.isScreenLocked == rhs.isScreenLocked &&
           lhs.isFrontmostAppFullScreen == rhs.isFrontmostAppFullScreen &&
           detail::dateMapsEqual(lhs.lastJoinedAt, rhs.lastJoinedAt);
}

// Takes in the same five fields that operator== compares; a field hashed here but not compared
// there would let equal contexts hash differently.
std::size_t qHash(const SuppressionContext& context, std::size_t seed) {
    seed = hashing::plain(seed, context.isCameraOrScreenInUse);
    seed = hashing::plain(seed, context.isFocusActive);
    seed = hashing::plain(seed, context.isScreenLocked);
    seed = hashing::plain(seed, context.isFrontmostAppFullScreen);
    return detail::dateMapHash(seed, context.lastJoinedAt);
}

std::size_t qHash(const SuppressionRules& rules, std::size_t seed) {
    seed = hashing::plain(seed, rules.suppressesDuringScreenSharing);
    seed = hashing::plain(seed, rules.suppressesDuringFocus);
    seed = hashing::plain(seed, rules.suppressesWhenScreenLocked);
    seed = hashing::plain(seed, rules.suppressesDuringFullScreen);
    return hashing::real(seed, rules.recentJoinWindow);
}

std::optional<SuppressionReason> suppressionReason(const MeetingEvent& event,
                                                   const SuppressionContext& context,
                                                   const SuppressionRules& rules, Date now) {
    // The tests do not depend on each other, so their order decides which reason is reported, not
    // whether the alert is held back. With a camera in use and the screen locked, the answer is
    // screenSharing.
    if (rules.suppressesDuringScreenSharing && context.isCameraOrScreenInUse) {
        return SuppressionReason::screenSharing;
    }
    if (rules.suppressesWhenScreenLocked && context.isScreenLocked) {
        return SuppressionReason::screenLocked;
    }
    // A join in the future (negative elapsed time) counts as recent whenever the window is 0 or
    // more; a NaN elapsed time or window never suppresses.
    if (const auto joined = detail::dateMapValue(context.lastJoinedAt, event.id);
        joined && now - *joined < rules.recentJoinWindow) {
        // The comparison is strict: with a window of 900, a join 899 ago suppresses and one
        // exactly 900 ago does not.
        return SuppressionReason::alreadyJoined;
    }
    if (rules.suppressesDuringFocus && context.isFocusActive) {
        return SuppressionReason::focus;
    }
    if (rules.suppressesDuringFullScreen && context.isFrontmostAppFullScreen) {
        return SuppressionReason::fullScreenApp;
    }
    return std::nullopt;
}

} // namespace orvel
