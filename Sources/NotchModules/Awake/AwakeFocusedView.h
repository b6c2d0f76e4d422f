#pragma once

#include "AwakeKit/PowerAssertionKind.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/AwakeSession.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class AwakeNotchModule;
class NotchChip;
class NotchText;

// The keep-awake module's large pane. Left: the running session (its figure, reason, the
// assertions held and the "+30 dk" and "Bitir" pills) or the note that the machine sleeps as
// usual. Right: every way to start a session (a preset, until a time, while an application
// runs) and the three options of the sessions the module starts. It keeps no session state: it
// reads the module and its controller, follows the controller at once and ticks once a second
// while shown; the chosen time and application live as long as the pane.
class AwakeFocusedView final : public QWidget {
    Q_OBJECT

public:
    AwakeFocusedView(AwakeNotchModule& module, QWidget* parent = nullptr);

    // The line of one held assertion kind.
    [[nodiscard]] static QString label(PowerAssertionKind kind);

    // Brings the left column up to the module's clock: the figure changes in place, and the
    // column is built anew only when what it shows changes (a session starts or ends, its reason,
    // the kinds held, whether it can be extended).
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
    // What the left column's widgets stand for; the figure's text is not part of it.
    struct LeadingShape {
        bool active = false;
        std::optional<QString> reason;
        std::vector<PowerAssertionKind> held;
        bool extends = false;
        friend bool operator==(const LeadingShape&, const LeadingShape&) = default;
    };

    [[nodiscard]] LeadingShape leadingShape() const;
    void buildLeadingColumn();
    [[nodiscard]] QWidget* buildTrailingColumn();
    void refreshApplicationRow();
    void refreshToggles();

    AwakeNotchModule& m_module;
    QVBoxLayout* m_leading;
    std::optional<LeadingShape> m_leadingShape;
    NotchText* m_figure = nullptr;
    QTimer m_tick;
    Date m_untilDate;
    QString m_selectedApp;
    QTimeEdit* m_timePicker = nullptr;
    QToolButton* m_appMenu = nullptr;
    NotchChip* m_appStart = nullptr;
    QCheckBox* m_toggles[3] = {};
};

} // namespace orvel
