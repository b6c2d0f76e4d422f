/*
 * The dialog that edits one trigger: its name, how its conditions combine, the conditions
 * themselves and the options. Widgets write straight into m_trigger, a private copy that goes out
 * through m_onSave once it is valid, so cancelling needs no undo. Each condition has a line built
 * by conditionEditor for its type; the line remembers its index and reports changes through
 * writeBack. Adding or removing a condition rebuilds all lines so that these indices stay right.
 * New system lists refill the open menu and rebuild the lines if one of them offers such lists.
 */
#include "SettingsUI/AwakeTriggerEditor.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/AwakeEditorRules.h"
#include "SettingsUI/EditorWidgets.h"
#include "SettingsUI/ScheduleEditor.h"
#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <variant>

namespace orvel {

namespace {
// Merges several lambdas into one visitor by inheriting their call operators. Overload resolution
// then picks the lambda for the type held, and a generic one catches the types that have no lambda
// of their own.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

QLineEdit* textField(const QString& text) {
    auto* field = new QLineEdit(text);
    field->setFixedWidth(150);
    QFont small = field->font();
    small.setPixelSize(11);
    field->setFont(small);
    return field;
}

QToolButton* menuButton(const QString& title) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("choices"));
    button->setText(title);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // The menu is a child of the button and is deleted with it, so rebuilding a line leaves no
    // menu behind.
    button->setMenu(new QMenu(button));
    QFont small = button->font();
    small.setPixelSize(11);
    button->setFont(small);
    return button;
}

// The title of a line and its controls side by side.
QWidget* titledLine(const QString& title, const QList<QWidget*>& controls) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!title.isEmpty()) {
        layout->addWidget(settingsLabel(title, 11, false));
    }
    auto* group = new QHBoxLayout;
    group->setSpacing(6);
    for (QWidget* control : controls) {
        group->addWidget(control);
    }
    // Joining the group to the line's layout makes the controls children of `line`, which then
    // owns and deletes them.
    layout->addLayout(group);
    layout->addStretch();
    return line;
}

} // namespace

