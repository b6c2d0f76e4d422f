/*
 * Pins the parts of a shortcut that outlive a run: the order and raw names of the actions, the
 * numbers for key and modifiers, and their JSON form. A key event's modifiers become a mask
 * through carbonModifiers(), and key code plus mask make a GlobalShortcut that can be displayed,
 * validated and coded. In the mask 0x100 is Super, 0x200 Shift, 0x800 Alt and 0x1000 Ctrl.
 */
#include "Shortcuts/GlobalShortcut.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(ShortcutAction, OrderRawValuesAndNames) {
    const auto& cases = allCases<ShortcutAction>();
    ASSERT_EQ(cases.size(), 12U);
    // Positions count: ShortcutRegistry numbers its hot keys by them, so windowCenter, the twelfth
    // action, registers as 11.
    EXPECT_EQ(cases.front(), ShortcutAction::joinNextMeeting);
    EXPECT_EQ(cases[5], ShortcutAction::toggleAwake);
    EXPECT_EQ(cases.back(), ShortcutAction::windowCenter);
    for (const ShortcutAction action : cases) {
        EXPECT_EQ(fromRaw<ShortcutAction>(rawText(action)), action);
        EXPECT_FALSE(displayName(action).isEmpty());
    }
    EXPECT_FALSE(fromRaw<ShortcutAction>(u"JoinNextMeeting"));
    EXPECT_EQ(displayName(ShortcutAction::togglePanel), u"Paneli aç/kapat"_s);
    EXPECT_EQ(suggestedShortcut(ShortcutAction::joinNextMeeting), GlobalShortcut(38, 0x300));
    EXPECT_EQ(suggestedShortcut(ShortcutAction::togglePanel), GlobalShortcut(9, 0x300));
    EXPECT_FALSE(suggestedShortcut(ShortcutAction::toggleNotch));
}

TEST(GlobalShortcut, DisplayStringAndValidity) {
    // Names follow a fixed order: 0x1B00 is 0x1000 + 0x800 + 0x200 + 0x100 and reads Shift, Ctrl,
    // Alt, Super. The bit 0x400 has no name and does not make a shortcut valid by itself. A key
    // without a name shows "?" but stays valid.
    const struct {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        QString text;
        bool valid;
    } cases[] = {
        {38, 0x300, u"Shift+Super+J"_s, true}, {38, 0x1B00, u"Shift+Ctrl+Alt+Super+J"_s, true},
        {122, 0x100, u"Super+?"_s, true},      {0, 0x200, u"Shift+A"_s, true},
        {49, 0x1000, u"Ctrl+Space"_s, true},   {36, 0x800, u"Alt+Return"_s, true},
        {53, 0, u"Escape"_s, false},           {48, 0x400, u"Tab"_s, false},
        {29, 0x500, u"Super+0"_s, true},
    };
    for (const auto& testCase : cases) {
        const GlobalShortcut shortcut(testCase.keyCode, testCase.modifiers);
        EXPECT_EQ(shortcut.displayString(), testCase.text);
        EXPECT_EQ(shortcut.isValid(), testCase.valid) << testCase.text.toStdString();
    }
}

TEST(GlobalShortcut, KeyEventModifiersBecomeTheStoredMask) {
    EXPECT_EQ(GlobalShortcut::carbonModifiers(Qt::MetaModifier), 0x100U);
    EXPECT_EQ(GlobalShortcut::carbonModifiers(Qt::MetaModifier | Qt::KeypadModifier), 0x100U);
    // 0x200 + 0x800 + 0x1000 gives 0x1A00; the group switch adds no bit, just like the keypad
    // above.
    EXPECT_EQ(GlobalShortcut::carbonModifiers(Qt::ShiftModifier | Qt::AltModifier |
                                              Qt::ControlModifier | Qt::GroupSwitchModifier),
              0x1A00U);
    EXPECT_EQ(GlobalShortcut::carbonModifiers(Qt::NoModifier), 0U);
}

TEST(GlobalShortcut, BindingsAndItsCodedForm) {
    const GlobalShortcut shortcut(ShortcutBinding{38, 0x300});
    EXPECT_EQ(shortcut.binding(), (ShortcutBinding{38, 0x300}));
    const auto json = encodeJson(shortcut);
    ASSERT_TRUE(json);
    // The mask is written as a plain decimal number, 0x300 being 768. Decoding needs both fields
    // and fills in neither.
    EXPECT_EQ(json->toObject(), (QJsonObject{{u"keyCode"_s, 38}, {u"modifiers"_s, 768}}));
    EXPECT_EQ(decodeJson<GlobalShortcut>(*json), shortcut);
    EXPECT_FALSE(decodeJson<GlobalShortcut>(QJsonObject{{u"keyCode"_s, 38}}));
    EXPECT_FALSE(decodeJson<GlobalShortcut>(QJsonObject{{u"modifiers"_s, 256}}));
}
