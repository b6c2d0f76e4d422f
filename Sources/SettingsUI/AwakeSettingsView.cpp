/*
 * Builds the keep-awake settings page: toggles for the default session options above a list of
 * triggers, both fed from the store. Stored values reach the widgets through followField, and a
 * toggle writes back with modify. Edits and switches of a trigger go through m_sheet; a changed
 * list then arrives in showTriggers, which makes the rows anew. Application names in the summaries
 * come from TriggerSystemLists and are replaced in place when it reports a change, which relies on
 * the rows and m_shown having the same order.
 */
#include "SettingsUI/AwakeSettingsView.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "SettingsUI/AwakeEditorRules.h"
#include "SettingsUI/AwakeTriggerEditor.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace orvel {

AwakeSettingsView::AwakeSettingsView(SettingsStore& store,
                                     std::shared_ptr<TriggerSystemLists> lists, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_lists(std::move(lists)) {
    auto* options = new SettingsSection(
        localized(kModule, QStringLiteral("Varsayılan oturum")),
        localized(kModule,
                  QStringLiteral("Notch'tan veya kısayoldan başlatılan oturumlar bu seçenekleri "
                                 "kullanır.")));
    // The pointer to member lets one loop serve all rows: it reads the option, writes it, and
    // later identifies the toggle in optionToggle.
    const struct {
        QString title;
        QString detail;
        bool AwakeOptions::*field;
    } rows[] = {
        {localized(kModule, QStringLiteral("Ekran de uyanık kalsın")),
         localized(kModule, QStringLiteral("Kapalıyken yalnızca sistem uyanık tutulur; ekran "
                                           "normal şekilde uyur.")),
         &AwakeOptions::keepsDisplayAwake},
        {localized(kModule, QStringLiteral("Kapak kapalıyken de dene")),
         localized(kModule, QStringLiteral("Donanıma bağlıdır; her bilgisayar desteklemez.")),
         &AwakeOptions::worksWithLidClosed},
        {localized(kModule, QStringLiteral("Disk uyumasın")),
         localized(kModule, QStringLiteral("Uzun kopyalama ve yedeklemelerde diskin boşta "
                                           "durmasını engeller.")),
         &AwakeOptions::keepsDiskAwake},
    };
    // A QPointer turns null when its object is destroyed, so a toggle signalled after the store is
    // gone does nothing.
    QPointer<SettingsStore> weakStore(&m_store);
    for (const auto& row : rows) {
        auto* toggle = new QCheckBox;
        // Copied out because `rows` is a local array, while the lambdas below outlive the
        // constructor.
        const auto field = row.field;
        followField<AwakeOptions>(m_store, &Settings::awakeOptions, toggle,
                                  [toggle, field](const AwakeOptions& shown) {
                                      // Without the blocker, setChecked would emit toggled and
                                      // write the value just read from the store back into it.
                                      const QSignalBlocker quiet(toggle);
                                      toggle->setChecked(shown.*field);
                                  });
        connect(toggle, &QCheckBox::toggled, toggle, [weakStore, field](bool on) {
            if (weakStore) {
                // The lambda sets a single member, so the other options keep the values that
                // modify hands in.
                weakStore->modify(&Settings::awakeOptions,
                                  [field, on](AwakeOptions& options) { options.*field = on; });
            }
        });
        options->addRow(new SettingRow(row.title, row.detail, toggle));
        m_optionToggles.append({field, toggle});
    }
    addContent(options);

    auto* triggers = new SettingsSection(
        localized(kModule, QStringLiteral("Tetikleyiciler")),
        localized(kModule,
                  QStringLiteral("Koşul sağlandığı sürece bilgisayar uyanık tutulur; koşul "
                                 "düşünce oturum kendiliğinden biter.")));
    // showTriggers uses m_list, so it has to exist before the trigger list is followed below.
    m_list.emplace(triggers, localized(kModule, QStringLiteral("Tetikleyici ekle")),
                   localized(kModule, QStringLiteral("Henüz tetikleyici yok")),
                   localized(kModule, QStringLiteral("Örneğin: “Harici ekran bağlıyken ve güç "
                                                     "adaptörü takılıyken uyanık kal.”")));
    connect(m_list->addButton(), &QPushButton::clicked, this, &AwakeSettingsView::addTrigger);
    addContent(triggers);

    followField<QList<AwakeTrigger>>(
        m_store, &Settings::awakeTriggers, this,
        [this](const QList<AwakeTrigger>& stored) { showTriggers(stored); });
    // Without lists, triggerRow falls back to an empty ApplicationNamer and the summaries are not
    // renamed later.
    if (m_lists) {
        // The rows name applications as their desktop entries do, once the lists are read.
        connect(m_lists.get(), &TriggerSystemLists::changed, this,
                [this] { renameApplications(); });
        // Called after connecting, so that a change reported during this call is not missed.
        m_lists->refresh();
    }
}

// Replaces the summary texts of the existing rows, found by the object name that triggerRow sets.
// showTriggers could not do this, as it returns early while the triggers are the same. The one
// caller is the connection made when m_lists is set, so m_lists is used here without a test.
void AwakeSettingsView::renameApplications() {
    if (!m_shown) {
        return;
    }
    const AwakeCondition::ApplicationNamer named = applicationNamer(m_lists->current());
    const QList<QWidget*>& rows = m_list->rows();
    for (qsizetype index = 0; index < rows.size() && index < m_shown->size(); ++index) {
        if (auto* summary = rows.at(index)->findChild<QLabel*>(QStringLiteral("summary"))) {
            summary->setText(m_shown->at(index).conditionSummary(named));
        }
    }
}

AwakeTriggerEditor* AwakeSettingsView::editor() const {
    return m_sheet.editor();
}

// Null for a field that has no toggle on this page.
QCheckBox* AwakeSettingsView::optionToggle(bool AwakeOptions::*field) const {
    for (const auto& [member, toggle] : m_optionToggles) {
        if (member == field) {
            return toggle;
        }
    }
    return nullptr;
}

void AwakeSettingsView::showTriggers(const QList<AwakeTrigger>& triggers) {
    // An unset m_shown differs even from an empty list, so the first call gets through to showRows
    // with no triggers too.
    if (m_shown == triggers) {
        return;
    }
    m_shown = triggers;
    QList<QWidget*> rows;
    for (const AwakeTrigger& trigger : triggers) {
        rows.append(triggerRow(trigger));
    }
    m_list->showRows(rows);
}

QWidget* AwakeSettingsView::triggerRow(const AwakeTrigger& trigger) {
    QLabel* summary =
        settingsLabel(trigger.conditionSummary(m_lists ? applicationNamer(m_lists->current())
                                                       : AwakeCondition::ApplicationNamer()),
                      10, true, true);
    summary->setObjectName(QStringLiteral("summary"));
    // Room for two lines of text and 2 pixels more: a line spacing of 13 gives 28.
    summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
    // The colour sets apart a trigger without conditions, which isSavable would refuse.
    if (trigger.conditions.isEmpty()) {
        QPalette palette = summary->palette();
        palette.setColor(QPalette::WindowText, QColor(0xE0, 0x7A, 0x10));
        summary->setPalette(palette);
    }
    // The row's callbacks run after `trigger` may be gone, so they capture values. The switch
    // needs the id alone and acts on the stored trigger; the edit button opens the copy, which is
    // renewed whenever showTriggers makes the rows again.
    const QString id = trigger.id;
    const AwakeTrigger copy = trigger;
    return SettingsElementList::makeRow(
        trigger.id, trigger.isEnabled, trigger.name,
        {settingsLabel(trigger.name, 12, false), summary},
        localized(kModule, QStringLiteral("Düzenle")), this,
        [this, id](bool on) { setTriggerEnabled(id, on); }, [this, copy] { edit(copy); });
}

void AwakeSettingsView::addTrigger() {
    edit(newAwakeTrigger());
}

void AwakeSettingsView::edit(const AwakeTrigger& trigger) {
    // The sheet supplies the callbacks and this factory the dialog. The editor works on its own
    // copy of the trigger, and changes leave it through `save`.
    m_sheet.edit(trigger, [this](const AwakeTrigger& opened, auto save, auto cancel, auto remove) {
        return new AwakeTriggerEditor(opened, m_lists, std::move(save), std::move(cancel),
                                      std::move(remove), this);
    });
}

void AwakeSettingsView::setTriggerEnabled(const QString& id, bool isEnabled) {
    m_sheet.setEnabled(id, isEnabled);
}

} // namespace orvel
