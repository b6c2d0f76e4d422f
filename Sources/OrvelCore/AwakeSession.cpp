/*
 * Compares and hashes the kinds of session end and the sleep options, turns both into JSON and
 * back, and works out when a session is due to end. The index of the variant links the parts:
 * equality checks it first, the hash starts from it, encoding uses it to pick a case name, and
 * decoding gets it back by finding that name in the same table. Equality and hash have to cover
 * the same fields, and encode and decode the same keys, so a change to one side of a pair needs
 * the other side changed too.
 */
#include "OrvelCore/AwakeSession.h"

#include "OrvelCore/Hashing.h"

#include <array>

namespace orvel {

using namespace Qt::StringLiterals;

namespace {
// Merges several lambdas into one visitor for std::visit. Overload resolution prefers the lambda
// with the exact type, and a generic one takes what is left.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

// The position of a name is the variant index of its case, so the order must follow
// AwakeSessionKind::Value. The names are written to JSON, which makes them part of the stored
// format.
constexpr std::array kindCaseNames{"indefinite"_L1, "duration"_L1, "untilTime"_L1,
                                   "whileAppRunning"_L1};
} // namespace

bool operator==(const AwakeSessionKind& lhs, const AwakeSessionKind& rhs) {
    if (lhs.value.index() != rhs.value.index()) {
        return false;
    }
    // Visiting two variants needs a lambda for every pair of types, 16 in all. The generic one
    // covers the mixed pairs for the compiler; the index check above means they are not reached.
    return std::visit(
        Overloaded{
            [](const AwakeSessionKind::Indefinite&, const AwakeSessionKind::Indefinite&) {
                return true;
            },
            [](const AwakeSessionKind::Duration& a, const AwakeSessionKind::Duration& b) {
                // A NaN duration is unequal even to itself.
                return a.seconds == b.seconds;
            },
            [](const AwakeSessionKind::UntilTime& a, const AwakeSessionKind::UntilTime& b) {
                return a.moment == b.moment;
            },
            [](const AwakeSessionKind::WhileAppRunning& a,
               const AwakeSessionKind::WhileAppRunning& b) {
                // Equality here ignores canonical differences in the text, so hashing::text must
                // give canonically equal identifiers the same hash.
                return text::canonicallyEqual(a.bundleIdentifier, b.bundleIdentifier);
            },
            [](const auto&, const auto&) { return false; },
        },
        lhs.value, rhs.value);
}

std::size_t qHash(const AwakeSessionKind& kind, std::size_t seed) {
    // Without the index, a duration of 5 seconds and a moment 5 seconds after the reference date
    // would feed the same number into the hash.
    seed = hashing::plain(seed, static_cast<qint64>(kind.value.index()));
    return std::visit(
        Overloaded{
            [seed](const AwakeSessionKind::Indefinite&) { return seed; },
            [seed](const AwakeSessionKind::Duration& d) { return hashing::real(seed, d.seconds); },
            [seed](const AwakeSessionKind::UntilTime& u) {
                return hashing::real(seed, u.moment.secondsSinceReference);
            },
            [seed](const AwakeSessionKind::WhileAppRunning& w) {
                return hashing::text(seed, w.bundleIdentifier);
            },
        },
        kind.value);
}

std::size_t qHash(const AwakeOptions& options, std::size_t seed) {
    seed = hashing::plain(seed, options.keepsDisplayAwake);
    seed = hashing::plain(seed, options.worksWithLidClosed);
    return hashing::plain(seed, options.keepsDiskAwake);
}

std::optional<Date> awakeSessionEnd(const AwakeSessionKind& kind, Date start) {
    if (const auto* duration = std::get_if<AwakeSessionKind::Duration>(&kind.value)) {
        // NaN and negative durations count as 0; an infinite one stays infinite (never ends).
        const double seconds = duration->seconds > 0 ? duration->seconds : 0.0;
        // With 3600 the end is one hour after the start; with -5 it is the start itself.
        return start + seconds;
    }
    if (const auto* until = std::get_if<AwakeSessionKind::UntilTime>(&kind.value)) {
        return until->moment;
    }
    // Reached by Indefinite and WhileAppRunning, whose end cannot be planned.
    return std::nullopt;
}

QJsonValue Codable<AwakeSessionKind>::encode(const AwakeSessionKind& kind,
                                             coding::Encoder& encoder) {
    const auto name = kindCaseNames[kind.value.index()];
    const coding::CodingPath casePath = encoder.path().appending(name);
    // Builds the one-key object of a case. The value is encoded under its full path, case name and
    // key included, so that an error can point to it.
    const auto payload = [&encoder, &casePath](QLatin1StringView key, const auto& value) {
        const coding::CodingPath path = casePath.appending(key);
        QJsonObject object;
        object.insert(key, encoder.encodeAt(path, value));
        return object;
    };
    return std::visit(
        Overloaded{
            [&](const AwakeSessionKind::Indefinite&) { return coding::caseObject(name); },
            [&](const AwakeSessionKind::Duration& d) {
                return coding::caseObject(name, payload(coding::unlabelledKey, d.seconds));
            },
            [&](const AwakeSessionKind::UntilTime& u) {
                return coding::caseObject(name, payload(coding::unlabelledKey, u.moment));
            },
            [&](const AwakeSessionKind::WhileAppRunning& w) {
                return coding::caseObject(name, payload("bundleIdentifier"_L1, w.bundleIdentifier));
            },
        },
        kind.value);
}

coding::Decoded<AwakeSessionKind>
Codable<AwakeSessionKind>::decode(const QJsonValue& json, const coding::CodingPath& path) {
    auto selected = coding::selectCase(json, path, kindCaseNames);
    if (!selected) {
        return std::unexpected(std::move(selected.error()));
    }
    const coding::CodingPath casePath = path.appending(kindCaseNames[selected->index]);
    coding::ObjectReader in(selected->payload, casePath);
    switch (selected->index) {
    // The case numbers are positions in kindCaseNames. An indefinite session has no fields, so its
    // payload is not read here.
    case 0:
        return AwakeSessionKind::indefinite();
    case 1: {
        AwakeSessionKind::Duration duration;
        in.required(coding::unlabelledKey, duration.seconds);
        // The result of `required` is not checked on the spot; `finish` returns either the value
        // or the error.
        return in.finish(AwakeSessionKind{duration});
    }
    case 2: {
        AwakeSessionKind::UntilTime until;
        in.required(coding::unlabelledKey, until.moment);
        return in.finish(AwakeSessionKind{until});
    }
    // Stands for index 3. A further kind needs its own case above, or it would be read as
    // WhileAppRunning.
    default: {
        AwakeSessionKind::WhileAppRunning app;
        in.required("bundleIdentifier"_L1, app.bundleIdentifier);
        return in.finish(AwakeSessionKind{std::move(app)});
    }
    }
}

QJsonValue Codable<AwakeOptions>::encode(const AwakeOptions& options, coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    out.put("keepsDisplayAwake"_L1, options.keepsDisplayAwake);
    out.put("worksWithLidClosed"_L1, options.worksWithLidClosed);
    out.put("keepsDiskAwake"_L1, options.keepsDiskAwake);
    return out.take();
}

coding::Decoded<AwakeOptions> Codable<AwakeOptions>::decode(const QJsonValue& json,
                                                            const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    AwakeOptions options;
    // All three keys are read as required, so the member defaults are not a fallback for a missing
    // one.
    in.required("keepsDisplayAwake"_L1, options.keepsDisplayAwake);
    in.required("worksWithLidClosed"_L1, options.worksWithLidClosed);
    in.required("keepsDiskAwake"_L1, options.keepsDiskAwake);
    return in.finish(options);
}

} // namespace orvel
