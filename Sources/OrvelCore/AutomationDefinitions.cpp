/*
 * Gives shortcut bindings, automation actions and automation rules their equality, hashes and JSON
 * form. Equality and hashing go through the same fields, with text and id sets handled
 * canonically, because values that compare equal have to hash alike. Each encode writes a fixed
 * set of keys and the matching decode asks for the same ones, so the two must change together. A
 * rule builds on its actions: its equality and its hash both use those of AutomationActionData.
 */
#include "OrvelCore/AutomationDefinitions.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"
#include "OrvelCore/TextSets.h"

namespace orvel {

using namespace Qt::StringLiterals;

// Text matches when canonically equal, even if its code points differ. The number is compared
// exactly, with no tolerance: 0.5 and 0.5001 make different actions.
bool operator==(const AutomationActionData& lhs, const AutomationActionData& rhs) {
    return lhs.kind == rhs.kind && text::canonicallyEqual(lhs.stringValue, rhs.stringValue) &&
           lhs.doubleValue == rhs.doubleValue;
}

// The order of calendarIDs does not matter, as they are compared as sets, but the actions must
// match one by one in the same order. The id takes part as well, so two rules with the same
// content but different ids are unequal.
bool operator==(const AutomationRuleData& lhs, const AutomationRuleData& rhs) {
    return lhs.id == rhs.id && text::canonicallyEqual(lhs.name, rhs.name) &&
           lhs.isEnabled == rhs.isEnabled &&
           text::setsCanonicallyEqual(lhs.calendarIDs, rhs.calendarIDs) &&
           text::canonicallyEqual(lhs.titleContains, rhs.titleContains) &&
           lhs.minimumAttendees == rhs.minimumAttendees &&
           lhs.requiresMeetingLink == rhs.requiresMeetingLink &&
           lhs.revertsAfterMeeting == rhs.revertsAfterMeeting && lhs.actions == rhs.actions;
}

std::size_t qHash(const ShortcutBinding& binding, std::size_t seed) {
    seed = hashing::plain(seed, binding.keyCode);
    return hashing::plain(seed, binding.modifiers);
}

std::size_t qHash(AutomationActionData::Kind kind, std::size_t seed) {
    return hashing::text(seed, rawText(kind));
}

// The fields are chained through the seed, each result feeding the next call. stringValue goes
// through hashing::text rather than a plain hash of its characters, to fit the canonical
// comparison in operator==.
std::size_t qHash(const AutomationActionData& action, std::size_t seed) {
    seed = qHash(action.kind, seed);
    seed = hashing::text(seed, action.stringValue);
    return hashing::real(seed, action.doubleValue);
}

// Covers the same fields as operator==. A field compared there may be left out here at the cost of
// more collisions, but a field hashed here and not compared there would let equal rules hash
// differently.
std::size_t qHash(const AutomationRuleData& rule, std::size_t seed) {
    seed = hashing::plain(seed, rule.id);
    seed = hashing::text(seed, rule.name);
    seed = hashing::plain(seed, rule.isEnabled);
    seed = text::canonicalSetHash(rule.calendarIDs, seed);
    seed = hashing::text(seed, rule.titleContains);
    seed = hashing::plain(seed, static_cast<qint64>(rule.minimumAttendees));
    seed = hashing::plain(seed, rule.requiresMeetingLink);
    seed = hashing::plain(seed, rule.revertsAfterMeeting);
    // The number of actions goes in before the actions themselves, so a rule without actions still
    // contributes a 0.
    seed = hashing::plain(seed, static_cast<qint64>(rule.actions.size()));
    for (const auto& action : rule.actions) {
        // Each action is hashed by itself from the default seed 0, then folded into the running
        // seed.
        seed = hashing::combine(seed, qHash(action));
    }
    return seed;
}

// The key strings are the stored format. Renaming one here or in decode alone would leave decode
// asking for a key that encode no longer writes.
QJsonValue Codable<ShortcutBinding>::encode(const ShortcutBinding& binding,
                                            coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    out.put("keyCode"_L1, binding.keyCode);
    out.put("modifiers"_L1, binding.modifiers);
    return out.take();
}

coding::Decoded<ShortcutBinding> Codable<ShortcutBinding>::decode(const QJsonValue& json,
                                                                  const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    ShortcutBinding binding;
    // The outcome of required() is not looked at here; finish() produces the result, whether a
    // value or a failure.
    in.required("keyCode"_L1, binding.keyCode);
    in.required("modifiers"_L1, binding.modifiers);
    return in.finish(binding);
}

// All three keys are written whatever the kind, since decode asks for all three. An action that
// takes no argument, such as a default one set to preventSleep, still writes its empty text and 0.
QJsonValue Codable<AutomationActionData>::encode(const AutomationActionData& action,
                                                 coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    out.put("kind"_L1, action.kind);
    out.put("stringValue"_L1, action.stringValue);
    out.put("doubleValue"_L1, action.doubleValue);
    return out.take();
}

coding::Decoded<AutomationActionData>
Codable<AutomationActionData>::decode(const QJsonValue& json, const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    AutomationActionData action;
    in.required("kind"_L1, action.kind);
    in.required("stringValue"_L1, action.stringValue);
    in.required("doubleValue"_L1, action.doubleValue);
    return in.finish(std::move(action));
}

QJsonValue Codable<AutomationRuleData>::encode(const AutomationRuleData& rule,
                                               coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    out.put("id"_L1, rule.id);
    out.put("name"_L1, rule.name);
    out.put("isEnabled"_L1, rule.isEnabled);
    out.put("calendarIDs"_L1, rule.calendarIDs);
    out.put("titleContains"_L1, rule.titleContains);
    out.put("minimumAttendees"_L1, rule.minimumAttendees);
    out.put("requiresMeetingLink"_L1, rule.requiresMeetingLink);
    out.put("revertsAfterMeeting"_L1, rule.revertsAfterMeeting);
    out.put("actions"_L1, rule.actions);
    return out.take();
}

// No key is read as optional, not even those whose members have a default, such as isEnabled. A
// new field needs a line here and in encode under the same key, plus a place in operator== and
// qHash.
coding::Decoded<AutomationRuleData>
Codable<AutomationRuleData>::decode(const QJsonValue& json, const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    AutomationRuleData rule;
    in.required("id"_L1, rule.id);
    in.required("name"_L1, rule.name);
    in.required("isEnabled"_L1, rule.isEnabled);
    in.required("calendarIDs"_L1, rule.calendarIDs);
    in.required("titleContains"_L1, rule.titleContains);
    in.required("minimumAttendees"_L1, rule.minimumAttendees);
    in.required("requiresMeetingLink"_L1, rule.requiresMeetingLink);
    in.required("revertsAfterMeeting"_L1, rule.revertsAfterMeeting);
    in.required("actions"_L1, rule.actions);
    return in.finish(std::move(rule));
}

} // namespace orvel
