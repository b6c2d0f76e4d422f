/*
 * The suite CodedForm runs three checks for each type T it is instantiated with, and
 * CodedSamples<T> drives them: values() supplies the samples and shape selects, at compile time,
 * which kinds of damage apply. The samples go through encodeJson, and in the round trip also
 * through text and back, while the refused inputs start as raw text in decodeValueText. How much
 * the damage checks cover depends on the samples, since keys and cases are taken from their
 * encoded forms.
 */
#pragma once

// Checks shared by every coded type: round trips of representative values and a table of hostile
// inputs. A test file specialises CodedSamples<T> and instantiates the suite for its types.

#include "OrvelCore/Coding.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace orvel::testsupport {

// A record is an object with one key per field, a caseEnumeration is an object whose single key
// names the case and holds its payload object, and rawText is a bare JSON string.
enum class CodedShape { record, caseEnumeration, rawText };

// Left undefined here, so instantiating the suite for a type without a specialisation fails to
// compile.
template <typename T> struct CodedSamples;
//   static QList<T> values();                  // representative, including Turkish texts
//   static constexpr CodedShape shape;
//   static QSet<QString> optionalKeys();       // records only: keys that may be absent or null

// Values that no coded type accepts in place of itself.
inline const QList<QByteArray>& hostileValueTexts() {
    // Built once and shared by all instantiations, because two of the entries hold 10 MiB each.
    // The list limits which types fit the suite: a plain integer would accept 42, and a record
    // whose keys are all optional would accept {}.
    static const QList<QByteArray> texts{
        "\"text\"",
        "42",
        "-1",
        "true",
        "null",
        "[]",
        "[{}]",
        "{}",
        R"({"__unknown": 1})",
        "99999999999999999999",
        "1e400",
        "NaN",
        "-Infinity",
        "{\"a\":",
        QByteArray(5000, '[') + QByteArray(5000, ']'),
        "\"" + QByteArray(10 * 1024 * 1024, 'x') + "\"",
        "[\"" + QByteArray(10 * 1024 * 1024, 'x') + "\"]",
    };
    return texts;
}

template <typename T> coding::Decoded<T> decodeValueText(const QByteArray& text) {
    // The brackets turn a bare scalar into an array element, so 42 is parsed as [42] and read back
    // with at(0). Malformed text such as {"a": fails here already, and its parse error is returned
    // in the same form as a decoding error.
    auto document = coding::parseDocument("[" + text + "]");
    if (!document) {
        return std::unexpected(document.error());
    }
    return decodeJson<T>(document->toArray().at(0));
}

template <typename T> class CodedForm : public ::testing::Test {};
TYPED_TEST_SUITE_P(CodedForm);

TYPED_TEST_P(CodedForm, RepresentativeValuesRoundTripThroughDocuments) {
    using T = TypeParam;
    const QList<T> values = CodedSamples<T>::values();
    ASSERT_FALSE(values.isEmpty());
    for (qsizetype index = 0; index < values.size(); ++index) {
        const T& value = values.at(index);
        const auto json = encodeJson(value);
        // An assertion rather than an expectation, because *json is read below. The streamed
        // json.error() is evaluated only when the assertion fails, so it is never called on a
        // success.
        ASSERT_TRUE(json.has_value())
            << "sample " << index << ": " << json.error().description().toStdString();
        for (auto style : {coding::DocumentStyle::compact, coding::DocumentStyle::pretty}) {
            // Through text, as files and user defaults hold it.
            const QByteArray text = coding::writeDocument(QJsonArray{*json}, style);
            auto document = coding::parseDocument(text);
            ASSERT_TRUE(document.has_value()) << text.constData();
            const auto back = decodeJson<T>(document->toArray().at(0));
            ASSERT_TRUE(back.has_value())
                << "sample " << index << ": " << back.error().description().toStdString();
            EXPECT_TRUE(*back == value) << "sample " << index << ": " << text.constData();
        }
    }
}

TYPED_TEST_P(CodedForm, HostileInputsAreRefused) {
    using T = TypeParam;
    for (const QByteArray& text : hostileValueTexts()) {
        const auto decoded = decodeValueText<T>(text);
        // Cut to 80 bytes so that a failure does not print 10 MiB of text.
        EXPECT_FALSE(decoded.has_value()) << text.left(80).constData();
        if (!decoded) {
            EXPECT_FALSE(decoded.error().message.isEmpty());
        }
    }
}

