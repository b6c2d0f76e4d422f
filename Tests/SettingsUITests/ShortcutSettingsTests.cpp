/*
 * Checks shortcut recording in layers: the text of a stored combination, the verdict on one key
 * press, and the settings tab that joins recorders to the store. The first two are plain functions
 * run over tables of cases. The tab tests start a recorder, then send key events to a line edit
 * elsewhere in the view, because a waiting recorder takes keys meant for other widgets too.
 * Results are read from the store, the write count and the texts on show. Presses carry X11 key
 * syms and state while the store holds the settings' own key codes and modifiers, so a recorded
 * case also passes through that translation.
 */
#include "SettingsUITestSupport.h"

#include "Platform/HotKeys/KeyCodes.h"
#include "SettingsUI/ShortcutRecorder.h"
#include "SettingsUI/ShortcutSettingsView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::keycodes;
using Kind = shortcutkeys::KeyOutcome::Kind;

namespace {

// The four modifiers a combination can hold. Other bits, such as Caps Lock, are left out of both
// the text and the recorded binding.
constexpr std::uint32_t all = controlModifier | optionModifier | shiftModifier | commandModifier;

// Each pair is an id and a title. The id is the key in the stored map and in the failures; the
// title is what the user reads, also in the notice about a combination already taken.
const QList<std::pair<QString, QString>> actions{
    {QStringLiteral("toggleNotch"), QStringLiteral("Notch'u aç/kapat")},
    {QStringLiteral("joinNext"), QStringLiteral("Sıradaki toplantıya katıl")},
};

// A key press as the xcb platform delivers it: the key sym and the X11 modifier state.
void press(QWidget* target, std::uint32_t keySym, std::uint16_t state) {
    // Qt's own key is unknown and its modifiers are empty on purpose: the key sym and state travel
    // in the native fields, so the recorder must read those to get any result.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, quint32(0), quint32(keySym),
                    quint32(state));
    QCoreApplication::sendEvent(target, &event);
}

// The store and the write counter come from the base class; the name groups the tests that need
// them.
class ShortcutSettingsTest : public testsupport::SettingsUITest {};

} // namespace

TEST(ShortcutKeys, CombinationTexts) {
    struct Case {
        ShortcutBinding binding;
        const char* text;
    };
    // Modifiers come out in a fixed order, Shift, Ctrl, Alt, Super, whatever order they were
    // combined in: key code 40 with Command and Shift reads "Shift+Super+K". Key code 0 is the A
    // key, so a zero must not be taken for "no key". With no modifier the key stands alone, as in
    // "Left".
    const Case cases[] = {
        {{40, commandModifier | shiftModifier}, "Shift+Super+K"},
        {{49, controlModifier | optionModifier}, "Ctrl+Alt+Space"},
        {{96, all}, "Shift+Ctrl+Alt+Super+F5"},
        {{49, commandModifier}, "Super+Space"},
        {{36, commandModifier}, "Super+Return"},
        {{53, commandModifier}, "Super+Escape"},
        {{0, shiftModifier}, "Shift+A"},
        {{18, controlModifier}, "Ctrl+1"},
        {{41, optionModifier}, "Alt+;"},
        {{123, 0}, "Left"},
        // Bits other than the four, and key codes no key has.
        {{0, capsLockModifier | 0x80000}, "A"},
        {{200, commandModifier}, "Super+?"},
        {{0x10000, commandModifier}, "Super+?"},
        // Keys stored by their key sym: by their character, else by xkbcommon's name.
        {{keySymKeyCodeFlag | 0x1ba, controlModifier}, "Ctrl+Ş"},
        {{keySymKeyCodeFlag | 0x2bb, controlModifier}, "Ctrl+Ğ"},
        {{keySymKeyCodeFlag | 0xfc, controlModifier}, "Ctrl+Ü"},
        {{keySymKeyCodeFlag | 0xf6, controlModifier}, "Ctrl+Ö"},
        {{keySymKeyCodeFlag | 0xe7, controlModifier}, "Ctrl+Ç"},
        {{keySymKeyCodeFlag | 0xff50, commandModifier}, "Super+Home"},
        {{keySymKeyCodeFlag, commandModifier}, "Super+?"},
    };
    for (const Case& item : cases) {
        // The expected texts hold letters outside ASCII, so they are decoded as UTF-8 explicitly.
        EXPECT_EQ(shortcutkeys::displayString(item.binding), QString::fromUtf8(item.text))
            << item.text;
    }
    // The default case mapping, not a language's: i is I, ş is Ş.
    EXPECT_EQ(shortcutkeys::keySymCharacter('i'), QStringLiteral("I"));
    EXPECT_EQ(shortcutkeys::keySymCharacter(0x1ba), QStringLiteral("Ş")); // scedilla
    // Shift types no character of its own, so the answer is an empty optional and not an empty
    // string.
    EXPECT_EQ(shortcutkeys::keySymCharacter(0xffe1), std::nullopt);       // Shift_L
}