// `lists` must not be null, as it is connected to and read without a test. The order of the steps
// matters too: updateValidity needs m_save, so nothing that calls it may run before the buttons
// are made near the end.
AwakeTriggerEditor::AwakeTriggerEditor(AwakeTrigger trigger,
                                       std::shared_ptr<TriggerSystemLists> lists,
                                       std::function<void(AwakeTrigger)> onSave,
                                       std::function<void()> onCancel,
                                       std::function<void()> onDelete, QWidget* parent)
    : QDialog(parent)
    , m_trigger(std::move(trigger))
    , m_lists(std::move(lists))
    , m_onSave(std::move(onSave))
    , m_onCancel(std::move(onCancel))
    , m_onDelete(std::move(onDelete)) {
    setWindowTitle(m_trigger.name);
    setFixedWidth(440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // Ties the dialog's size to its layout's hint, so it grows and shrinks as condition lines come
    // and go.
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_name = new QLineEdit(m_trigger.name);
    m_name->setPlaceholderText(localized(kModule, QStringLiteral("Tetikleyici adı")));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(13);
    m_name->setFont(nameFont);
    m_name->setMinimumWidth(400);
    // Connected after the initial text is set, so the slot first runs on a real edit, when m_save
    // exists.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_trigger.name = text;
        updateValidity();
    });
    column->addWidget(m_name);

    m_conditionsSection =
        new SettingsSection(localized(kModule, QStringLiteral("Ne zaman uyanık kalsın")));
    m_matchMode = new QComboBox;
    m_matchMode->addItem(localized(kModule, QStringLiteral("Hepsi sağlanınca")));
    m_matchMode->addItem(localized(kModule, QStringLiteral("Biri sağlanınca")));
    // Index 0 means all and 1 means any, following the order in which the items were added; the
    // slot below relies on the same order.
    m_matchMode->setCurrentIndex(m_trigger.matchMode == TriggerMatchMode::all ? 0 : 1);
    m_matchMode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_matchMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_trigger.matchMode = index == 1 ? TriggerMatchMode::any : TriggerMatchMode::all;
    });
    m_conditionsSection->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Koşulların birleşimi")), std::nullopt, m_matchMode));
    m_conditionsBox = new QWidget;
    m_conditionsLayout = new QVBoxLayout(m_conditionsBox);
    m_conditionsLayout->setContentsMargins(0, 0, 0, 0);
    m_conditionsLayout->setSpacing(8);
    m_conditionsSection->addRow(m_conditionsBox);
    m_addButton = menuButton(localized(kModule, QStringLiteral("Koşul ekle")));
    m_menu = m_addButton->menu();
    // The menu is filled from the lists already known, so it has entries at once. The refresh then
    // asks for newer ones, and the handler of TriggerSystemLists::changed fills the menu again if
    // it is still open.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        fillConditionMenu();
        m_lists->refresh();
    });
    auto* addLine = new QWidget;
    auto* addLayout = new QHBoxLayout(addLine);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addButton);
    addLayout->addStretch();
    m_conditionsSection->addRow(addLine);
    column->addWidget(m_conditionsSection);

    auto* optionsSection =
        new SettingsSection(localized(kModule, QStringLiteral("Neyi uyanık tutsun")));
    const std::pair<QString, bool AwakeOptions::*> options[] = {
        {localized(kModule, QStringLiteral("Ekran de uyanık kalsın")),
         &AwakeOptions::keepsDisplayAwake},
        {localized(kModule, QStringLiteral("Kapak kapalıyken de dene")),
         &AwakeOptions::worksWithLidClosed},
        {localized(kModule, QStringLiteral("Disk uyumasın")), &AwakeOptions::keepsDiskAwake},
    };
    for (const auto& [title, field] : options) {
        auto* toggle = new QCheckBox;
        // Set before connecting, so showing the initial state does not count as a change. Later
        // toggles alter m_trigger and reach the store when the trigger is saved.
        toggle->setChecked(m_trigger.options.*field);
        connect(toggle, &QCheckBox::toggled, this,
                [this, field](bool on) { m_trigger.options.*field = on; });
        optionsSection->addRow(new SettingRow(title, std::nullopt, toggle));
        m_optionToggles.append({field, toggle});
    }
    column->addWidget(optionsSection);

    const EditorSheetButtons buttons =
        editorSheetButtons([this] { m_onDelete(); }, [this] { m_onCancel(); },
                           [this] {
                               // The save button is disabled while the trigger is invalid; testing
                               // again here keeps that rule however the callback is reached.
                               if (isValid()) {
                                   m_onSave(m_trigger);
                               }
                           });
    m_delete = buttons.remove;
    m_cancel = buttons.cancel;
    m_save = buttons.save;
    column->addLayout(buttons.row);

    // New lists only matter to lines that offer them; the others keep their focus and caret.
    connect(m_lists.get(), &TriggerSystemLists::changed, this, [this] {
        // The open menu shows what was read as it opened (running programs, devices).
        if (m_menu->isVisible()) {
            fillConditionMenu();
        }
        const bool offersLists = std::any_of(
            m_trigger.conditions.cbegin(), m_trigger.conditions.cend(),
            [](const AwakeCondition& condition) {
                using C = AwakeCondition;
                // These are the types whose lines hold a button or menu filled from the lists.
                // ProcessRunning is left out because its line is a plain text field: a rebuild
                // would gain nothing and would take the caret away from someone typing a name.
                return std::holds_alternative<C::WifiNetwork>(condition.value) ||
                       std::holds_alternative<C::VolumeMounted>(condition.value) ||
                       std::holds_alternative<C::BluetoothDeviceConnected>(condition.value) ||
                       std::holds_alternative<C::AppRunning>(condition.value) ||
                       std::holds_alternative<C::AppFrontmost>(condition.value);
            });
        if (offersLists) {
            rebuildConditions();
        }
    });
    // The first build waits until m_save exists, since it ends in updateValidity. The refresh
    // comes after the connection above, so its result reaches the handler.
    rebuildConditions();
    m_lists->refresh();
}

bool AwakeTriggerEditor::isValid() const {
    return isSavable(m_trigger);
}

void AwakeTriggerEditor::add(AwakeCondition condition) {
    m_trigger.conditions.append(std::move(condition));
    rebuildConditions();
}

void AwakeTriggerEditor::removeCondition(qsizetype index) {
    // The qualified name selects the free function; unqualified, the call would find this member
    // instead. The rebuild renews the indices held by later lines: after removing 1, the condition
    // at 2 sits at 1. A stale index changes nothing and draws nothing.
    if (orvel::removeCondition(m_trigger, index)) {
        rebuildConditions();
    }
}

