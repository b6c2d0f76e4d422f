#include "SettingsUI/ShortcutSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvel {

namespace {
constexpr const char* kModule = "SettingsUI";
} // namespace

QMap<QString, ShortcutBinding> shortcutsWith(QMap<QString, ShortcutBinding> shortcuts,
                                             const QString& actionID,
                                             std::optional<ShortcutBinding> binding) {
    if (binding) {
        shortcuts.insert(actionID, *binding);
    } else {
        shortcuts.remove(actionID);
    }
    return shortcuts;
}

ShortcutSettingsView::ShortcutSettingsView(SettingsStore& store, QHash<QString, QString> failures,
                                           QList<std::pair<QString, QString>> actions,
                                           QWidget* parent)
    : SettingsPage(parent)
    , m_store(store) {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Klavye kısayolları")),
        localized(kModule, QStringLiteral("Kısayollar sistem genelinde çalışır ve hiçbir izin "
                                          "gerektirmez. Kaydedilemeyen bir kısayol varsa "
                                          "nedeni burada yazar.")));
    if (actions.isEmpty()) {
        section->addRow(settingsLabel(
            localized(kModule, QStringLiteral("Kısayol atanabilen eylem yok")), 11, true));
    }
    for (const auto& [id, name] : std::as_const(actions)) {
        section->addRow(actionRow(id, name, failures));
    }
    addContent(section);
}

ShortcutRecorder* ShortcutSettingsView::recorder(const QString& actionID) const {
    return m_recorders.value(actionID, nullptr);
}

QLabel* ShortcutSettingsView::failureLabel(const QString& actionID) const {
    return m_failureLabels.value(actionID, nullptr);
}

QWidget* ShortcutSettingsView::actionRow(const QString& id, const QString& name,
                                         const QHash<QString, QString>& failures) {
    auto* row = new QWidget;
    row->setObjectName(id);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);

    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(settingsLabel(name, 12, false));
    line->addStretch(1);
    line->addSpacing(12);
    QPointer<SettingsStore> weakStore(&m_store);
    auto* recorder =
        new ShortcutRecorder(std::nullopt, [weakStore, id](std::optional<ShortcutBinding> binding) {
            if (weakStore) {
                weakStore->set(&Settings::shortcuts,
                               shortcutsWith(weakStore->value(&Settings::shortcuts), id, binding));
            }
        });
    followField<QMap<QString, ShortcutBinding>>(
        m_store, &Settings::shortcuts, recorder,
        [recorder, id](const QMap<QString, ShortcutBinding>& shortcuts) {
            const auto entry = shortcuts.constFind(id);
            recorder->setBinding(entry != shortcuts.constEnd()
                                     ? std::optional<ShortcutBinding>(*entry)
                                     : std::nullopt);
        });
    m_recorders.insert(id, recorder);
    line->addWidget(recorder);
    lines->addLayout(line);

    if (const auto failure = failures.constFind(id); failure != failures.constEnd()) {
        QLabel* label = settingsLabel(*failure, 10, false, true);
        QPalette orange = label->palette();
        orange.setColor(QPalette::WindowText, QColor(0xff, 0x95, 0x00));
        label->setPalette(orange);
        lines->addWidget(label);
        m_failureLabels.insert(id, label);
    }
    return row;
}

} // namespace orvel
