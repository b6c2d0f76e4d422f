#include "SettingsUI/ScheduleEditor.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "SettingsUI/AwakeEditorRules.h"
#include "SettingsUI/SettingsComponents.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

// A time field that takes typing the way people type a time: a click puts the cursor in a part
// and selects it, so the digits typed replace that part instead of being refused as a longer
// number; and the first letter of either half of the day ("a", "p" in English) switches to it
// wherever the cursor is.
class TypedTimeEdit final : public QTimeEdit {
public:
    TypedTimeEdit() { lineEdit()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
            // After the field has placed its cursor for the click.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!lineEdit()->hasSelectedText() && currentSection() != NoSection) {
                        setSelectedSection(currentSection());
                    }
                },
                Qt::QueuedConnection);
        }
        return QTimeEdit::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if ((displayedSections() & AmPmSection) != 0 && currentSection() != AmPmSection &&
            !event->text().isEmpty()) {
            const QString typed = event->text().toLower();
            const bool am = locale().amText().toLower().startsWith(typed);
            const bool pm = locale().pmText().toLower().startsWith(typed);
            if (am != pm) {
                const QTime shown = time();
                int hour = shown.hour();
                if (pm && hour < 12) {
                    hour += 12;
                } else if (am && hour >= 12) {
                    hour -= 12;
                }
                setTime(QTime(hour, shown.minute()));
                event->accept();
                return;
            }
        }
        QTimeEdit::keyPressEvent(event);
    }
};

QTimeEdit* timePicker() {
    auto* picker = new TypedTimeEdit;
    picker->setDisplayFormat(Locale::hourMinuteFormat(QLocale()));
    picker->setWrapping(true);
    // Each keystroke would otherwise report a half-typed time ("2" of "22:35"), and the editor
    // shown again with it would move the cursor away from the typing.
    picker->setKeyboardTracking(false);
    picker->setAccessibleName(QString());
    return picker;
}

// The day buttons show whether they are on: a style of their own, since the desktop style draws
// a checked tool button much like an unchecked one.
const QString dayButtonStyle = QStringLiteral(
    "QToolButton { border: 1px solid palette(mid); border-radius: 4px;"
    " background: palette(base); color: palette(text); }"
    "QToolButton:checked { border-color: palette(highlight); background: palette(highlight);"
    " color: palette(highlighted-text); }");

} // namespace

ScheduleEditor::ScheduleEditor(std::set<std::int64_t> weekdays, std::int64_t start,
                               std::int64_t end, Change onChange, QWidget* parent)
    : QWidget(parent)
    , m_weekdays(std::move(weekdays))
    , m_start(start)
    , m_end(end)
    , m_onChange(std::move(onChange)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* days = new QHBoxLayout;
    days->setSpacing(3);
    const QLocale locale;
    for (int day : orderedWeekdays(firstWeekday(locale))) {
        auto* button = new QToolButton;
        button->setCheckable(true);
        button->setText(weekdaySymbol(day, locale));
        button->setAccessibleName(locale.dayName(day == 1 ? 7 : day - 1));
        QFont small = button->font();
        small.setPixelSize(10);
        button->setFont(small);
        button->setFixedSize(24, 20);
        button->setStyleSheet(dayButtonStyle);
        connect(button, &QToolButton::toggled, this, [this, day](bool on) {
            std::set<std::int64_t> changed = m_weekdays;
            if (on) {
                changed.insert(day);
            } else {
                changed.erase(day);
            }
            m_onChange(std::move(changed), m_start, m_end);
        });
        days->addWidget(button);
        m_buttons.append({day, button});
    }
    days->addStretch();
    column->addLayout(days);

    auto* times = new QHBoxLayout;
    times->setSpacing(6);
    m_startPicker = timePicker();
    m_endPicker = timePicker();
    connect(m_startPicker, &QTimeEdit::timeChanged, this,
            [this](QTime time) { m_onChange(m_weekdays, minuteOfDay(time), m_end); });
    connect(m_endPicker, &QTimeEdit::timeChanged, this,
            [this](QTime time) { m_onChange(m_weekdays, m_start, minuteOfDay(time)); });
    times->addWidget(m_startPicker);
    times->addWidget(settingsLabel(QStringLiteral("–"), 11, false));
    times->addWidget(m_endPicker);
    times->addStretch();
    column->addLayout(times);

    show(m_weekdays, m_start, m_end);
}

void ScheduleEditor::show(std::set<std::int64_t> weekdays, std::int64_t start, std::int64_t end) {
    m_weekdays = std::move(weekdays);
    m_start = start;
    m_end = end;
    for (const auto& [day, button] : std::as_const(m_buttons)) {
        const QSignalBlocker quiet(button);
        button->setChecked(m_weekdays.contains(day));
    }
    for (auto [picker, minute] :
         {std::pair{m_startPicker, m_start}, std::pair{m_endPicker, m_end}}) {
        // Setting the time the field already holds would still move its cursor.
        if (picker->time() != timeOfMinuteOfDay(minute)) {
            const QSignalBlocker quiet(picker);
            picker->setTime(timeOfMinuteOfDay(minute));
        }
    }
}

} // namespace orvel
