#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchNotification.h"
#include "NotchModules/Notifications/NotificationBandView.h"
#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

// The application's own notices in the notch: the current one in the hint band with its buttons
// for a few seconds, and the notices of this run (newest first, at most 20, kept in memory only)
// in a pane. It never shows other applications' notifications.
class NotificationsModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr qsizetype historyLimit = 20;
    // How long a notice stays in the band: longer when it offers buttons.
    static constexpr TimeInterval durationWithActions = 8;
    static constexpr TimeInterval durationWithoutActions = 4;
    static constexpr double paneWidth = 760;
    static constexpr double paneHeight = 300;

    explicit NotificationsModule(Scheduler& scheduler, QObject* parent = nullptr);
    ~NotificationsModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    // The same as dismiss(); the history stays.
    void deactivate() override { dismiss(); }
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;

    // MARK: notices
    // Makes the notice current, puts it at the front of the history (replacing one with the
    // same id) and asks for the band for the notice's own time. A notice presented while the
    // module is off is still recorded; the registry just shows no band for it.
    void present(const NotchNotification& notification);
    // Puts the notice at the front of the history (replacing one with the same id) without
    // making it current or asking for the band: for notices another module already shows.
    void record(const NotchNotification& notification);
    // Ends the current notice at once; the history stays.
    void dismiss();
    // Empties the history; the current notice is left alone.
    void clearHistory();
    // A button of the band: reports (notice id, action id) and dismisses.
    void choose(const QString& actionID);

    [[nodiscard]] const std::optional<NotchNotification>& current() const { return m_current; }
    [[nodiscard]] const QList<NotchNotification>& history() const { return m_history; }
    [[nodiscard]] bool isDismissalPending() const { return m_dismissTask.isPending(); }

    [[nodiscard]] const std::function<void(const QString&, const QString&)>& onAction() const {
        return m_onAction;
    }
    void setOnAction(std::function<void(const QString& id, const QString& action)> onAction) {
        m_onAction = std::move(onAction);
    }

    // The band request for a notice: 8 s with buttons, 4 s without.
    [[nodiscard]] static NotchEvent event(const NotchNotification& notification);

private:
    void addToHistory(const NotchNotification& notification);

    Scheduler& m_scheduler;
    QString m_displayName;
    std::optional<NotchNotification> m_current;
    QList<NotchNotification> m_history;
    std::function<void(const QString&, const QString&)> m_onAction;
    TaskHandle m_dismissTask;
};

} // namespace orvel
