#pragma once

#include "AwakeKit/PowerAssertionKind.h"
#include "NotchModules/Awake/AwakeExpandedView.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/AwakeSession.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QTimeEdit;
class QLabel;
class QToolButton;

namespace orvel {

class NotchChip;
class NotchText;
class OvMonoLabel;

// The keep-awake module's large pane. Left: the running session (its figure, reason, the
// assertions held and the "+30 dk" and "Bitir" pills) or the note that the machine sleeps as
// usual. Right: every way to start a session (a preset, until a time, while an application
// runs) and the three options of the sessions the module starts. It keeps no session state: it
// shows the module's snapshot in the widgets it keeps and reads a new one once a second while
// shown; the chosen time and application live as long as the pane.
class AwakeFocusedView final : public QWidget {
    Q_OBJECT

public:
    AwakeFocusedView(const AwakeSnapshot& snapshot, AwakeActions actions,
                     QWidget* parent = nullptr);

    // The line of one held assertion kind.
    [[nodiscard]] static QString label(PowerAssertionKind kind);

    void setSnapshot(const AwakeSnapshot& snapshot);
    // Reads the session anew, as each second does.
    void refresh();

    [[nodiscard]] Date untilDate() const { return m_untilDate; }
    // Keeps the day of the chosen moment and takes the hour and minute of `time` (local).
    void setUntilTime(const QTime& time);
    [[nodiscard]] const QString& selectedApp() const { return m_selectedApp; }
    void selectApp(const QString& bundleIdentifier);
    // "Seç" with no choice; the chosen application's name, or its identifier once it quit.
    [[nodiscard]] QString selectedAppLabel() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] QWidget* buildLeadingColumn();
    [[nodiscard]] QWidget* buildTrailingColumn();
    void apply();
    void refreshApplicationRow();

    AwakeSnapshot m_snapshot;
    AwakeActions m_actions;
    NotchText* m_figure = nullptr;
    NotchText* m_idleNote = nullptr;
    OvMonoLabel* m_reason = nullptr;
    // One line per kind, in raw-value order; the held ones show.
    std::vector<std::pair<PowerAssertionKind, QWidget*>> m_held;
    QWidget* m_pills = nullptr;
    QWidget* m_extend = nullptr;
    QTimer m_tick;
    Date m_untilDate;
    QString m_selectedApp;
    QTimeEdit* m_timePicker = nullptr;
    QToolButton* m_appMenu = nullptr;
    NotchChip* m_appStart = nullptr;
    QCheckBox* m_toggles[3] = {};
};

} // namespace orvel
