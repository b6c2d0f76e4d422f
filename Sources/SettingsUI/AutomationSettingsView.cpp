/*
 * Shows the stored automation rules as rows and edits one rule at a time in a sheet. Rules flow
 * from the store through followField into showRules, which draws a row for each; a row's switch
 * and edit button, like the add button, go through m_sheet. The sheet's editor changes its own
 * copy in m_rule as its controls signal, and hands that copy out only on saving. Its action lines
 * and its menu are derived from m_rule and m_applications, so they are rebuilt whenever those
 * change.
 */
#include "SettingsUI/AutomationSettingsView.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "SettingsUI/AutomationEditorRules.h"
#include "SettingsUI/EditorListRules.h"
#include "SettingsUI/EditorWidgets.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

// Each control gets its starting value before its signal is connected, so filling the sheet
// neither writes to m_rule nor runs updateValidity while m_save is still null. The order at the
// end matters too: buttons first, then the action lines, then the reading of applications.
AutomationRuleEditor::AutomationRuleEditor(AutomationRuleData rule, QList<CalendarChoice> calendars,
                                           std::function<void(AutomationRuleData)> onSave,
                                           std::function<void()> onCancel,
                                           std::function<void()> onDelete, QWidget* parent,
                                           ApplicationsReader readApplications)
    : QDialog(parent)
    , m_rule(std::move(rule))
    , m_calendars(std::move(calendars))
    , m_onSave(std::move(onSave))
    , m_onCancel(std::move(onCancel))
    , m_onDelete(std::move(onDelete)) {
    // Taken once from the rule as opened; typing another name does not change the title.
    setWindowTitle(m_rule.name);
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The dialog takes the size its layout asks for, so it grows and shrinks as action lines come
    // and go and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_name = new QLineEdit(m_rule.name);
    m_name->setPlaceholderText(localized(kModule, QStringLiteral("Kural adı")));
    // With the side margins of 20 each this makes 420, the sheet's width. The size constraint
    // above follows the layout, so this minimum is what keeps the sheet that wide.
    m_name->setMinimumWidth(380);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(13);
    m_name->setFont(nameFont);
    // The name is the only field that validity depends on, so the other controls just write to
    // m_rule.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_rule.name = text;
        updateValidity();
    });
    column->addWidget(m_name);

    auto* meetings = new SettingsSection(localized(kModule, QStringLiteral("Hangi toplantılarda")));
    m_title = new QLineEdit(m_rule.titleContains);
    m_title->setPlaceholderText(localized(kModule, QStringLiteral("boş = hepsi")));
    m_title->setFixedWidth(150);
    connect(m_title, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_rule.titleContains = text; });
    meetings->addRow(new SettingRow(localized(kModule, QStringLiteral("Başlık şunu içeriyorsa")),
                                    std::nullopt, m_title));
    // 0 stands for no attendee condition, which ruleSummary leaves out.
    auto* stepper = new Stepper(0, 50);
    m_attendees = new StepperValue(stepper);
    // “50” is the upper end of the range and has as many digits as any value in it, so room for it
    // suffices for the others.
    m_attendees->reserveWidthFor({QStringLiteral("50")});
    stepper->setValue(m_rule.minimumAttendees);
    m_attendees->setText(QString::number(m_rule.minimumAttendees));
    connect(stepper, &Stepper::stepped, this, [this](std::int64_t value) {
        m_rule.minimumAttendees = value;
        m_attendees->setText(QString::number(value));
    });
    meetings->addRow(new SettingRow(localized(kModule, QStringLiteral("En az katılımcı")),
                                    std::nullopt, m_attendees));
    m_link = new QCheckBox;
    m_link->setChecked(m_rule.requiresMeetingLink);
    connect(m_link, &QCheckBox::toggled, this,
            [this](bool on) { m_rule.requiresMeetingLink = on; });
    meetings->addRow(
        new SettingRow(localized(kModule, QStringLiteral("Yalnızca görüntülü toplantılar")),
                       std::nullopt, m_link));
    column->addWidget(meetings);

    auto* actions = new SettingsSection(localized(kModule, QStringLiteral("Ne yapılsın")));
    auto* list = new QWidget;
    m_actionsLayout = new QVBoxLayout(list);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(6);
    actions->addRow(list);
    auto* add = new QToolButton;
    add->setText(localized(kModule, QStringLiteral("Eylem ekle")));
    add->setPopupMode(QToolButton::InstantPopup);
    add->setAutoRaise(true);
    QFont small = add->font();
    small.setPixelSize(11);
    add->setFont(small);
    m_menu = new QMenu(add);
    add->setMenu(m_menu);
    // m_applications is still empty here: the volume and sleep actions can be chosen at once,
    // while the two application submenus fill when the reading ends.
    fillMenu();
    auto* addLine = new QWidget;
    auto* addLayout = new QHBoxLayout(addLine);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(add);
    addLayout->addStretch();
    actions->addRow(addLine);
    m_revert = new QCheckBox;
    m_revert->setChecked(m_rule.revertsAfterMeeting);
    connect(m_revert, &QCheckBox::toggled, this,
            [this](bool on) { m_rule.revertsAfterMeeting = on; });
    // Only the volume and the display's sleep hold have an undo: the row says so, rather than
    // promise that applications quit or opened and shortcuts run are undone too.
    actions->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Toplantı bitince geri al")),
        localized(kModule, QStringLiteral("Ses düzeyi ve ekranın uyumasını engelleme geri alınır; "
                                          "kapatılan ya da açılan uygulamalar ve kısayollar "
                                          "geri alınmaz.")),
        m_revert));
    column->addWidget(actions);

    const EditorSheetButtons buttons =
        editorSheetButtons([this] { m_onDelete(); }, [this] { m_onCancel(); },
                           [this] {
                               // Checked again here, so that keeping a blank name out of m_onSave
                               // does not rest on the button being disabled.
                               if (isValid()) {
                                   m_onSave(m_rule);
                               }
                           });
    m_delete = buttons.remove;
    m_cancel = buttons.cancel;
    m_save = buttons.save;
    column->addLayout(buttons.row);

    // Needs m_actionsLayout for the lines and m_save for the validity check that ends the rebuild.
    rebuildActions();
    startReadingApplications(
        readApplications ? std::move(readApplications)
                         : ApplicationsReader([] { return installedDesktopApplications(); }));
}