TEST(ShortcutKeys, WhatAKeyPressRecords) {
    struct Case {
        const char* name;
        std::uint32_t keySym;
        std::uint16_t state;
        Kind kind;
        ShortcutBinding binding;
    };
    // Escape cancels with Super held as well, so a press cannot record Super+Escape, although the
    // text table above can name it. Upper-case key syms are folded to lower case before the
    // lookup: Ş (0x1aa) with Control and Shift is stored under 0x1ba. Without that folding one key
    // would get two stored numbers, depending on Shift or Caps Lock.
    const Case cases[] = {
        {"Escape cancels", 0xff1b, 0, Kind::cancel, {}},
        {"Command-Escape cancels too", 0xff1b, x11Super, Kind::cancel, {}},
        {"a plain letter is ignored", 'k', 0, Kind::ignore, {}},
        {"Caps Lock alone is no modifier", 'k', x11Lock, Kind::ignore, {}},
        {"NumLock alone is no modifier", 'k', 0x10, Kind::ignore, {}},
        {"a modifier key itself is ignored", 0xffe1, x11Control, Kind::ignore, {}},
        {"a key the table lacks is stored by its key sym (ş)",
         0x1ba,
         x11Control,
         Kind::accept,
         {keySymKeyCodeFlag | 0x1ba, controlModifier}},
        {"its upper-case key sym is the same key (Ş)",
         0x1aa,
         x11Control | x11Shift,
         Kind::accept,
         {keySymKeyCodeFlag | 0x1ba, controlModifier | shiftModifier}},
        {"dotless i", 0x2b9, x11Alt, Kind::accept, {keySymKeyCodeFlag | 0x2b9, optionModifier}},
        {"Home", 0xff50, x11Super, Kind::accept, {keySymKeyCodeFlag | 0xff50, commandModifier}},
        {"AltGr itself is ignored", 0xfe03, x11Control, Kind::ignore, {}},
        {"Shift alone counts", 'a', x11Shift, Kind::accept, {0, shiftModifier}},
        {"Super is Command",
         'k',
         x11Super | x11Shift,
         Kind::accept,
         {40, commandModifier | shiftModifier}},
        {"Caps Lock is dropped", 'k', x11Control | x11Lock, Kind::accept, {40, controlModifier}},
        {"all four with F5",
         0xffc2,
         x11Control | x11Alt | x11Shift | x11Super,
         Kind::accept,
         {96, all}},
        {"an upper-case key sym is the same key", 'K', x11Shift, Kind::accept, {40, shiftModifier}},
    };
    for (const Case& item : cases) {
        const shortcutkeys::KeyOutcome result = shortcutkeys::outcome(item.keySym, item.state);
        EXPECT_EQ(result.kind, item.kind) << item.name;
        // A cancelled or ignored press has no meaningful binding, so the field is compared for
        // accepted ones alone.
        if (item.kind == Kind::accept) {
            EXPECT_EQ(result.binding, item.binding) << item.name;
        }
    }
}

