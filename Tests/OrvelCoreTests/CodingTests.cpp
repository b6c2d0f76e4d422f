/*
 * Exercises the JSON coding layer in both directions, from primitives up to records, lists, sets,
 * maps and whole documents. Text goes through parseDocument to a QJsonValue and on to decodeJson,
 * while encodeJson and writeDocument lead back to text; the helpers parsed, decodeText and written
 * shorten these paths. Sample and its Codable specialisation show how a record plugs into the
 * layer. Failures come back as values, so many tests also check the kind, the message or the
 * coding path of the error.
 */
#include "OrvelCore/Coding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// A small record of the kind every later coded type is: one required field of each primitive
// form and one optional.
struct Sample {
    QString name;
    std::int64_t count = 0;
    double ratio = 0;
    bool flag = false;
    std::optional<Date> when;
    QList<std::int64_t> numbers;

    // Compares ratio exactly, so a round trip passes only if the double comes back without any
    // rounding.
    friend bool operator==(const Sample&, const Sample&) = default;
};

} // namespace

// Stands outside the unnamed namespace because a specialisation must be declared in a namespace
// enclosing its template, and before the first use of encodeJson or decodeJson with Sample.
template <> struct orvel::Codable<Sample> {
    static QJsonValue encode(const Sample& value, coding::Encoder& encoder) {
        // encode returns a plain QJsonValue, so a field that cannot be written, such as a NaN
        // ratio, is not reported by the return value. The failure travels through the encoder, and
        // encodeJson returns it with the path "ratio".
        coding::ObjectWriter out(encoder);
        out.put("name"_L1, value.name);
        out.put("count"_L1, value.count);
        out.put("ratio"_L1, value.ratio);
        out.put("flag"_L1, value.flag);
        out.put("when"_L1, value.when);
        out.put("numbers"_L1, value.numbers);
        return out.take();
    }
    static coding::Decoded<Sample> decode(const QJsonValue& json, const coding::CodingPath& path) {
        // The reads below return nothing that is checked one by one; finish hands out either the
        // filled value or the error. The path passed in is the record's own position, which lets
        // an error inside a list read [0].numbers[1].
        coding::ObjectReader in(json, path);
        Sample value;
        in.required("name"_L1, value.name);
        in.required("count"_L1, value.count);
        in.required("ratio"_L1, value.ratio);
        in.required("flag"_L1, value.flag);
        // An absent key and a null both leave when empty, but a value of the wrong type still
        // fails the record.
        in.optional("when"_L1, value.when);
        in.required("numbers"_L1, value.numbers);
        return in.finish(std::move(value));
    }
};

namespace {

QJsonValue parsed(const char* text) {
    // Wrapped in an array so that a lone scalar such as 60 can be parsed as a document. EXPECT is
    // used because a fatal ASSERT cannot appear in a function that returns a value; after a
    // failure the caller gets a null value.
    auto document = coding::parseDocument(QByteArray("[") + text + "]");
    EXPECT_TRUE(document.has_value()) << text;
    return document ? document->toArray().at(0) : QJsonValue();
}

// For text that is valid JSON but may not suit T. Text that does not parse is reported as a test
// failure by parsed, so malformed documents are given to parseDocument directly.
template <typename T> coding::Decoded<T> decodeText(const char* text) {
    return decodeJson<T>(parsed(text));
}

QByteArray written(const QJsonValue& value) {
    return coding::writeDocument(value);
}

} // namespace

