#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace orvel {

class NotchSymbol;
class NotchText;

// What the system display's views show, as the module publishes it after each change.
struct SystemHUDSnapshot {
    struct Reading {
        QString symbolName;
        // 0 to 1 (0 while muted); none when no level was read: the quantity's title and trend
        // stand in its place.
        std::optional<double> level;
        QString title;
        std::optional<QString> trendSymbol;
        friend bool operator==(const Reading&, const Reading&) = default;
    };
    std::optional<Reading> reading;
    // Why the media keys are not followed.
    std::optional<QString> unavailable;
    // The reason is a refused permission: the notice offers to ask, to open the settings and to
    // try again.
    bool offersPermission = false;

    friend bool operator==(const SystemHUDSnapshot&, const SystemHUDSnapshot&) = default;
};

// The level of the event band: a track and a fill from the leading edge.
class SystemHUDLevelBar final : public QWidget {
    Q_OBJECT
public:
    explicit SystemHUDLevelBar(double level, QWidget* parent = nullptr);
    [[nodiscard]] double level() const { return m_level; }
    void setLevel(double level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = -1;
};

// The band of a key press: the quantity's symbol and its level, or its title and trend.
class SystemHUDEventView final : public QWidget {
    Q_OBJECT
public:
    explicit SystemHUDEventView(const SystemHUDSnapshot& snapshot, QWidget* parent = nullptr);
    void setSnapshot(const SystemHUDSnapshot& snapshot);

private:
    NotchSymbol* m_symbol;
    SystemHUDLevelBar* m_level;
    NotchText* m_title;
    NotchSymbol* m_trend;
};

// The expanded notch's notice that the media keys are not followed, and why; for a refused
// permission with its three buttons. Empty while the keys are followed.
class SystemHUDExpandedView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> requestPermission;
        std::function<void()> openSettings;
        std::function<void()> retry;
    };

    SystemHUDExpandedView(const SystemHUDSnapshot& snapshot, Actions actions,
                          QWidget* parent = nullptr);
    void setSnapshot(const SystemHUDSnapshot& snapshot);

private:
    QWidget* m_notice;
    NotchText* m_reason;
    QList<QPushButton*> m_buttons;
};

} // namespace orvel