TEST_F(ShortcutSettingsTest, NoActionsShowsOnlyTheNotice) {
    // The arguments after the store are the failures by action id and then the actions; both are
    // empty here.
    ShortcutSettingsView view(store, {}, {});
    EXPECT_TRUE(
        testsupport::labelTexts(&view).contains(QStringLiteral("Kısayol atanabilen eylem yok")));
    EXPECT_TRUE(view.findChildren<ShortcutRecorder*>().isEmpty());
}

TEST_F(ShortcutSettingsTest, RecordingAKeyStoresItAndEscapeOrAPlainKeyDoNot) {
    // The raw numbers pin the stored form: 0x1800 is Control with Option, shown below as
    // "Ctrl+Alt+J", and 0x300 is Command with Shift. A change to the modifier constants would
    // misread settings already saved, and this test would fail.
    store.set(&Settings::shortcuts, {{QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}}});
    ShortcutSettingsView view(store, {}, actions);
    view.show();
    // A bystander in the same view. Keys are sent to it, not to the recorder, to show that a
    // waiting recorder takes them before the focused field would.
    auto* field = new QLineEdit(&view);
    ShortcutRecorder* recorder = view.recorder(QStringLiteral("toggleNotch"));
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("Atanmadı"));
    EXPECT_TRUE(recorder->clearButton()->isHidden());
    EXPECT_EQ(view.recorder(QStringLiteral("joinNext"))->recordButton()->text(),
              QStringLiteral("Ctrl+Alt+J"));
    // Seeding the store counted as a write; clearing makes the counts below start from zero.
    writes.clear();

    recorder->recordButton()->click();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("Tuşa bas…"));
    press(field, 'k', 0);
    // Ignored, and consumed: the field never saw it.
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(field->text().isEmpty());
    // Cancelling ends the wait and leaves the store alone, even with a modifier held.
    press(field, 0xff1b, x11Super);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(writes.count(), 0);

    recorder->recordButton()->click();
    press(field, 'k', x11Super | x11Shift);
    EXPECT_FALSE(recorder->isRecording());
    // The whole map is compared, so the test also fails if storing one action drops or alters
    // another's entry.
    EXPECT_EQ(store.snapshot().shortcuts,
              (QMap<QString, ShortcutBinding>{
                  {QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}},
                  {QStringLiteral("toggleNotch"), ShortcutBinding{40, 0x300}}}));
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("Shift+Super+K"));
    EXPECT_FALSE(recorder->clearButton()->isHidden());

    // The same combination again writes nothing.
    recorder->recordButton()->click();
    press(field, 'k', x11Super | x11Shift);
    // The one write is that of the first recording: a binding equal to the stored one does not
    // reach the counter.
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(ShortcutSettingsTest, ClearingRemovesOnlyThatEntry) {
    store.set(&Settings::shortcuts, {{QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}},
                                     {QStringLiteral("toggleNotch"), ShortcutBinding{45, 0x300}}});
    ShortcutSettingsView view(store, {}, actions);
    view.show();
    view.recorder(QStringLiteral("toggleNotch"))->clearButton()->click();
    // Clearing takes the entry out of the map instead of storing an empty binding, and the
    // neighbour keeps its own.
    EXPECT_EQ(store.snapshot().shortcuts,
              (QMap<QString, ShortcutBinding>{
                  {QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}}}));
    EXPECT_EQ(view.recorder(QStringLiteral("toggleNotch"))->recordButton()->text(),
              QStringLiteral("Atanmadı"));
}

TEST_F(ShortcutSettingsTest, HidingTheRecorderStopsRecordingAndTypingReachesTheWindowAgain) {
    ShortcutSettingsView view(store, {}, actions);
    view.show();
    auto* field = new QLineEdit(&view);
    field->show();
    ShortcutRecorder* recorder = view.recorder(QStringLiteral("toggleNotch"));
    recorder->startRecording();
    // Hiding the view hides the recorder inside it, and that must end the wait. A recorder left
    // waiting would go on swallowing keys with nothing on screen to explain it.
    view.hide();
    EXPECT_FALSE(recorder->isRecording());
    // Built by hand because a line edit inserts the event's text, which the press helper leaves
    // empty.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Sent straight to the field, so it arrives although the view is hidden; an "a" in the field
    // shows that nothing takes the key on the way any more.
    QCoreApplication::sendEvent(field, &typed);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
}

