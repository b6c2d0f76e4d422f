#include "SettingsUI/ScheduleEditor.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "SettingsUI/AwakeEditorRules.h"
#include "SettingsUI/SettingsComponents.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace orvel {

namespace {

// The time typed over a whole time field: hour and minute ("6:45", "18.45", "645"), with or
// without a half of the day in `locale`'s words or their first letters ("6:45 AM", "6:45p").
std::optional<QTime> typedTime(const QString& typed, const QLocale& locale) {
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{1,2})(?:\\s*[:.]\\s*(\\d{1,2}))?\\s*(\\D*)$"));
    static const QRegularExpression joined(QStringLiteral("^(\\d{1,2})(\\d{2})\\s*(\\D*)$"));
    const QString text = typed.simplified();
    QRegularExpressionMatch match = separated.match(text);
    if (!match.hasMatch()) {
        match = joined.match(text);
    }
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    QString half = match.captured(3).trimmed().toLower();
    half.remove(QLatin1Char('.'));
    if (!half.isEmpty()) {
        const auto names = [&half](const QString& word) {
            const QString plain = word.toLower().remove(QLatin1Char('.'));
            return !plain.isEmpty() && plain.startsWith(half);
        };
        const bool am = names(locale.amText()) || names(QStringLiteral("am"));
        const bool pm = names(locale.pmText()) || names(QStringLiteral("pm"));
        if (am == pm || hour < 1 || hour > 12) {
            return std::nullopt;
        }
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return QTime(hour, minute);
}

// A time field that takes typing the way people type a time: a click puts the cursor in a part
// and selects it, so the digits typed replace that part instead of being refused as a longer
// number; the first letter of either half of the day ("a", "p" in English) switches to it
// wherever the cursor is; and over the whole field selected (Ctrl+A, or the field entered with
// Tab) a whole time is typed as text and read once complete, since the field's own parts would
// refuse most of its keys.
class TypedTimeEdit final : public QTimeEdit {
public:
    TypedTimeEdit() { lineEdit()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !m_whole) {
            // After the field has placed its cursor for the click.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_whole && !lineEdit()->hasSelectedText() &&
                        currentSection() != NoSection) {
                        setSelectedSection(currentSection());
                    }
                },
                Qt::QueuedConnection);
        }
        return QTimeEdit::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (m_whole ? typeWhole(event) : startWhole(event)) {
            event->accept();
            return;
        }
        if ((displayedSections() & AmPmSection) != 0 && currentSection() != AmPmSection &&
            isTyping(event)) {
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

    void focusOutEvent(QFocusEvent* event) override {
        finishWhole();
        QTimeEdit::focusOutEvent(event);
    }

private:
    [[nodiscard]] static bool isTyping(const QKeyEvent* event) {
        const Qt::KeyboardModifiers chords =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        return (event->modifiers() & chords) == 0 && !event->text().isEmpty() &&
               event->text().front().isPrint();
    }

    // The first key typed over the whole field begins the text.
    bool startWhole(const QKeyEvent* event) {
        const QLineEdit* field = lineEdit();
        if (!isTyping(event) || !field->hasSelectedText() ||
            field->selectedText() != field->text()) {
            return false;
        }
        m_whole = event->text();
        lineEdit()->setText(*m_whole);
        return true;
    }

    // A key pressed on the way to a character: Shift for ":" or a capital, AltGr, a dead key.
    // The desktop sends its own press, with no text, before the character's.
    [[nodiscard]] static bool leadsToCharacter(const QKeyEvent* event) {
        switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_AltGr:
        case Qt::Key_Mode_switch:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return true;
        default:
            return event->key() >= Qt::Key_Dead_Grave &&
                   event->key() <= Qt::Key_Dead_Longsolidusoverlay;
        }
    }

    // Keys while a whole time is typed: more of it, Backspace, Return (read it), Escape (drop
    // it), the keys that lead to a character (nothing yet); any other key reads it first and
    // then does what it does.
    bool typeWhole(QKeyEvent* event) {
        if (leadsToCharacter(event)) {
            return true;
        }
        if (isTyping(event)) {
            *m_whole += event->text();
        } else if (event->key() == Qt::Key_Backspace) {
            m_whole->chop(1);
        } else if (event->key() == Qt::Key_Escape) {
            m_whole.reset();
            showTime();
            return true;
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Read here alone: the field's own Return would report the time once more.
            finishWhole();
            return true;
        } else {
            finishWhole();
            return false;
        }
        lineEdit()->setText(*m_whole);
        return true;
    }

    void finishWhole() {
        if (!m_whole) {
            return;
        }
        const std::optional<QTime> typed = typedTime(*m_whole, locale());
        m_whole.reset();
        if (typed && *typed != time()) {
            setTime(*typed);
        } else {
            showTime(); // unreadable, or the time shown already
        }
        selectAll();
    }

    void showTime() { lineEdit()->setText(textFromDateTime(dateTime())); }

    std::optional<QString> m_whole;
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
    m_startPicker->setObjectName(QStringLiteral("schedule.start"));
    m_endPicker = timePicker();
    m_endPicker->setObjectName(QStringLiteral("schedule.end"));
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