TEST(Coding, RealsAreWrittenWithoutFractionWhenWholeAndShortestOtherwise) {
    struct Case {
        double value;
        const char* text;
    };
    // The sum 0.1 + 0.2 needs 17 significant digits to read back exactly, while 0.92 keeps its
    // short form. Whole values lose the fraction, but 1e16 is already written with an exponent,
    // and negative zero loses its sign.
    const Case cases[] = {
        {60, "60"},       {0.92, "0.92"},  {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},   {1e-7, "1e-07"}, {1e16, "1e+16"},
        {21600, "21600"}, {-0.0, "0"},     {123456789.125, "123456789.125"},
    };
    for (const auto& c : cases) {
        auto json = encodeJson(c.value);
        ASSERT_TRUE(json.has_value());
        EXPECT_EQ(written(*json), QByteArray(c.text)) << c.text;
        // And every written form reads back to the same double.
        auto back = decodeText<double>(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        // Negative zero passes although it was written as "0", because -0.0 == 0.0.
        EXPECT_EQ(*back, c.value) << c.text;
    }
}

TEST(Coding, DatesAreSecondsSinceTwoThousandOne) {
    EXPECT_EQ(written(*encodeJson(Date(0))), "0");
    EXPECT_EQ(written(*encodeJson(Date(725846400.5))), "725846400.5");
    // Negative numbers are dates before the reference date and are valid. A date written as text
    // is not.
    EXPECT_EQ(decodeText<Date>("-3600").value(), Date(-3600));
    EXPECT_FALSE(decodeText<Date>("\"2024-01-01\"").has_value());
}

TEST(Coding, NonFiniteRealsCannotBeEncodedAndTheErrorNamesThePath) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        Sample sample{u"a"_s, 1, bad, true, std::nullopt, {}};
        auto json = encodeJson(sample);
        ASSERT_FALSE(json.has_value());
        EXPECT_EQ(json.error().codingPath, QStringList{u"ratio"_s});

        // Makes ratio finite again, so that the date is the only field left that can fail.
        sample.ratio = 0.5;
        sample.when = Date(bad);
        json = encodeJson(sample);
        ASSERT_FALSE(json.has_value());
        // The path stops at the field name, although the number that failed is held inside the
        // Date.
        EXPECT_EQ(json.error().codingPath, QStringList{u"when"_s});
    }
    auto list = encodeJson(QList<double>{1, 2, std::nan("")});
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().codingPath, QStringList{u"[2]"_s});
}

TEST(Coding, WholeNumbersAreStrict) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // What counts is the value, not the spelling: 60.0 is whole and accepted. 1e20 is whole too,
    // but exceeds the 64-bit maximum of 9223372036854775807, as does the number with twenty nines.
    const Case cases[] = {
        {"60", 60},
        {"60.0", 60},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9007199254740993", 9007199254740993LL}, // beyond a double's exact range
        {"60.5", std::nullopt},
        {"1e20", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"\"60\"", std::nullopt},
        {"true", std::nullopt},
        {"[60]", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeText<std::int64_t>(c.text);
        EXPECT_EQ(decoded.has_value(), c.expected.has_value()) << c.text;
        // The check above does not stop the test, so both sides are tested again before they are
        // dereferenced.
        if (decoded && c.expected) {
            EXPECT_EQ(*decoded, *c.expected) << c.text;
        }
    }
    // Qt's own 64-bit type is coded alike.
    EXPECT_EQ(decodeText<qint64>("-7").value(), qint64(-7));
    EXPECT_FALSE(decodeText<qint64>("0.5").has_value());
    // 2^60 is written digit by digit, whereas a double of 1e16 gets an exponent: integers do not
    // take the route of reals.
    EXPECT_EQ(written(*encodeJson(qint64(1) << 60)), "1152921504606846976");
    // A JSON number that is no valid integer is dataCorrupted; a value of another JSON type is
    // typeMismatch.
    EXPECT_EQ(decodeText<std::int64_t>("60.5").error().kind,
              coding::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodeText<std::int64_t>("\"60\"").error().kind,
              coding::DecodingError::Kind::typeMismatch);
}

TEST(Coding, UnsignedThirtyTwoBitNumbersRejectWhatDoesNotFit) {
    EXPECT_EQ(decodeText<std::uint32_t>("4294967295").value(), 4294967295U);
    EXPECT_EQ(decodeText<std::uint32_t>("0").value(), 0U);
    // 4294967296 is 2^32, one more than the largest value. 1e10 is whole but too large as well.
    for (const char* bad : {"-1", "4294967296", "1.5", "1e10", "\"7\""}) {
        EXPECT_FALSE(decodeText<std::uint32_t>(bad).has_value()) << bad;
    }
}

TEST(Coding, BooleansAndTextsAcceptOnlyTheirOwnType) {
    // Nothing is converted between types: neither the number 1 nor the text "true" counts as a
    // boolean.
    EXPECT_TRUE(decodeText<bool>("true").value());
    EXPECT_FALSE(decodeText<bool>("1").has_value());
    EXPECT_FALSE(decodeText<bool>("\"true\"").has_value());
    EXPECT_EQ(decodeText<QString>("\"Çağrı İğdır\"").value(), u"Çağrı İğdır"_s);
    EXPECT_FALSE(decodeText<QString>("12").has_value());
    EXPECT_EQ(decodeText<bool>("\"x\"").error().message,
              u"Expected to decode Bool but found a string instead."_s);
}