TEST_F(ShortcutSettingsTest, AFailureIsShownOnlyUnderItsAction) {
    // The second failure belongs to an id that is not among the actions. It has no row to stand
    // under, so it is dropped and not shown elsewhere.
    ShortcutSettingsView view(
        store,
        {{QStringLiteral("joinNext"), QStringLiteral("Bu kısayol başka bir uygulamada.")},
         {QStringLiteral("retired"), QStringLiteral("Görünmemeli")}},
        actions);
    ASSERT_NE(view.failureLabel(QStringLiteral("joinNext")), nullptr);
    EXPECT_EQ(view.failureLabel(QStringLiteral("joinNext"))->text(),
              QStringLiteral("Bu kısayol başka bir uygulamada."));
    EXPECT_EQ(view.failureLabel(QStringLiteral("toggleNotch")), nullptr);
    EXPECT_FALSE(testsupport::labelTexts(&view).contains(QStringLiteral("Görünmemeli")));
}

TEST_F(ShortcutSettingsTest, NewFailuresReplaceTheShownOnes) {
    ShortcutSettingsView view(
        store, {{QStringLiteral("joinNext"), QStringLiteral("Bu kısayol başka bir uygulamada.")}},
        actions);
    view.show();
    // The new map replaces the old one and is not merged into it: an action missing from it loses
    // its line, and an empty map clears them all.
    view.setFailures({{QStringLiteral("toggleNotch"), QStringLiteral("Kaydedilemedi.")}});
    EXPECT_EQ(view.failureLabel(QStringLiteral("joinNext")), nullptr);
    ASSERT_NE(view.failureLabel(QStringLiteral("toggleNotch")), nullptr);
    // Existing is not enough here: Qt leaves a child added to an already visible widget hidden
    // until it is shown, and this label is made while the view is open.
    EXPECT_TRUE(view.failureLabel(QStringLiteral("toggleNotch"))->isVisible());
    // Searches the label texts and not the ids, so an old label left behind in the view would be
    // found as well.
    EXPECT_EQ(testsupport::labelTexts(&view).filter(QStringLiteral("uygulamada")), QStringList{});
    view.setFailures({});
    EXPECT_EQ(view.failureLabel(QStringLiteral("toggleNotch")), nullptr);
}

TEST_F(ShortcutSettingsTest, OnlyOneRecorderWaitsAndTheGlobalShortcutsRestMeanwhile) {
    ShortcutSettingsView view(store, {}, actions);
    QList<bool> suspensions;
    // Records each request in order: true to put the global shortcuts to rest, false to wake them.
    view.setSuspendShortcuts([&](bool suspended) { suspensions.append(suspended); });
    view.show();
    auto* field = new QLineEdit(&view);
    ShortcutRecorder* notch = view.recorder(QStringLiteral("toggleNotch"));
    ShortcutRecorder* join = view.recorder(QStringLiteral("joinNext"));

    notch->recordButton()->click();
    join->recordButton()->click();
    EXPECT_FALSE(notch->isRecording());
    EXPECT_TRUE(join->isRecording());
    EXPECT_EQ(notch->recordButton()->text(), QStringLiteral("Atanmadı"));
    // The first click gives true; the second ends the first wait (false) and then starts its own
    // (true). The order matters: were the false to come last, the global shortcuts would be live
    // while a recorder waits and could act on the key being recorded.
    EXPECT_EQ(suspensions, (QList<bool>{true, false, true}));

    // One key press records for one action only.
    press(field, 'k', x11Super | x11Shift);
    EXPECT_FALSE(join->isRecording());
    EXPECT_EQ(
        store.snapshot().shortcuts,
        (QMap<QString, ShortcutBinding>{{QStringLiteral("joinNext"), ShortcutBinding{40, 0x300}}}));
    // The accepted key ends the wait, so each true has its matching false and the shortcuts work
    // again.
    EXPECT_EQ(suspensions, (QList<bool>{true, false, true, false}));
}