TYPED_TEST_P(CodedForm, DamagedEncodingsAreRefused) {
    using T = TypeParam;
    const QList<T> values = CodedSamples<T>::values();
    // A specialisation may leave optionalKeys() out; the requires test then yields an empty set
    // and every key counts as required.
    const QSet<QString> optionalKeys = [] {
        if constexpr (requires { CodedSamples<T>::optionalKeys(); }) {
            return CodedSamples<T>::optionalKeys();
        } else {
            return QSet<QString>{};
        }
    }();
    // An object whose sole key is "__", used as a wrong value for a field of whatever type. A
    // field that accepts arbitrary objects would let it through and fail the checks below.
    const QJsonValue neverValid = QJsonObject{{QStringLiteral("__"), 1}};
    for (qsizetype index = 0; index < values.size(); ++index) {
        const QJsonValue json = *encodeJson(values.at(index));
        const std::string label = "sample " + std::to_string(index);
        if constexpr (CodedSamples<T>::shape == CodedShape::rawText) {
            const QString raw = json.toString();
            // For a raw text "work" the damaged forms are "WORK", "work ", "" and "wor". Each raw
            // text therefore needs a letter that changes with case, and must not become another
            // valid raw text when its last character is dropped. A text such as "12" stays the
            // same in either case and would decode.
            for (const QString& damaged : {raw.toUpper() == raw ? raw.toLower() : raw.toUpper(),
                                           raw + u' ', QString(), raw.left(raw.size() - 1)}) {
                EXPECT_FALSE(decodeJson<T>(damaged).has_value()) << label;
            }
            // Skips the object checks, which a JSON string would fail at the next assertion.
            continue;
        }
        ASSERT_TRUE(json.isObject()) << label;
        const QJsonObject object = json.toObject();

        // A key no version of the form knows is ignored.
        QJsonObject extended = object;
        extended.insert(QStringLiteral("zzUnknownKey"), QJsonArray{1, 2});
        const auto withExtra = decodeJson<T>(extended);
        ASSERT_TRUE(withExtra.has_value()) << label;
        EXPECT_TRUE(*withExtra == values.at(index)) << label;

        if constexpr (CodedSamples<T>::shape == CodedShape::caseEnumeration) {
            const QString caseName = object.keys().constFirst();
            // A second case key.
            for (const T& other : values) {
                // Only samples of a different case add a second key, so values() has to cover at
                // least two cases for this loop to check anything.
                const QJsonObject otherObject = encodeJson(other)->toObject();
                const QString otherCase = otherObject.keys().constFirst();
                if (otherCase == caseName) {
                    continue;
                }
                QJsonObject twoCases = object;
                twoCases.insert(otherCase, otherObject.value(otherCase));
                const auto decoded = decodeJson<T>(twoCases);
                ASSERT_FALSE(decoded.has_value()) << label;
                EXPECT_EQ(decoded.error().message,
                          QStringLiteral("Invalid number of keys found, expected one."));
            }
            // A payload that is no object, and a payload without one of its keys.
            for (const QJsonValue& payload :
                 {QJsonValue(true), QJsonValue(QJsonArray{}), QJsonValue(QStringLiteral("x"))}) {
                EXPECT_FALSE(decodeJson<T>(QJsonObject{{caseName, payload}}).has_value()) << label;
            }
            const QJsonObject payload = object.value(caseName).toObject();
            // Each payload key is treated as required and optionalKeys is not consulted here. An
            // empty payload gives no iterations.
            for (const QString& key : payload.keys()) {
                QJsonObject damaged = payload;
                damaged.remove(key);
                EXPECT_FALSE(decodeJson<T>(QJsonObject{{caseName, damaged}}).has_value())
                    << label << " without " << key.toStdString();
                // The key was just removed from this copy, so inserting it again leaves a payload
                // that is complete except for one bad value.
                damaged.insert(key, neverValid);
                EXPECT_FALSE(decodeJson<T>(QJsonObject{{caseName, damaged}}).has_value())
                    << label << " with a bad " << key.toStdString();
            }
            continue;
        }

        // The keys come from the encoded sample, so an optional key is exercised only if some
        // sample has it set.
        for (const QString& key : object.keys()) {
            const bool optional = optionalKeys.contains(key);
            QJsonObject missing = object;
            missing.remove(key);
            // Compared with optional rather than simply expected to fail: an optional key must be
            // accepted when absent, and a required one refused. The null check below works the
            // same way.
            EXPECT_EQ(decodeJson<T>(missing).has_value(), optional)
                << label << " without " << key.toStdString();
            QJsonObject nulled = object;
            nulled.insert(key, QJsonValue::Null);
            EXPECT_EQ(decodeJson<T>(nulled).has_value(), optional)
                << label << " with a null " << key.toStdString();
            QJsonObject wrong = object;
            wrong.insert(key, neverValid);
            // Being optional excuses absence and null, never a value of the wrong type.
            EXPECT_FALSE(decodeJson<T>(wrong).has_value())
                << label << " with a bad " << key.toStdString();
        }
    }
}

// GoogleTest needs each TYPED_TEST_P of the suite named here, so a new test must be added to this
// list as well.
REGISTER_TYPED_TEST_SUITE_P(CodedForm, RepresentativeValuesRoundTripThroughDocuments,
                            HostileInputsAreRefused, DamagedEncodingsAreRefused);

} // namespace orvel::testsupport