TEST(Coding, UuidsAreTheHyphenatedFormWrittenInUpperCase) {
    const QUuid id(u"a1000000-0000-4000-8000-00000000000f"_s);
    // QUuid's own text form is lower case and in braces, so the expected text differs from it in
    // both respects. Decoding accepts either case.
    EXPECT_EQ(written(*encodeJson(id)), "\"A1000000-0000-4000-8000-00000000000F\"");
    EXPECT_EQ(decodeText<QUuid>("\"a1000000-0000-4000-8000-00000000000f\"").value(), id);
    EXPECT_EQ(decodeText<QUuid>("\"A1000000-0000-4000-8000-00000000000F\"").value(), id);
    // The null UUID is an ordinary value here and decodes without an error.
    EXPECT_EQ(decodeText<QUuid>("\"00000000-0000-0000-0000-000000000000\"").value(), QUuid());
    // In turn: braces, missing hyphens, a letter that is no hexadecimal digit, a plus sign where a
    // hyphen belongs, an empty text and a number. The plus sign keeps the length at 36, so
    // checking the length alone would not catch it.
    for (const char* bad :
         {"\"{a1000000-0000-4000-8000-00000000000f}\"", "\"a10000000000400080000000000000f\"",
          "\"a1000000-0000-4000-8000-00000000000g\"", "\"a1000000+0000-4000-8000-00000000000f\"",
          "\"\"", "7"}) {
        EXPECT_FALSE(decodeText<QUuid>(bad).has_value()) << bad;
    }
}

TEST(Coding, RecordsRequireEveryKeyIgnoreUnknownOnesAndLeaveOutAbsentOptionals) {
    const Sample sample{u"Öğle"_s, 3, 0.25, true, std::nullopt, {1, 2}};
    const QJsonObject object = encodeJson(sample)->toObject();
    EXPECT_FALSE(object.contains(u"when"_s));
    // Sample has six fields; the empty when is left out instead of being written as null.
    EXPECT_EQ(object.size(), 5);
    EXPECT_EQ(decodeJson<Sample>(object).value(), sample);

    QJsonObject extra = object;
    extra.insert(u"unknown"_s, u"ignored"_s);
    EXPECT_EQ(decodeJson<Sample>(extra).value(), sample);

    QJsonObject withNull = object;
    withNull.insert(u"when"_s, QJsonValue::Null);
    EXPECT_EQ(decodeJson<Sample>(withNull).value(), sample);

    QJsonObject withDate = object;
    withDate.insert(u"when"_s, 12.5);
    EXPECT_EQ(decodeJson<Sample>(withDate).value().when, Date(12.5));

    QJsonObject wrongOptional = object;
    wrongOptional.insert(u"when"_s, u"soon"_s);
    EXPECT_FALSE(decodeJson<Sample>(wrongOptional).has_value());

    // This object has no "when" key, so the loop visits just the five required fields. A missing
    // key and a null one are told apart by the kind of error.
    for (const QString& key : object.keys()) {
        QJsonObject missing = object;
        missing.remove(key);
        const auto decoded = decodeJson<Sample>(missing);
        ASSERT_FALSE(decoded.has_value()) << key.toStdString();
        EXPECT_EQ(decoded.error().kind, coding::DecodingError::Kind::keyNotFound);
        EXPECT_TRUE(decoded.error().message.contains(key));

        QJsonObject nulled = object;
        nulled.insert(key, QJsonValue::Null);
        EXPECT_EQ(decodeJson<Sample>(nulled).error().kind,
                  coding::DecodingError::Kind::valueNotFound);
    }
}

TEST(Coding, DecodingErrorsCarryTheirPath) {
    QJsonObject inner = encodeJson(Sample{u"x"_s, 1, 1, false, std::nullopt, {1, 2}})->toObject();
    // The text at index 1 is the only bad value. Wrapped in a list, it sits at element 0, field
    // numbers, element 1, and each level adds its own step to the path.
    inner.insert(u"numbers"_s, QJsonArray{1, u"two"_s});
    const QJsonArray list{inner};
    const auto decoded = decodeJson<QList<Sample>>(list);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().codingPath, (QStringList{u"[0]"_s, u"numbers"_s, u"[1]"_s}));
    // The text form puts a dot before a field name but none before an index.
    EXPECT_EQ(decoded.error().pathText(), u"[0].numbers[1]"_s);
    EXPECT_TRUE(decoded.error().description().startsWith(u"[0].numbers[1]: "_s));
}

