// The settings window as a user meets it: the built application on an X server of its own with
// openbox and no compositing manager, its calendars folder holding calendar files, driven with
// xdotool and read through the texts it draws (its "visibleTexts" action) and a screenshot.

#include "EndToEndDesktop.h"

#include "TestSupport/TestSupport.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

constexpr int settingsBoundMilliseconds = 20'000;

// Runs xdotool on the run's display; its standard output, trimmed, or nothing when it failed.
std::optional<QString> runXdotool(const ApplicationRun& run, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run.displayName()));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(settingsBoundMilliseconds) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool showsText(const QList<ShownText>& texts, const QString& text) {
    return shownText(texts, text).has_value();
}

} // namespace

// Files of the calendars folder that are not calendars, or are damaged, are listed on the
// calendars tab saying why; the calendar that reads says nothing more. (A file without read
// permission is left out: the suite may run as root, who reads it all the same.)
TEST(SettingsDesktopTest, TheCalendarsTabSaysWhichCalendarFilesCannotBeReadAndWhy) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    ApplicationRun::Options options = endToEndOptions();
    options.environment.clear(); // the calendars folder, not the demo day
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
    EndToEndDesktop desktop(run.displayName());
    ASSERT_TRUE(desktop.isConnected());
    desktop.lightBackground();

    const QDir folder(run.home().dataHome() + QStringLiteral("/Orvel/Calendars"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const std::pair<const char*, QByteArray> files[] = {
        {"work.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:İş\r\nEND:VCALENDAR\r\n"},
        {"notes.ics", "Toplantı notları\r\n"},
        {"broken.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:b@test\r\n"
                       "DTSTART:dün\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
    };
    for (const auto& [name, content] : files) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_TRUE(run.start()) << run.failure().toStdString();

    EXPECT_EQ(run.activate(QStringLiteral("openSettings")).type(), QDBusMessage::ReplyMessage);
    std::optional<QString> window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = runXdotool(run, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("^Ayarlar$")});
            return window && !window->isEmpty();
        },
        settingsBoundMilliseconds))
        << "the settings window did not open";
    window = window->section(QLatin1Char('\n'), 0, 0);
    // To the second tab, as the keyboard goes from tab to tab.
    ASSERT_TRUE(
        runXdotool(run, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *window}));
    ASSERT_TRUE(runXdotool(run, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                 QStringLiteral("ctrl+Tab")}));

    const QString notCalendar = QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok");
    const QString damaged = QStringLiteral("Hasarlı: 5. satır okunamadı");
    QList<ShownText> texts;
    EXPECT_TRUE(waitUntil(
        [&] {
            texts = shownTexts(run);
            return showsText(texts, notCalendar) && showsText(texts, damaged) &&
                   showsText(texts, QStringLiteral("İş"));
        },
        settingsBoundMilliseconds));
    // Each reason stands under its own calendar's title.
    for (const auto& [title, reason] : {std::pair{QStringLiteral("notes"), notCalendar},
                                        std::pair{QStringLiteral("broken"), damaged}}) {
        const auto titleText = shownText(texts, title);
        const auto reasonText = shownText(texts, reason);
        ASSERT_TRUE(titleText && reasonText) << title.toStdString();
        EXPECT_GT(reasonText->frame.top(), titleText->frame.top()) << title.toStdString();
        EXPECT_LT(reasonText->frame.top() - titleText->frame.bottom(), 20) << title.toStdString();
    }
    EXPECT_FALSE(showsText(texts, QStringLiteral("Takvim bulunamadı")));
    const QString picture =
        savePicture(desktop.screenshot(), QStringLiteral("settings-calendars-failing"));
    EXPECT_FALSE(picture.isEmpty());
    EXPECT_EQ(run.stop(), 0);
}