// Only the name counts: a rule without conditions matches all meetings, and one without actions
// can be saved as well.
bool AutomationRuleEditor::isValid() const {
    return !isBlankName(m_rule.name);
}

// Takes the new action to the end of the list, so lines keep the order in which actions were
// added. The menu's entries call this.
void AutomationRuleEditor::addAction(const AutomationActionData& action) {
    m_rule.actions.append(action);
    rebuildActions();
}

// An index outside the list is ignored. The rebuild afterwards is needed because later actions
// move up: removing 1 of 0, 1, 2 turns the old 2 into 1, and its button must then carry the new
// index.
void AutomationRuleEditor::removeAction(qsizetype index) {
    if (index < 0 || index >= m_rule.actions.size()) {
        return;
    }
    m_rule.actions.removeAt(index);
    rebuildActions();
}

// Discards all lines and makes them anew from m_rule, so that line i stands for action i in both
// m_lines and the layout.
void AutomationRuleEditor::rebuildActions() {
    for (QWidget* line : std::as_const(m_lines)) {
        // This may run inside the click of a button on one of these lines, so the line must
        // outlive the signal. Deletion waits for the event loop; hiding takes the line out of view
        // and out of the layout's size now.
        line->hide();
        line->deleteLater();
    }
    m_lines.clear();
    for (qsizetype index = 0; index < m_rule.actions.size(); ++index) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* text =
            settingsLabel(describeAction(m_rule.actions[index], m_applications), 11, false);
        text->setObjectName(QStringLiteral("actionText"));
        layout->addWidget(text);
        layout->addStretch();
        QToolButton* remove = removeLineButton(localized(kModule, QStringLiteral("Eylemi kaldır")));
        remove->setObjectName(QStringLiteral("removeAction"));
        // The index is captured by value and holds only until the next rebuild, which is why
        // adding and removing both go through rebuildActions.
        connect(remove, &QToolButton::clicked, this, [this, index] { removeAction(index); });
        layout->addWidget(remove);
        m_actionsLayout->addWidget(line);
        m_lines.append(line);
    }
    updateValidity();
}

// Runs once while the sheet is built and again when the applications have been read; clearing
// first keeps entries from appearing twice.
void AutomationRuleEditor::fillMenu() {
    m_menu->clear();
    // A std::function rather than a plain lambda, because the filler calls itself for submenus. It
    // captures itself by reference, which holds as the recursion ends before this method returns.
    const std::function<void(QMenu*, const QList<ActionMenuItem>&)> fill =
        [this, &fill](QMenu* menu, const QList<ActionMenuItem>& items) {
            for (const ActionMenuItem& item : items) {
                switch (item.kind) {
                case ActionMenuItem::Kind::divider:
                    menu->addSeparator();
                    break;
                case ActionMenuItem::Kind::submenu:
                    fill(menu->addMenu(item.title), item.items);
                    break;
                case ActionMenuItem::Kind::button: {
                    // Button items must carry an action, as those from actionMenuItems do; an
                    // empty one may not be dereferenced. The entry keeps a copy because the item
                    // list is a temporary that is gone once the menu is filled.
                    const AutomationActionData action = *item.action;
                    QAction* added =
                        menu->addAction(item.title, this, [this, action] { addAction(action); });
                    if (!item.icon.isEmpty()) {
                        // An absolute path is loaded as a file; anything else, such as “firefox”,
                        // is looked up in the icon theme.
                        added->setIcon(QFileInfo(item.icon).isAbsolute()
                                           ? QIcon(item.icon)
                                           : QIcon::fromTheme(item.icon));
                    }
                    break;
                }
                }
            }
        };
    fill(m_menu, actionMenuItems(m_applications));
}