TEST_F(ShortcutSettingsTest, ACombinationAnotherActionHasIsRefusedWithItsName) {
    // Gives the other action the very combination that is pressed below: key code 40 with Command
    // and Shift.
    store.set(&Settings::shortcuts, {{QStringLiteral("joinNext"), ShortcutBinding{40, 0x300}}});
    ShortcutSettingsView view(store, {}, actions);
    view.show();
    auto* field = new QLineEdit(&view);
    ShortcutRecorder* notch = view.recorder(QStringLiteral("toggleNotch"));
    notch->recordButton()->click();
    press(field, 'k', x11Super | x11Shift);
    EXPECT_TRUE(notch->isRecording()) << "kept waiting for another combination";
    // The notice quotes the action's title, not its id.
    EXPECT_EQ(notch->notice(),
              QStringLiteral("Bu kısayol zaten “Sıradaki toplantıya katıl” için kullanılıyor."));
    // The refused combination was not stored, and the action that holds it keeps it.
    EXPECT_EQ(store.snapshot().shortcuts.size(), 1);

    // Another combination is taken, and the notice goes with it: it no longer says anything
    // true beside the new combination.
    press(field, 'l', x11Super | x11Shift);
    EXPECT_FALSE(notch->isRecording());
    EXPECT_EQ(store.snapshot().shortcuts.value(QStringLiteral("toggleNotch")),
              (ShortcutBinding{37, 0x300}));
    // The notice goes as soon as the new key is accepted, not when the next recording starts.
    EXPECT_EQ(notch->notice(), QString()) << "right after the new binding";
    EXPECT_EQ(testsupport::labelTexts(&view).filter(QStringLiteral("zaten")), QStringList{});
    notch->recordButton()->click();
    EXPECT_TRUE(notch->notice().isEmpty());
    // Recording an action's own combination again is no conflict.
    press(field, 'l', x11Super | x11Shift);
    // The check for a taken combination must leave out the action being recorded; otherwise
    // pressing its present combination would be refused in its own name.
    EXPECT_FALSE(notch->isRecording());
    EXPECT_TRUE(notch->notice().isEmpty());
}

