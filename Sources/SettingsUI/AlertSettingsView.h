#pragma once

#include "SettingsUI/SettingsComponents.h"

#include <QList>

namespace orvel {

class SettingsStore;

// The third tab: when the notice and the full-screen takeover come, how the takeover looks, the
// escalation after the start, when alerts stay silent and from when a meeting counts as
// imminent. Every control edits one field; the takeover's own rows are disabled (keeping their
// values) while the takeover is off.
class AlertSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view.
    explicit AlertSettingsView(SettingsStore& store, QWidget* parent = nullptr);

    // The rows that follow the takeover switch.
    [[nodiscard]] const QList<SettingRow*>& takeoverRows() const { return m_takeoverRows; }

private:
    void addNoticeSection();
    void addTakeoverSection();
    void addSilenceSection();
    void addThresholdSection();

    SettingsStore& m_store;
    QList<SettingRow*> m_takeoverRows;
};

} // namespace orvel