TEST(Coding, EnumerationsWithPayloadsNeedExactlyOneCaseKey) {
    // Static, so the lambda below can use it without capturing it. The index that selectCase
    // returns is the position in this array, so "second" gives 1.
    static constexpr std::array names{"first"_L1, "second"_L1};
    const auto select = [](const char* text) {
        return coding::selectCase(parsed(text), coding::CodingPath(), names);
    };
    EXPECT_EQ(select(R"({"second":{}})").value().index, 1U);
    // Keys outside names are not counted. That is why "other" does no harm beside a known case,
    // while {"other":{}} has no known case at all and fails like {}.
    EXPECT_EQ(select(R"({"second":{"_0":1},"other":true})").value().index, 1U);
    for (const char* bad : {"{}", R"({"first":{},"second":{}})", R"({"other":{}})"}) {
        const auto selected = select(bad);
        ASSERT_FALSE(selected.has_value()) << bad;
        EXPECT_EQ(selected.error().kind, coding::DecodingError::Kind::typeMismatch);
        EXPECT_EQ(selected.error().message, u"Invalid number of keys found, expected one."_s);
    }
    const auto notObject = select(R"({"first":true})");
    ASSERT_FALSE(notObject.has_value());
    // The key is known, but its payload is no object, so the error points at the payload's place.
    EXPECT_EQ(notObject.error().codingPath, QStringList{u"first"_s});
    EXPECT_FALSE(select("[]").has_value());
}

TEST(Coding, SetsAndMapsHaveTheirDocumentedForms) {
    // A repeated element is merged into the set rather than refused: four numbers in the text give
    // three members.
    const auto numbers = decodeText<std::set<std::int64_t>>("[3, 1, 3, 2]");
    EXPECT_EQ(numbers.value(), (std::set<std::int64_t>{1, 2, 3}));
    // QSet has no fixed iteration order, so the fixed text expected here holds only if the
    // elements are sorted when encoded.
    EXPECT_EQ(written(*encodeJson(QSet<QString>{u"b"_s, u"a"_s, u"c"_s})), R"(["a","b","c"])");

    const QMap<QString, bool> map{{u"notch.agenda"_s, true}, {u"ğ"_s, false}};
    using Flags = QMap<QString, bool>;
    EXPECT_EQ(decodeJson<Flags>(*encodeJson(map)).value(), map);
    // Each map value follows the rules of its own type, so 1 is no boolean here either, and null
    // is refused in maps and lists whose elements are not optional.
    EXPECT_FALSE(decodeText<Flags>(R"({"a":1})").has_value());
    EXPECT_FALSE(decodeText<Flags>(R"({"a":null})").has_value());
    EXPECT_FALSE(decodeText<QList<bool>>("[true, null]").has_value());
}

TEST(Coding, DocumentsRejectWhatIsNotJsonOrTooLarge) {
    struct Case {
        QByteArray text;
        const char* why;
    };
    // The last entry exceeds the limit by just its four bytes of brackets and quotes. The 1 MiB
    // text further down has the same form and must still parse.
    const Case cases[] = {
        {"", "empty"},
        {"{", "truncated"},
        {"[NaN]", "NaN is not JSON"},
        {"[Infinity]", "nor is infinity"},
        {"[1e400]", "overflowing number"},
        {"[1] trailing", "trailing garbage"},
        {"[\"\xff\"]", "invalid UTF-8"},
        {QByteArray(100000, '[') + QByteArray(100000, ']'), "nested too deeply"},
        {"[\"" + QByteArray(coding::maximumDocumentSize, 'a') + "\"]", "larger than the limit"},
    };
    for (const auto& c : cases) {
        const auto parsedDocument = coding::parseDocument(c.text);
        ASSERT_FALSE(parsedDocument.has_value()) << c.why;
        EXPECT_EQ(parsedDocument.error().kind, coding::DecodingError::Kind::dataCorrupted) << c.why;
    }
    EXPECT_TRUE(coding::parseDocument("  {\"a\": [1, 2]}\n").has_value());
    EXPECT_TRUE(coding::parseDocument("[\"" + QByteArray(1 << 20, 'a') + "\"]").has_value());
}

TEST(Coding, PrettyDocumentsSortEveryObjectByKey) {
    // when is set so that all six keys are written. Sample writes name first, so the order checked
    // below cannot come from the order of the put calls.
    const Sample sample{u"x"_s, 1, 0.5, false, Date(3), {}};
    const QByteArray pretty = *encodeJsonDocument(sample, coding::DocumentStyle::pretty);
    const QList<QByteArray> keys{"\"count\"",   "\"flag\"",  "\"name\"",
                                 "\"numbers\"", "\"ratio\"", "\"when\""};
    // indexOf returns -1 for a key that is not found, and -1 is never greater than last, so a
    // missing key fails as well as one out of order.
    qsizetype last = -1;
    for (const auto& key : keys) {
        const qsizetype at = pretty.indexOf(key);
        EXPECT_GT(at, last) << key.constData();
        last = at;
    }
    EXPECT_TRUE(pretty.contains('\n'));
    EXPECT_EQ(decodeJsonDocument<Sample>(pretty).value(), sample);
}