QMenu* AwakeTriggerEditor::conditionMenu() {
    // Filled here as well, because the caller gets the menu without showing it and aboutToShow has
    // not run.
    fillConditionMenu();
    return m_menu;
}

QCheckBox* AwakeTriggerEditor::optionToggle(bool AwakeOptions::*field) const {
    for (const auto& [member, toggle] : m_optionToggles) {
        if (member == field) {
            return toggle;
        }
    }
    return nullptr;
}

namespace {
// A submenu longer than this opens with a field that narrows it.
constexpr qsizetype kSearchableMenuSize = 12;

// Puts a search field at the top of `menu`: typing hides the entries whose title does not hold
// the text (letter case aside), and the dividers with them; the entries before the first divider
// (such as typing a name by hand) stay.
void addMenuSearchField(QMenu* menu) {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("menuSearch"));
    field->setPlaceholderText(localized(kModule, QStringLiteral("Ara")));
    field->setClearButtonEnabled(true);
    // The action takes ownership of the field and is itself a child of the menu, so both go when
    // the menu does.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(field);
    menu->addAction(action);
    QObject::connect(field, &QLineEdit::textChanged, menu, [menu, action](const QString& text) {
        // Among process names, typing " not " is trimmed to "not" and keeps "Notes". An empty text
        // is contained in every title, so clearing the field brings the hidden entries and the
        // dividers back.
        const QString wanted = text.trimmed();
        bool pastFirstDivider = false;
        for (QAction* entry : menu->actions()) {
            if (entry == action) {
                continue;
            }
            if (entry->isSeparator()) {
                pastFirstDivider = true;
                entry->setVisible(wanted.isEmpty());
            } else if (pastFirstDivider) {
                entry->setVisible(entry->text().contains(wanted, Qt::CaseInsensitive));
            }
        }
    });
    // Gives the field the focus at each opening, so that typing goes there straight away. The
    // field is also the context object, which ends the connection when it is deleted.
    QObject::connect(menu, &QMenu::aboutToShow, field, [field] { field->setFocus(); });
}

} // namespace

void AwakeTriggerEditor::fillConditionMenu() {
    // Runs at each opening and again when new lists arrive while the menu is open, so the old
    // entries have to go first.
    m_menu->clear();
    // A named std::function lets the lambda call itself for submenus. Capturing `fill` by
    // reference holds because the lambda is not used after this method returns; the slots it
    // connects do not capture it.
    const std::function<void(QMenu*, const QList<ConditionMenuItem>&)> fill =
        [this, &fill](QMenu* menu, const QList<ConditionMenuItem>& items) {
            for (const ConditionMenuItem& item : items) {
                switch (item.kind) {
                case ConditionMenuItem::Kind::divider:
                    menu->addSeparator();
                    break;
                case ConditionMenuItem::Kind::submenu: {
                    QMenu* submenu = menu->addMenu(item.title);
                    // One scrolling column, however many names the machine has.
                    submenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
                    // The count includes the entry for typing by hand and the divider: 10 process
                    // names make 12 items and get no field, 11 make 13 and do.
                    if (item.items.size() > kSearchableMenuSize) {
                        addMenuSearchField(submenu);
                    }
                    fill(submenu, item.items);
                    break;
                }
                case ConditionMenuItem::Kind::button: {
                    // Copied for the slot, because the list that `item` belongs to is a temporary
                    // that ends with this method, long before the entry is chosen.
                    const AwakeCondition condition = *item.condition;
                    menu->addAction(item.title, this, [this, condition] { add(condition); });
                    break;
                }
                }
            }
        };
    // The system's time zone is read at each fill, so a new schedule gets the zone in force when
    // the menu was built.
    fill(m_menu,
         conditionMenuItems(m_lists->current(), QString::fromUtf8(QTimeZone::systemTimeZoneId())));
}

