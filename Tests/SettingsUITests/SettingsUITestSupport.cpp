/*
 * Implements the scripted calendar source, the usage recorder, the shared fixture and the helpers
 * that find rows and labels. The source posts its answers to the manual scheduler, so none arrives
 * until settle() runs it; loadCalendars() therefore sets the list, refreshes the store and
 * settles, in that order. The fixture replaces the process-wide usage reporter for its lifetime
 * and puts the former one back at the end.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/SettingsComponents.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStyle>

namespace orvel::testsupport {

void ScriptedCalendarProvider::authorizationStatus(AuthorizationCompletion completion) {
    // The value is captured now, so changing `authorization` later does not alter an answer
    // already on its way.
    m_scheduler.post([completion, value = authorization] { completion(value); });
}

void ScriptedCalendarProvider::requestAccess(AccessCompletion completion) {
    ++accessRequests;
    // Takes effect at once, before the posted answer runs.
    authorization = afterRequest;
    m_scheduler.post([completion, granted = canReadEvents(afterRequest)] {
        completion(std::expected<bool, QString>(granted));
    });
}

void ScriptedCalendarProvider::calendars(CalendarsCompletion completion) {
    m_scheduler.post([completion, value = calendarList] { completion(value); });
}

void ScriptedCalendarProvider::events(Date from, Date to, QSet<QString>,
                                      EventsCompletion completion) {
    queries.append({from, to});
    m_scheduler.post([completion] {
        completion(CalendarEvents{QList<MeetingEvent>{}, std::nullopt});
    });
}

// Hands back an empty stream and drops the callback, so the source never announces a change and a
// test has to refresh by itself.
ChangeStream ScriptedCalendarProvider::changes(std::function<void()>) {
    return ChangeStream();
}

void UsageRecorder::send(UsageEvent event) {
    const std::lock_guard lock(m_mutex);
    m_events.append(rawText(event));
}

QStringList UsageRecorder::events() const {
    const std::lock_guard lock(m_mutex);
    return m_events;
}

void UsageRecorder::clear() {
    const std::lock_guard lock(m_mutex);
    m_events.clear();
}

SettingsUITest::SettingsUITest()
    : m_previousReporter(Usage::reporter()) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Comes after setStyle, because the palette is taken from the style just set.
    QApplication::setPalette(QApplication::style()->standardPalette());
    Usage::setReporter(usage);
}

SettingsUITest::~SettingsUITest() {
    Usage::setReporter(m_previousReporter);
}

void SettingsUITest::loadCalendars(QList<CalendarInfo> calendars) {
    provider->calendarList = std::move(calendars);
    calendarStore.refresh();
    settle();
}

void SettingsUITest::settle() {
    // Repeated because an answer can post further work or queue events; ten rounds let such chains
    // run out without looping forever.
    for (int round = 0; round < 10; ++round) {
        scheduler.runPosted();
        QCoreApplication::processEvents();
    }
}

void SettingsUITest::render(QWidget* widget, const QString& name) {
    widget->show();
    QCoreApplication::processEvents();
    const QString path = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/settings-%1.png").arg(name);
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

SettingRow* rowTitled(QWidget* page, const QString& title) {
    // The first exact match wins, so titles have to be unique within a page.
    for (SettingRow* row : page->findChildren<SettingRow*>()) {
        if (row->titleLabel()->text() == title) {
            return row;
        }
    }
    ADD_FAILURE() << "no row titled " << title.toStdString();
    return nullptr;
}

QWidget* rowControl(SettingRow* row) {
    return row->control();
}

QStringList labelTexts(QWidget* widget) {
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

CalendarInfo calendarInfo(const QString& id, const QString& title, const QString& source,
                          std::optional<QList<double>> color) {
    return CalendarInfo{id, title, source, std::move(color), true};
}

} // namespace orvel::testsupport
