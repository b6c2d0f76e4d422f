// The keep-awake trigger editor as a user meets it: the built application on an X server of its
// own with openbox, its settings window driven with xdotool's real key presses (under the
// keyboard layouts a user has, set with setxkbmap) and read through the texts it draws.

#include "EndToEndDesktop.h"

#include "OrvelCore/AwakeTrigger.h"
#include "OrvelCore/Settings.h"
#include "TestSupport/TestSupport.h"

#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

constexpr int editorBoundMilliseconds = 20'000;

// Runs `program` on the run's display; its standard output, trimmed, or nothing when it failed.
std::optional<QString> runOnEditorDisplay(const ApplicationRun& run, const QString& program,
                                          const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run.displayName()));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(editorBoundMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> editorXdotool(const ApplicationRun& run, const QStringList& arguments) {
    return runOnEditorDisplay(run, QStringLiteral("xdotool"), arguments);
}

std::string describeEditorTexts(const QList<ShownText>& texts) {
    QStringList lines;
    for (const ShownText& each : texts) {
        lines.append(QStringLiteral("%1: %2").arg(each.name, each.text));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The first shown text of a widget named `name` that satisfies `predicate`, waited for.
std::optional<ShownText> waitForEditorNamed(const ApplicationRun& run, const QString& name,
                                            const std::function<bool(const ShownText&)>& predicate,
                                            QList<ShownText>* last = nullptr) {
    std::optional<ShownText> found;
    waitUntil(
        [&] {
            const QList<ShownText> texts = shownTexts(run);
            if (last != nullptr) {
                *last = texts;
            }
            for (const ShownText& each : texts) {
                if (each.name == name && predicate(each)) {
                    found = each;
                    return true;
                }
            }
            return false;
        },
        editorBoundMilliseconds);
    return found;
}

// The tab or button drawn with exactly `text`.
std::optional<ShownText> waitForEditorText(const ApplicationRun& run, const QString& text) {
    std::optional<ShownText> found;
    waitUntil(
        [&] {
            found = shownText(shownTexts(run), text);
            return found.has_value();
        },
        editorBoundMilliseconds);
    return found;
}

} // namespace

// A time typed over the whole field, as it is shown, replaces the time: "08:30" with its colon in
// the 24-hour interface, "7:06 AM" with its capitals in the 12-hour one, whichever layout types
// them (a colon and capitals take Shift, on a US keyboard and on a Turkish one).
TEST(TriggerEditorDesktopTest, ATimeTypedAsItIsShownReplacesTheScheduleTimeInEveryLayout) {
    for (const char* tool : {"xdotool", "setxkbmap"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    struct Typing {
        const char* layout;
        QString typed;
    };
    const struct {
        const char* name;
        InterfaceLanguage language;
        QString windowTitle;
        QString tab;
        QString edit;
        QList<Typing> typings;
    } cases[] = {
        {"Turkish, 24-hour",
         InterfaceLanguage::turkish,
         QStringLiteral("Ayarlar"),
         QStringLiteral("Uyanık tut"),
         QStringLiteral("Düzenle"),
         {{"tr", QStringLiteral("08:30")}, {"us", QStringLiteral("21:45")}}},
        {"English, 12-hour",
         InterfaceLanguage::english,
         QStringLiteral("Settings"),
         QStringLiteral("Keep Awake"),
         QStringLiteral("Edit"),
         {{"us", QStringLiteral("7:06 AM")}, {"tr", QStringLiteral("9:15 PM")}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ApplicationRun::Options options = endToEndOptions();
        options.settings = [language = each.language](Settings& settings) {
            settings.interfaceLanguage = language;
            AwakeTrigger trigger;
            trigger.id = QStringLiteral("mesai");
            trigger.name = QStringLiteral("Mesai");
            trigger.conditions = {AwakeCondition{AwakeCondition::Schedule{
                {2, 3, 4, 5, 6}, 9 * 60, 18 * 60, QStringLiteral("Europe/Istanbul")}}};
            settings.awakeTriggers = {trigger};
        };
        ApplicationRun run(options);
        ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
        EndToEndDesktop desktop(run.displayName());
        ASSERT_TRUE(desktop.isConnected());
        desktop.lightBackground();
        ASSERT_TRUE(run.start()) << run.failure().toStdString();

        EXPECT_EQ(run.activate(QStringLiteral("openSettings")).type(), QDBusMessage::ReplyMessage);
        std::optional<QString> window;
        ASSERT_TRUE(waitUntil(
            [&] {
                window = editorXdotool(
                    run, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("^%1$").arg(each.windowTitle)});
                return window && !window->isEmpty();
            },
            editorBoundMilliseconds))
            << "the settings window did not open";
        window = window->section(QLatin1Char('\n'), 0, 0);
        ASSERT_TRUE(editorXdotool(
            run, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *window}));
        const std::optional<ShownText> tab = waitForEditorText(run, each.tab);
        ASSERT_TRUE(tab) << "no keep-awake tab";
        desktop.click(tab->frame.center());
        const std::optional<ShownText> edit = waitForEditorText(run, each.edit);
        ASSERT_TRUE(edit) << "the trigger has no edit button";
        desktop.click(edit->frame.center());
        // The editor opens as a window of its own, titled with the trigger's name; it takes the
        // keyboard once the window manager has placed it.
        std::optional<QString> editor;
        ASSERT_TRUE(waitUntil(
            [&] {
                editor =
                    editorXdotool(run, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Mesai$")});
                return editor && !editor->isEmpty();
            },
            editorBoundMilliseconds))
            << "the trigger editor did not open";
        ASSERT_TRUE(editorXdotool(run, {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                        editor->section(QLatin1Char('\n'), 0, 0)}));

        QList<ShownText> texts;
        for (const Typing& typing : each.typings) {
            SCOPED_TRACE(typing.layout);
            ASSERT_TRUE(runOnEditorDisplay(run, QStringLiteral("setxkbmap"),
                                           {QString::fromLatin1(typing.layout)}))
                << "setxkbmap " << typing.layout;
            // Where the field stays: a window just placed reports where it was put first.
            std::optional<ShownText> field;
            std::optional<QRect> before;
            for (int look = 0; look < 40; ++look) {
                field = waitForEditorNamed(
                    run, QStringLiteral("schedule.end"),
                    [](const ShownText& text) { return !text.text.isEmpty(); }, &texts);
                if (!field || before == field->frame) {
                    break;
                }
                before = field->frame;
                QThread::msleep(250);
            }
            ASSERT_TRUE(field) << "no schedule end time shown:\n" << describeEditorTexts(texts);
            // Into the field, everything in it selected, the time typed as it is shown.
            desktop.click(field->frame.center());
            ASSERT_TRUE(
                editorXdotool(run, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                    QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(editorXdotool(run, {QStringLiteral("type"), QStringLiteral("--delay"),
                                            QStringLiteral("40"), typing.typed}));
            ASSERT_TRUE(editorXdotool(run, {QStringLiteral("key"), QStringLiteral("Return")}));
            const std::optional<ShownText> after = waitForEditorNamed(
                run, QStringLiteral("schedule.end"),
                [&](const ShownText& text) { return text.text == typing.typed; }, &texts);
            if (!after) {
                const std::optional<ShownText> shown =
                    shownNamed(texts, QStringLiteral("schedule.end"));
                ADD_FAILURE() << "typed " << typing.typed.toStdString() << ", the field shows "
                              << (shown ? shown->text.toStdString() : std::string("nothing"));
            }
        }
        const QString picture = savePicture(
            desktop.screenshot(),
            QStringLiteral("settings-schedule-typed-%1")
                .arg(QLatin1String(each.language == InterfaceLanguage::turkish ? "turkish"
                                                                               : "english")));
        EXPECT_FALSE(picture.isEmpty());
        EXPECT_EQ(run.stop(), 0);
    }
}