// Replaces all lines instead of patching one, because the slots of each line capture its index and
// adding or removing a condition can shift the others.
void AwakeTriggerEditor::rebuildConditions() {
    for (QWidget* line : std::as_const(m_lines)) {
        line->hide();
        // Deletion has to wait for the event loop: a rebuild is often started by a button inside
        // one of these lines, and deleting it at once would destroy the sender while its signal is
        // still being handled. Hiding the line first takes it out of view and out of the layout
        // until then.
        line->deleteLater();
    }
    m_lines.clear();
    if (m_hint != nullptr) {
        m_hint->hide();
        m_hint->deleteLater();
        // Reset so that the next rebuild does not touch a label already due for deletion.
        m_hint = nullptr;
    }
    // With no conditions the hint takes the place of the lines, and updateValidity below disables
    // saving.
    if (m_trigger.conditions.isEmpty()) {
        m_hint = settingsLabel(localized(kModule, QStringLiteral("En az bir koşul gerekir; "
                                                                 "koşulsuz tetikleyici hiçbir "
                                                                 "zaman çalışmaz.")),
                               10, false, true);
        QPalette palette = m_hint->palette();
        palette.setColor(QPalette::WindowText, QColor(0xE0, 0x7A, 0x10));
        m_hint->setPalette(palette);
        m_conditionsLayout->addWidget(m_hint);
    }
    for (qsizetype index = 0; index < m_trigger.conditions.size(); ++index) {
        QWidget* line = conditionLine(index);
        m_conditionsLayout->addWidget(line);
        m_lines.append(line);
    }
    // Gaining the first condition or losing the last one changes whether the trigger may be saved.
    updateValidity();
}

QWidget* AwakeTriggerEditor::conditionLine(qsizetype index) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(conditionEditor(index), 1);
    layout->addSpacing(8);
    QToolButton* remove = removeLineButton(localized(kModule, QStringLiteral("Koşulu kaldır")));
    remove->setObjectName(QStringLiteral("removeCondition"));
    // The captured index holds for as long as the line is shown, since each change in the number
    // of conditions rebuilds the lines.
    connect(remove, &QToolButton::clicked, this, [this, index] { removeCondition(index); });
    layout->addWidget(remove, 0, Qt::AlignTop);
    return line;
}

// The way a line's controls change their condition. `redraw` is true where the line has to be
// drawn again to show the new value (percents, applications, volumes) and false where the widget
// in use already shows it and a rebuild would destroy it (text, duration, schedule). The number of
// conditions stays the same, so validity needs no new check without a redraw. False means the
// index no longer exists and nothing was written.
bool AwakeTriggerEditor::writeBack(qsizetype index, AwakeCondition condition, bool redraw) {
    if (!replaceCondition(m_trigger, index, std::move(condition))) {
        return false;
    }
    if (redraw) {
        rebuildConditions();
    }
    return true;
}

