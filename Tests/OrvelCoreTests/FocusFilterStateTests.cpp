/*
 * Checks a small set of permissions kept as JSON bytes in the user defaults and laid over the
 * settings. read gives back either a complete, well-typed record or the unrestricted state; write
 * and clear change the same key. applied returns settings with the forbidden parts switched off
 * and leaves its input as it was.
 */
#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/Settings.h"

#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/UserDefaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(FocusFilterState, ReadsUnrestrictedUnlessASoundStateIsStored) {
    InProcessUserDefaults defaults;
    EXPECT_EQ(FocusFilterState::read(defaults), FocusFilterState::unrestricted());
    EXPECT_FALSE(FocusFilterState::read(defaults).restrictsAnything());

    const QString key = u"orvel.focusFilter"_s;
    // In order: a missing field, a number where a boolean belongs, bytes that are not JSON, valid
    // JSON stored as text instead of bytes, and a map instead of bytes. One bad field discards the
    // whole record, so the false values beside it have no effect.
    for (const QVariant& unusable :
         {QVariant(QByteArray(R"({"allowsTakeover":false,"allowsNotifications":false})")),
          QVariant(
              QByteArray(R"({"allowsTakeover":0,"allowsNotifications":true,"allowsNotch":true})")),
          QVariant(QByteArray("not json")),
          QVariant(
              u"{\"allowsTakeover\":false,\"allowsNotifications\":true,\"allowsNotch\":true}"_s),
          QVariant(QVariantMap{{u"allowsTakeover"_s, false}})}) {
        defaults.set(key, unusable);
        EXPECT_EQ(FocusFilterState::read(defaults), FocusFilterState::unrestricted());
    }
    defaults.set(
        key,
        QByteArray(
            R"({"allowsNotch":false,"extra":1,"allowsTakeover":true,"allowsNotifications":true})"));
    // Key order and the unknown "extra" do not matter. The initializer order is takeover,
    // notifications, notch.
    EXPECT_EQ(FocusFilterState::read(defaults), (FocusFilterState{true, true, false}));
}

TEST(FocusFilterState, WritesCompactJsonDataAndReadsItBack) {
    InProcessUserDefaults defaults;
    const FocusFilterState state{false, true, false};
    FocusFilterState::write(state, defaults);
    const auto stored = defaults.object(u"orvel.focusFilter"_s);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->typeId(), int(QMetaType::QByteArray));
    EXPECT_FALSE(stored->toByteArray().contains('\n'));
    // All three fields are written, even those that are true, because read rejects a record with
    // one missing.
    EXPECT_EQ(QJsonDocument::fromJson(stored->toByteArray()).object().size(), 3);
    EXPECT_EQ(FocusFilterState::read(defaults), state);
    EXPECT_TRUE(state.restrictsAnything());

    FocusFilterState::clear(defaults);
    EXPECT_EQ(FocusFilterState::read(defaults), FocusFilterState::unrestricted());
}

TEST(FocusFilterState, OnlySwitchesThingsOff) {
    Settings settings;
    settings.noticeLeadTime = 300;
    settings.takeoverEnabled = true;
    settings.notchEnabled = true;
    EXPECT_EQ(FocusFilterState::unrestricted().applied(settings), settings);

    const Settings quiet = FocusFilterState{true, false, true}.applied(settings);
    // Notifications have no switch of their own here; a lead time of 0 turns them off.
    EXPECT_EQ(quiet.noticeLeadTime, 0);
    EXPECT_TRUE(quiet.takeoverEnabled);
    EXPECT_EQ(settings.noticeLeadTime, 300);

    const Settings none = FocusFilterState{false, false, false}.applied(settings);
    EXPECT_FALSE(none.takeoverEnabled);
    EXPECT_FALSE(none.notchEnabled);
    Settings expected = settings;
    expected.takeoverEnabled = false;
    expected.notchEnabled = false;
    expected.noticeLeadTime = 0;
    // Comparing whole objects also catches a change to a setting that the filter has no business
    // with.
    EXPECT_EQ(none, expected);

    // Permission does not switch a feature on: what the settings have off stays off.
    Settings off = settings;
    off.takeoverEnabled = false;
    EXPECT_FALSE(FocusFilterState::unrestricted().applied(off).takeoverEnabled);
}
