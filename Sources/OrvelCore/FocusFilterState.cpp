/*
 * Keeps the Focus restrictions in the user defaults as one JSON document and lays them over a copy
 * of the settings. Writing and reading go through the same key and the same coding pair, and
 * whatever cannot be read back counts as no restriction.
 */
#include "OrvelCore/FocusFilterState.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Settings.h"

#include "OrvelBase/UserDefaults.h"

namespace orvel {

using namespace Qt::StringLiterals;

Settings FocusFilterState::applied(const Settings& settings) const {
    Settings result = settings;
    if (!allowsTakeover) {
        result.takeoverEnabled = false;
    }
    // Notices have no on/off flag here: a lead time of 0 stands for off. With notifications
    // allowed, the lead time from `settings` stays as it is.
    if (!allowsNotifications) {
        result.noticeLeadTime = 0;
    }
    if (!allowsNotch) {
        result.notchEnabled = false;
    }
    return result;
}

void FocusFilterState::write(const FocusFilterState& state, UserDefaults& defaults) {
    const auto document = encodeJsonDocument(state);
    // A state that cannot be encoded leaves the previously stored one in place.
    if (!document) {
        return;
    }
    defaults.set(key.toString(), *document);
}

FocusFilterState FocusFilterState::read(const UserDefaults& defaults) {
    const auto stored = defaults.object(key.toString());
    // The type is checked first because QVariant would also convert other types, such as a string,
    // to a byte array; only real data values reach the decoder.
    if (!stored || stored->typeId() != QMetaType::QByteArray) {
        return unrestricted();
    }
    return decodeJsonDocument<FocusFilterState>(stored->toByteArray()).value_or(unrestricted());
}

// With the key gone, the next read gives the unrestricted state.
void FocusFilterState::clear(UserDefaults& defaults) {
    defaults.remove(key.toString());
}

std::size_t qHash(const FocusFilterState& state, std::size_t seed) {
    seed = hashing::plain(seed, state.allowsTakeover);
    seed = hashing::plain(seed, state.allowsNotifications);
    return hashing::plain(seed, state.allowsNotch);
}

QJsonValue Codable<FocusFilterState>::encode(const FocusFilterState& state,
                                             coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    out.put("allowsTakeover"_L1, state.allowsTakeover);
    out.put("allowsNotifications"_L1, state.allowsNotifications);
    out.put("allowsNotch"_L1, state.allowsNotch);
    return out.take();
}

// The keys must stay the same as those in `encode`, otherwise a written state would not be read
// back.
coding::Decoded<FocusFilterState>
Codable<FocusFilterState>::decode(const QJsonValue& json, const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    FocusFilterState state;
    in.required("allowsTakeover"_L1, state.allowsTakeover);
    in.required("allowsNotifications"_L1, state.allowsNotifications);
    in.required("allowsNotch"_L1, state.allowsNotch);
    return in.finish(state);
}

} // namespace orvel