QWidget* AwakeTriggerEditor::conditionEditor(qsizetype index) {
    using C = AwakeCondition;
    // One snapshot serves the whole line, so the label and the offered names agree even if newer
    // lists arrive meanwhile.
    const TriggerSystemSnapshot lists = m_lists->current();
    // `make` turns the new percent back into the right kind of condition, which lets the two
    // battery conditions and the processor one share this builder.
    const auto percentLine = [this, index](const QString& title, std::int64_t percent,
                                           std::function<C(std::int64_t)> make) {
        auto* value = settingsLabel(percentText(percent), 11, true);
        QFont digits = value->font();
        digits.setStyleHint(QFont::Monospace);
        digits.setFamily(QStringLiteral("monospace"));
        value->setFont(digits);
        auto* down = new QToolButton;
        down->setObjectName(QStringLiteral("percentDown"));
        down->setArrowType(Qt::DownArrow);
        // An arrow is disabled where its step would lead out of the range. A stored 130 still
        // leaves the down arrow enabled, and one step, 125 cut to 100, brings it back into range.
        down->setEnabled(percent > 0);
        auto* up = new QToolButton;
        up->setObjectName(QStringLiteral("percentUp"));
        up->setArrowType(Qt::UpArrow);
        up->setEnabled(percent < 100);
        for (auto [button, direction] : {std::pair{down, -1}, std::pair{up, 1}}) {
            button->setFixedSize(18, 16);
            // The slot steps from the percent captured when the line was drawn. The redraw is
            // therefore required: it makes new arrows that start from the new value, so 50 goes to
            // 55 and the next click to 60.
            connect(button, &QToolButton::clicked, this, [this, index, percent, make, direction] {
                writeBack(index, make(steppedPercent(percent, direction)), true);
            });
        }
        return titledLine(title, {value, down, up});
    };
    const auto applicationLine = [this, index, lists](const QString& title, const QString& bundle,
                                                      std::function<C(QString)> make) {
        // The menu offers running applications only, but the label also searches the installed
        // ones, so a chosen application that is not running now still shows its name.
        QToolButton* button = menuButton(
            applicationLabel(bundle, lists.runningApplications, lists.installedApplications));
        for (const ApplicationEntry& application : lists.runningApplications) {
            // Copied for the slot, which runs after the loop's reference has ended.
            const QString chosen = application.bundle;
            button->menu()->addAction(application.name, this, [this, index, chosen, make] {
                writeBack(index, make(chosen), true);
            });
        }
        return titledLine(title, {button});
    };
    const auto textLine = [this, index](const QString& title, const QString& text,
                                        std::function<C(QString)> make, QList<QWidget*> extra) {
        QLineEdit* field = textField(text);
        connect(field, &QLineEdit::textChanged, this, [this, index, make](const QString& typed) {
            // Runs at each keystroke, so it must not redraw: a rebuild would delete the field
            // being typed in.
            writeBack(index, make(typed), false);
        });
        // Puts the field ahead of the extra buttons. It is also returned beside the line, so that
        // callers can connect those buttons to it.
        extra.prepend(field);
        return std::pair{titledLine(title, extra), field};
    };

    // `value` refers into m_trigger.conditions, and a later write or rebuild can replace what it
    // points at. Slots therefore capture copies of what they need, never `value` itself.
    return std::visit(
        Overloaded{
            [&](const C::BatteryAtLeast& value) -> QWidget* {
                return percentLine(localized(kModule, QStringLiteral("Pil en az")), value.percent,
                                   [](std::int64_t p) { return C{C::BatteryAtLeast{p}}; });
            },
            [&](const C::BatteryAtMost& value) -> QWidget* {
                return percentLine(localized(kModule, QStringLiteral("Pil en fazla")),
                                   value.percent,
                                   [](std::int64_t p) { return C{C::BatteryAtMost{p}}; });
            },
            [&](const C::CpuUsageAtLeast& value) -> QWidget* {
                return percentLine(localized(kModule, QStringLiteral("İşlemci en az")),
                                   percentOfFraction(value.fraction), [](std::int64_t p) {
                                       // The trigger stores a fraction, so 55 is written as 0.55.
                                       // Multiplying it by 100 may not give exactly 55, but
                                       // percentOfFraction rounds, so the line shows 55 again.
                                       return C{C::CpuUsageAtLeast{fractionOfPercent(p)}};
                                   });
            },
            [&](const C::SystemIdleAtMost& value) -> QWidget* {
                QList<DurationPicker::Option> options;
                for (const IdleChoice& choice : idleChoices()) {
                    options.append({choice.label, choice.seconds});
                }
                auto* picker = new DurationPicker(options);
                // The stored duration is shown before the signal is connected, so displaying it
                // does not write the condition.
                picker->setSeconds(value.seconds);
                connect(picker, &DurationPicker::secondsChosen, this, [this, index](double s) {
                    writeBack(index, C{C::SystemIdleAtMost{s}}, false);
                });
                return titledLine(localized(kModule, QStringLiteral("Şu süre içinde kullanıldı")),
                                  {picker});
            },
            [&](const C::WifiNetwork& value) -> QWidget* {
                QList<QWidget*> extra;
                QPushButton* current = nullptr;
                if (lists.currentWifiNetwork) {
                    current = new QPushButton(localized(kModule, QStringLiteral("Şu anki")));
                    // Push buttons in a QDialog are auto-default, so without this the Enter key in
                    // a text field could press this button and replace the typed name.
                    current->setAutoDefault(false);
                    extra.append(current);
                }
                auto [line, field] = textLine(
                    localized(kModule, QStringLiteral("Wi-Fi ağı")), value.name,
                    [](QString name) { return C{C::WifiNetwork{std::move(name)}}; }, extra);
                if (current != nullptr) {
                    // The click sets the field's text and leaves the writing to textChanged, so
                    // the button and typing share one path. If the field already holds this name,
                    // no signal is sent and nothing is written.
                    const QString network = *lists.currentWifiNetwork;
                    QLineEdit* shown = field;
                    connect(current, &QPushButton::clicked, this,
                            [shown, network] { shown->setText(network); });
                }
                return line;
            },
            [&](const C::VolumeMounted& value) -> QWidget* {
                // The title comes from the condition, not from the list, so a chosen volume keeps
                // its name here while it is not mounted.
                QToolButton* button = menuButton(
                    value.name.isEmpty() ? localized(kModule, QStringLiteral("Seç")) : value.name);
                for (const QString& name : lists.mountedVolumeNames) {
                    button->menu()->addAction(name, this, [this, index, name] {
                        writeBack(index, C{C::VolumeMounted{name}}, true);
                    });
                }
                return titledLine(localized(kModule, QStringLiteral("Bağlı birim")), {button});
            },
            [&](const C::BluetoothDeviceConnected& value) -> QWidget* {
                QList<QWidget*> extra;
                QToolButton* connected = nullptr;
                // The button is left out when no device is connected; the rebuild on new lists
                // adds or removes it later.
                if (!lists.connectedBluetoothNames.isEmpty()) {
                    connected = menuButton(localized(kModule, QStringLiteral("Bağlı")));
                    extra.append(connected);
                }
                auto [line, field] = textLine(
                    localized(kModule, QStringLiteral("Bluetooth cihazı")), value.name,
                    [](QString name) { return C{C::BluetoothDeviceConnected{std::move(name)}}; },
                    extra);
                if (connected != nullptr) {
                    // As with the current network, choosing a device fills the field, and its
                    // textChanged writes the condition.
                    QLineEdit* shown = field;
                    for (const QString& name : lists.connectedBluetoothNames) {
                        connected->menu()->addAction(name, this,
                                                     [shown, name] { shown->setText(name); });
                    }
                }
                return line;
            },
            [&](const C::AppRunning& value) -> QWidget* {
                return applicationLine(localized(kModule, QStringLiteral("Çalışan uygulama")),
                                       value.bundleIdentifier,
                                       [](QString b) { return C{C::AppRunning{std::move(b)}}; });
            },
            [&](const C::AppFrontmost& value) -> QWidget* {
                return applicationLine(localized(kModule, QStringLiteral("Öndeki uygulama")),
                                       value.bundleIdentifier,
                                       [](QString b) { return C{C::AppFrontmost{std::move(b)}}; });
            },
            [&](const C::ProcessRunning& value) -> QWidget* {
                // There are no extra buttons to connect to the field, so the line alone is taken
                // from the pair.
                return textLine(localized(kModule, QStringLiteral("Süreç adı")), value.name,
                                [](QString name) { return C{C::ProcessRunning{std::move(name)}}; },
                                {})
                    .first;
            },
            [&](const C::Schedule& value) -> QWidget* {
                // The zone stays the one the condition was made with.
                const QString zone = value.timeZoneIdentifier;
                // The editor's constructor wants the callback, while the callback needs the
                // editor. The shared pointer breaks this circle: it is empty during construction
                // and filled right afterwards. The QPointer inside turns null when the editor is
                // deleted, so the callback cannot reach a dead widget through it.
                auto shown = std::make_shared<QPointer<ScheduleEditor>>();
                auto* editor = new ScheduleEditor(
                    value.weekdays, value.startMinuteOfDay, value.endMinuteOfDay,
                    [this, index, zone, shown](std::set<std::int64_t> weekdays, std::int64_t start,
                                               std::int64_t end) {
                        // Written without a redraw, as a rebuild would delete the editor that is
                        // calling. It is told to show the new values instead, provided the
                        // condition still exists. The weekdays are copied into the condition
                        // because they are moved into show afterwards.
                        if (writeBack(index, C{C::Schedule{weekdays, start, end, zone}}, false) &&
                            *shown) {
                            (*shown)->show(std::move(weekdays), start, end);
                        }
                    });
                *shown = editor;
                return editor;
            },
            [&](const auto&) -> QWidget* {
                // Conditions with nothing to set, such as ScreenLocked, show their summary as
                // plain text. A condition type added later also lands here, without a compile
                // error, until it gets a lambda of its own.
                return titledLine(
                    {}, {settingsLabel(m_trigger.conditions[index].summary(), 11, false)});
            },
        },
        m_trigger.conditions[index].value);
}

// Called after each change of the name and at the end of each rebuild, which covers both things
// isSavable looks at: the name and the number of conditions.
void AwakeTriggerEditor::updateValidity() {
    m_save->setEnabled(isValid());
}

} // namespace orvel
