#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvel {

class CalendarStore;
class SettingsStore;

// One line of the welcome step's promises: a system symbol and its (localized) text.
struct OnboardingPromise {
    QString symbolName;
    QString text;

    // The four promises, in their order, looked up anew on each call.
    [[nodiscard]] static QList<OnboardingPromise> all();

    friend bool operator==(const OnboardingPromise&, const OnboardingPromise&) = default;
};

// The first-run walk-through in four steps: welcome, calendar access, notification permission
// and the first alert choices, with a navigation bar below. It asks the platform for nothing:
// the two permission requests and finishing are the callbacks it is given. It writes the three
// choices of its last step itself and reports when it is started, finished or abandoned (closed
// before finishing). A permission answer that arrives after the user moved on still sets its
// step's granted line.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    // Asks for a permission and answers whether it is granted now.
    using PermissionRequest = std::function<void(std::function<void(bool granted)>)>;

    enum Step { welcome = 0, calendar = 1, notifications = 2, alertStyle = 3 };

    // `store` and `calendarStore` outlive the view.
    OnboardingView(SettingsStore& store, CalendarStore& calendarStore,
                   PermissionRequest onRequestCalendarAccess,
                   PermissionRequest onRequestNotifications, std::function<void()> onFinish,
                   QWidget* parent = nullptr);

    [[nodiscard]] int step() const { return m_step; }
    [[nodiscard]] bool calendarGranted() const { return m_calendarGranted; }
    // The calendar step's line on where calendars come from.
    [[nodiscard]] QLabel* calendarSources() const { return m_calendarSources; }
    [[nodiscard]] bool notificationsGranted() const { return m_notificationsGranted; }
    [[nodiscard]] bool didFinish() const { return m_didFinish; }

    // Tells whether no tray shows the application's item (GNOME Shell without a
    // StatusNotifierItem host): the last step then says where the countdown is and what shows the
    // tray item. Asked each time that step is shown, as the tray may be found late.
    void setTrayMissing(std::function<bool()> trayMissing);
    // The last step's line on the missing tray.
    [[nodiscard]] QLabel* trayNote() const { return m_trayNote; }

    [[nodiscard]] QPushButton* backButton() const { return m_back; }
    [[nodiscard]] QPushButton* primaryButton() const { return m_primary; }
    // The permission button of the calendar or notification step.
    [[nodiscard]] QPushButton* permissionButton(Step step) const;
    // The green line of the calendar or notification step.
    [[nodiscard]] QWidget* grantedLine(Step step) const;
    // The colours of the four step dots, in step order.
    [[nodiscard]] QList<QColor> dotColors() const;
    [[nodiscard]] QWidget* stepWidget(Step step) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeWelcomeStep();
    QWidget* makePermissionStep(const QString& symbol, const QString& title, const QString& body,
                                const QString& grantedText, const QString& buttonTitle, Step step);
    QWidget* makeAlertStyleStep();
    QWidget* makeNavigationBar();
    void setStep(int step);
    void primaryPressed();
    void requestPermission(Step step);
    void showGranted();

    SettingsStore& m_store;
    CalendarStore& m_calendarStore;
    PermissionRequest m_onRequestCalendarAccess;
    PermissionRequest m_onRequestNotifications;
    std::function<void()> m_onFinish;
    std::function<bool()> m_trayMissing;

    int m_step = welcome;
    bool m_calendarGranted = false;
    bool m_notificationsGranted = false;
    bool m_didFinish = false;
    bool m_appeared = false;

    QStackedWidget* m_steps = nullptr;
    QWidget* m_dots = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_primary = nullptr;
    QPushButton* m_calendarButton = nullptr;
    QPushButton* m_notificationButton = nullptr;
    QWidget* m_calendarGrantedLine = nullptr;
    QLabel* m_calendarSources = nullptr;
    QWidget* m_notificationsGrantedLine = nullptr;
    QLabel* m_trayNote = nullptr;
};

} // namespace orvel
