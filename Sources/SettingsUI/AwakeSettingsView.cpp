#include "SettingsUI/AwakeSettingsView.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "SettingsUI/AwakeEditorRules.h"
#include "SettingsUI/AwakeTriggerEditor.h"
#include "SettingsUI/SettingsBinding.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvel {

namespace {
constexpr const char* kModule = "SettingsUI";
} // namespace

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
    QPointer<SettingsStore> weakStore(&m_store);
    for (const auto& row : rows) {
        auto* toggle = new QCheckBox;
        const auto field = row.field;
        followField<AwakeOptions>(m_store, &Settings::awakeOptions, toggle,
                                  [toggle, field](const AwakeOptions& shown) {
                                      const QSignalBlocker quiet(toggle);
                                      toggle->setChecked(shown.*field);
                                  });
        connect(toggle, &QCheckBox::toggled, toggle, [weakStore, field](bool on) {
            if (weakStore) {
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
    auto* list = new QWidget;
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    triggers->addRow(list);
    auto* addLine = new QWidget;
    auto* addLayout = new QHBoxLayout(addLine);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addStretch();
    m_addButton = new QPushButton(localized(kModule, QStringLiteral("Tetikleyici ekle")));
    connect(m_addButton, &QPushButton::clicked, this, &AwakeSettingsView::addTrigger);
    addLayout->addWidget(m_addButton);
    triggers->addRow(addLine);
    addContent(triggers);

    followField<QList<AwakeTrigger>>(
        m_store, &Settings::awakeTriggers, this,
        [this](const QList<AwakeTrigger>& stored) { showTriggers(stored); });
    if (m_lists) {
        // The rows name applications as their desktop entries do, once the lists are read.
        connect(m_lists.get(), &TriggerSystemLists::changed, this,
                [this] { renameApplications(); });
        m_lists->refresh();
    }
}

void AwakeSettingsView::renameApplications() {
    if (!m_shown) {
        return;
    }
    const AwakeCondition::ApplicationNamer named = applicationNamer(m_lists->current());
    for (qsizetype index = 0; index < m_rows.size() && index < m_shown->size(); ++index) {
        if (auto* summary = m_rows.at(index)->findChild<QLabel*>(QStringLiteral("summary"))) {
            summary->setText(m_shown->at(index).conditionSummary(named));
        }
    }
}

AwakeTriggerEditor* AwakeSettingsView::editor() const {
    return m_sheet.editor();
}

QCheckBox* AwakeSettingsView::optionToggle(bool AwakeOptions::*field) const {
    for (const auto& [member, toggle] : m_optionToggles) {
        if (member == field) {
            return toggle;
        }
    }
    return nullptr;
}

void AwakeSettingsView::showTriggers(const QList<AwakeTrigger>& triggers) {
    if (m_shown == triggers) {
        return;
    }
    m_shown = triggers;
    for (QWidget* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    if (m_empty != nullptr) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (triggers.isEmpty()) {
        m_empty = new QWidget;
        auto* column = new QVBoxLayout(m_empty);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(
            settingsLabel(localized(kModule, QStringLiteral("Henüz tetikleyici yok")), 11, true));
        column->addWidget(settingsLabel(
            localized(kModule, QStringLiteral("Örneğin: “Harici ekran bağlıyken ve güç adaptörü "
                                              "takılıyken uyanık kal.”")),
            10, true, true));
        m_listLayout->addWidget(m_empty);
        return;
    }
    for (const AwakeTrigger& trigger : triggers) {
        QWidget* row = triggerRow(trigger);
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
}

QWidget* AwakeSettingsView::triggerRow(const AwakeTrigger& trigger) {
    auto* row = new QWidget;
    row->setObjectName(trigger.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* toggle = new QCheckBox;
    toggle->setChecked(trigger.isEnabled);
    toggle->setAccessibleName(trigger.name);
    const QString id = trigger.id;
    connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) { setTriggerEnabled(id, on); });
    layout->addWidget(toggle);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(settingsLabel(trigger.name, 12, false));
    QLabel* summary =
        settingsLabel(trigger.conditionSummary(m_lists ? applicationNamer(m_lists->current())
                                                       : AwakeCondition::ApplicationNamer()),
                      10, true, true);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
    if (trigger.conditions.isEmpty()) {
        QPalette palette = summary->palette();
        palette.setColor(QPalette::WindowText, QColor(0xE0, 0x7A, 0x10));
        summary->setPalette(palette);
    }
    texts->addWidget(summary);
    layout->addLayout(texts, 1);
    auto* edit = new QPushButton(localized(kModule, QStringLiteral("Düzenle")));
    edit->setFlat(true);
    QFont small = edit->font();
    small.setPixelSize(11);
    edit->setFont(small);
    const AwakeTrigger copy = trigger;
    connect(edit, &QPushButton::clicked, this, [this, copy] { this->edit(copy); });
    layout->addWidget(edit);
    return row;
}

void AwakeSettingsView::addTrigger() {
    edit(newAwakeTrigger());
}

void AwakeSettingsView::edit(const AwakeTrigger& trigger) {
    m_sheet.edit(trigger, [this](const AwakeTrigger& opened, auto save, auto cancel, auto remove) {
        return new AwakeTriggerEditor(opened, m_lists, std::move(save), std::move(cancel),
                                      std::move(remove), this);
    });
}

void AwakeSettingsView::setTriggerEnabled(const QString& id, bool isEnabled) {
    m_sheet.setEnabled(id, isEnabled);
}

} // namespace orvel
