#pragma once

// The building blocks every settings page is made of: the titled card (SettingsSection), the
// labelled row with its control on the trailing side (SettingRow), the menu picker over seconds
// (DurationPicker), the value-and-stepper control (StepperValue) and the scrolling page frame
// (SettingsPage). They are standard widgets, not the design system: the settings and first-run
// windows look like the desktop's own. None of them reads a setting or looks a text up: each
// caller hands in texts it has localized and binds the controls (SettingsBinding.h).

#include <QComboBox>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvel {

// The muted colour of secondary texts (footnotes, details, section titles) on `palette`.
[[nodiscard]] QColor secondaryTextColor(const QPalette& palette);
// A label in the system font at `pixelSize`, optionally in the secondary colour; wrapping labels
// take as many lines as their text needs.
[[nodiscard]] QLabel* settingsLabel(const QString& text, int pixelSize, bool secondary,
                                    bool wraps = false, QWidget* parent = nullptr);
// The icon of a system symbol name, drawn from the desktop's icon theme (with a standard icon of
// the style where the theme has none).
[[nodiscard]] QIcon systemSymbolIcon(const QString& symbolName);
// Reads the desktop's icon theme (its index and those of the themes it inherits from), which the
// first symbol icon shown would otherwise read: about 12 ms, in the settings window's first paint.
// Interface thread only, as every icon theme lookup.
void prepareSystemSymbolIcons();

// A titled card of rows with an optional footnote below it. The title is shown in upper case;
// the text handed in is kept as it is.
class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString& title, std::optional<QString> footnote = std::nullopt,
                    QWidget* parent = nullptr);

    // Adds one row (or any widget) at the end of the card.
    void addRow(QWidget* row);
    [[nodiscard]] QVBoxLayout* cardLayout() const { return m_cardLayout; }

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QWidget* card() const { return m_card; }
    // Null without a footnote.
    [[nodiscard]] QLabel* footnoteLabel() const { return m_footnoteLabel; }

private:
    QString m_title;
    QLabel* m_titleLabel = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QLabel* m_footnoteLabel = nullptr;
};

// The list of a tab whose elements are edited in a sheet (the keep-awake triggers, the automation
// rules), in its section: one row per element, one under the other, or in their place, while
// there is none, a title and an example; below it the add button on a line of its own. The tab
// makes the rows; they are replaced whole.
class SettingsElementList final {
public:
    // Adds the list and the add button's line to `section`.
    SettingsElementList(SettingsSection* section, const QString& addTitle, QString emptyTitle,
                        QString emptyExample);

    [[nodiscard]] QPushButton* addButton() const { return m_addButton; }
    [[nodiscard]] const QList<QWidget*>& rows() const { return m_rows; }
    // Null while there are rows.
    [[nodiscard]] QWidget* emptyState() const { return m_empty; }
    // The rows shown so far go and `rows` take their place; none: the title and the example.
    void showRows(const QList<QWidget*>& rows);
    // A row for the list, named `objectName`: the element's switch (read as `name`), `texts` one
    // under the other, and the edit button titled `editTitle`. `context` (the tab) hears the
    // switch and the button.
    [[nodiscard]] static QWidget* makeRow(const QString& objectName, bool isEnabled,
                                          const QString& name, const QList<QWidget*>& texts,
                                          const QString& editTitle, QObject* context,
                                          std::function<void(bool)> switched,
                                          std::function<void()> edit);

private:
    QString m_emptyTitle;
    QString m_emptyExample;
    QVBoxLayout* m_listLayout = nullptr;
    QList<QWidget*> m_rows;
    QWidget* m_empty = nullptr;
    QPushButton* m_addButton = nullptr;
};

// One labelled row: the title (and an optional detail line under it) on the leading side, the
// control on the trailing side. The control shows no label of its own; assistive technologies
// read the row's title as its name and the detail as its description.
class SettingRow final : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& title, std::optional<QString> detail, QWidget* control,
               QWidget* parent = nullptr);

    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    // Null without a detail.
    [[nodiscard]] QLabel* detailLabel() const { return m_detailLabel; }
    [[nodiscard]] QWidget* control() const { return m_control; }

private:
    QLabel* m_titleLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
    QWidget* m_control = nullptr;
};

// A menu picker over a number of seconds through a fixed list of named choices. It holds no copy
// of the value: `setSeconds` shows the choice of that value (none when no option has it) and a
// choice of the user is reported once through `secondsChosen`.
class DurationPicker final : public QComboBox {
    Q_OBJECT
public:
    struct Option {
        QString label;
        double seconds = 0;
    };

    explicit DurationPicker(QList<Option> options, QWidget* parent = nullptr);

    [[nodiscard]] const QList<Option>& options() const { return m_options; }
    // Shows the option whose value is `seconds`, or no option when none has it.
    void setSeconds(double seconds);
    // The value of the option shown; none when no option is chosen.
    [[nodiscard]] std::optional<double> shownSeconds() const;
    // Chooses the option at `index` as the user would.
    void choose(int index);

signals:
    void secondsChosen(double seconds);

private:
    QList<Option> m_options;
};

// Up and down buttons over a whole number in a closed range, stepping by 1; a button is disabled
// at its end of the range. It shows no number itself (StepperValue puts the text beside it).
class Stepper final : public QWidget {
    Q_OBJECT
public:
    Stepper(std::int64_t minimum, std::int64_t maximum, QWidget* parent = nullptr);

    [[nodiscard]] std::int64_t value() const { return m_value; }
    [[nodiscard]] std::int64_t minimum() const { return m_minimum; }
    [[nodiscard]] std::int64_t maximum() const { return m_maximum; }
    // Shows `value` (a value outside the range is shown as it is; a step brings it back in).
    void setValue(std::int64_t value);
    [[nodiscard]] QToolButton* incrementButton() const { return m_up; }
    [[nodiscard]] QToolButton* decrementButton() const { return m_down; }

signals:
    // The user stepped to `value`.
    void stepped(std::int64_t value);

private:
    void step(int direction);
    void updateButtons();

    std::int64_t m_minimum;
    std::int64_t m_maximum;
    std::int64_t m_value;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

// A value text (shown verbatim, with monospaced digits, in the secondary colour) beside a stepper.
class StepperValue final : public QWidget {
    Q_OBJECT
public:
    StepperValue(Stepper* stepper, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] QString text() const;
    // Keeps room for the widest of `texts`, so that the stepper stays put as the value changes.
    void reserveWidthFor(const QStringList& texts);
    [[nodiscard]] Stepper* stepper() const { return m_stepper; }

private:
    QLabel* m_text = nullptr;
    Stepper* m_stepper = nullptr;
};

// The scrolling frame of one settings tab: its sections one under the other, 18 apart and 18 from
// every edge, the vertical scroll bar always shown.
class SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Adds a section (or the calendars tab's permission card) at the end of the page.
    void addContent(QWidget* content);
    // Inserts one at `index` (0 is the top).
    void insertContent(int index, QWidget* content);
    [[nodiscard]] QVBoxLayout* contentLayout() const { return m_layout; }

private:
    QVBoxLayout* m_layout = nullptr;
};

} // namespace orvel