// Modifiers held and let go with no key between: the key went elsewhere, and the user is told.
TEST_F(ShortcutSettingsTest, ModifiersWithoutAKeySayTheDesktopMayHoldIt) {
    ShortcutSettingsView view(store, {}, actions);
    view.show();
    auto* field = new QLineEdit(&view);
    ShortcutRecorder* notch = view.recorder(QStringLiteral("toggleNotch"));
    notch->recordButton()->click();
    // Sends releases as well as presses, which the press helper cannot, and names the modifier by
    // its Qt key.
    const auto modifier = [&](QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &event);
    };
    // Held keys go from none to Control, to Control and Alt, back to Control, then to none. The
    // notice is due at that last step alone, when nothing is held and no other key came in
    // between.
    modifier(QEvent::KeyPress, Qt::Key_Control);
    modifier(QEvent::KeyPress, Qt::Key_Alt);
    modifier(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_TRUE(notch->notice().isEmpty()) << "Control is still down";
    modifier(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(notch->notice(),
              QStringLiteral("Tuş buraya ulaşmadı: bu bileşimi masaüstü kullanıyor olabilir."));
    // The notice does not end the wait, so the user can try another combination without clicking
    // again.
    EXPECT_TRUE(notch->isRecording());
    // The combination that did arrive is recorded, and the notice is no longer true.
    press(field, 'm', x11Control | x11Alt);
    EXPECT_FALSE(notch->isRecording());
    EXPECT_EQ(notch->notice(), QString());
}

// Where the session limits the shortcuts, the tab says so; where GNOME can hold them, each bound
// row offers to add its combination there, writes nothing until asked, and says what it did.
TEST_F(ShortcutSettingsTest, TheSessionsReachIsSaidAndGnomesShortcutsAreOfferedOnlyForBoundRows) {
    ShortcutSettingsView view(store, {}, actions);
    // The view itself is not shown in this test, so isVisible() would be false for every child;
    // isVisibleTo() asks whether the label would appear along with the view.
    EXPECT_FALSE(view.reachNoteLabel()->isVisibleTo(&view));
    EXPECT_EQ(view.desktopShortcutButton(QStringLiteral("toggleNotch")), nullptr);

    // One action bound and one unbound, so that the offer can be checked on both kinds of row.
    store.set(&Settings::shortcuts, {{QStringLiteral("toggleNotch"), {40, commandModifier}}});
    view.setReachNote(QStringLiteral("Yalnızca bir X11 penceresi öndeyken."));
    EXPECT_TRUE(view.reachNoteLabel()->isVisibleTo(&view));
    EXPECT_EQ(view.reachNoteLabel()->text(),
              QStringLiteral("Yalnızca bir X11 penceresi öndeyken."));
    // Not offered until the desktop has shortcuts of its own.
    EXPECT_EQ(view.desktopShortcutButton(QStringLiteral("toggleNotch")), nullptr);

    QStringList asked;
    // Keeps the completion instead of calling it at once, so the test can look at the row between
    // the click and the answer.
    std::function<void(bool, const QString&)> answer;
    view.setDesktopShortcutAdder(
        [&](const QString& id, std::function<void(bool, const QString&)> done) {
            asked.append(id);
            answer = std::move(done);
        });
    // Setting the adder updates rows that already exist; the view does not have to be built again.
    QPushButton* add = view.desktopShortcutButton(QStringLiteral("toggleNotch"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(view.desktopShortcutButton(QStringLiteral("joinNext")), nullptr); // no combination
    EXPECT_TRUE(asked.isEmpty());
    render(&view, QStringLiteral("shortcuts-gnome-offer"));

    add->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("toggleNotch")});
    EXPECT_FALSE(add->isEnabled()); // one write at a time
    // No result line appears until the answer comes, so nothing claims success or failure early.
    EXPECT_EQ(view.desktopShortcutResult(QStringLiteral("toggleNotch")), nullptr);
    // A failure enables the button again, so the user can retry, and its message is shown word for
    // word.
    answer(false, QStringLiteral("GNOME kısayolu eklenemedi: No schemas installed"));
    EXPECT_TRUE(add->isEnabled());
    ASSERT_NE(view.desktopShortcutResult(QStringLiteral("toggleNotch")), nullptr);
    EXPECT_EQ(view.desktopShortcutResult(QStringLiteral("toggleNotch"))->text(),
              QStringLiteral("GNOME kısayolu eklenemedi: No schemas installed"));

    // Another action's change leaves the line; a new combination of this one takes it away,
    // and clearing it takes the offer away too.
    store.set(&Settings::shortcuts, {{QStringLiteral("toggleNotch"), {40, commandModifier}},
                                     {QStringLiteral("joinNext"), {38, commandModifier}}});
    // The result line belongs to the combination it was about. Here that is still key code 40 with
    // Command, although the whole map was written again.
    EXPECT_NE(view.desktopShortcutResult(QStringLiteral("toggleNotch")), nullptr);
    EXPECT_NE(view.desktopShortcutButton(QStringLiteral("joinNext")), nullptr);
    // Key code 40 becomes 11, so the old result no longer describes this row.
    store.set(&Settings::shortcuts, {{QStringLiteral("toggleNotch"), {11, commandModifier}}});
    EXPECT_EQ(view.desktopShortcutResult(QStringLiteral("toggleNotch")), nullptr);
    store.set(&Settings::shortcuts, {});
    // The view follows the store in both directions: the button appeared when a combination was
    // set and goes when there is none left to add.
    EXPECT_EQ(view.desktopShortcutButton(QStringLiteral("toggleNotch")), nullptr);
}