void AutomationRuleEditor::startReadingApplications(ApplicationsReader reader) {
    // Some hundred files: read on the pool; the answer is dropped if the sheet is gone by then.
    m_background.run(std::move(reader), [this](QList<ApplicationEntry> applications) {
        // Stored first, since both the menu and the lines are made from it. The rule's actions
        // stay as they are; only their wording may change, for instance from an identifier's last
        // piece to the application's proper name.
        m_applications = std::move(applications);
        fillMenu();
        // Lines name their applications as the entries do.
        rebuildActions();
        // Sent last, so a receiver finds the menu and the lines already up to date.
        emit applicationsRead();
    });
}

// Requires m_save, which the constructor sets only after the fields and sections are made.
void AutomationRuleEditor::updateValidity() {
    m_save->setEnabled(isValid());
}

// The list must exist before the store is followed, because the callback reaches it through
// showRules. It is an optional member since its section is only created in this body.
AutomationSettingsView::AutomationSettingsView(SettingsStore& store,
                                               QList<CalendarChoice> calendars, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_calendars(std::move(calendars)) {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Toplantı otomasyonu")),
        localized(kModule, QStringLiteral("Kurallar toplantı başlarken çalışır. “Bitince geri "
                                          "al” açıksa toplantı sonunda eski durumuna dönülür.")));
    m_list.emplace(section, localized(kModule, QStringLiteral("Kural ekle")),
                   localized(kModule, QStringLiteral("Henüz kural yok")),
                   localized(kModule, QStringLiteral("Örneğin: “Katılımcısı 3'ten fazla olan "
                                                     "toplantılarda sesi kıs ve ekranın uyumasını "
                                                     "engelle.”")));
    connect(m_list->addButton(), &QPushButton::clicked, this, &AutomationSettingsView::addRule);
    addContent(section);
    followField<QList<AutomationRuleData>>(
        m_store, &Settings::automationRules, this,
        [this](const QList<AutomationRuleData>& stored) { showRules(stored); });
}

// An unchanged list is skipped, so rows are not replaced without need. m_shown starts without a
// value, which differs from an empty list: the first call therefore reaches showRows even when no
// rule is stored.
void AutomationSettingsView::showRules(const QList<AutomationRuleData>& rules) {
    if (m_shown == rules) {
        return;
    }
    m_shown = rules;
    QList<QWidget*> rows;
    for (const AutomationRuleData& rule : rules) {
        rows.append(ruleRow(rule));
    }
    m_list->showRows(rows);
}

// Builds one row from a snapshot of the rule. The switch carries only the id, so it acts on
// whatever is stored under it at that time, while the edit button opens the rule as this row shows
// it; a changed list brings new rows and new copies.
QWidget* AutomationSettingsView::ruleRow(const AutomationRuleData& rule) {
    QLabel* name = settingsLabel(rule.name, 12, false, true);
    // The name is the user's own text: typed markup such as “<b>” must appear as characters rather
    // than format the label. The summary can contain the title text, so the same holds there.
    name->setTextFormat(Qt::PlainText);
    // One line: a longer summary is cut, not wrapped.
    QLabel* summary = settingsLabel(ruleSummary(rule), 10, true);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setMinimumWidth(1);
    // Ignoring the width hint lets the label become narrower than its text, so a long title
    // condition cannot widen the row or the page.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QUuid id = rule.id;
    const AutomationRuleData copy = rule;
    return SettingsElementList::makeRow(
        rule.id.toString(QUuid::WithoutBraces), rule.isEnabled, rule.name, {name, summary},
        localized(kModule, QStringLiteral("Düzenle")), this,
        [this, id](bool on) { setRuleEnabled(id, on); }, [this, copy] { edit(copy); });
}

// Opens the sheet on a fresh rule without writing it to the store here, so the row list does not
// change yet.
void AutomationSettingsView::addRule() {
    edit(newAutomationRule());
}

// m_sheet supplies the save, cancel and remove callbacks, and the factory only wires them into a
// new editor. The calendars are copied each time, as the view needs them again for the next sheet.
// No application reader is passed, so the editor falls back to the installed desktop entries.
void AutomationSettingsView::edit(const AutomationRuleData& rule) {
    m_sheet.edit(rule,
                 [this](const AutomationRuleData& opened, auto save, auto cancel, auto remove) {
                     return new AutomationRuleEditor(opened, m_calendars, std::move(save),
                                                     std::move(cancel), std::move(remove), this);
                 });
}

void AutomationSettingsView::setRuleEnabled(const QUuid& id, bool isEnabled) {
    m_sheet.setEnabled(id, isEnabled);
}

} // namespace orvel
