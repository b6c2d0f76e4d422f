#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class NotchChip;
class NotchEmptyLine;
class NotchSymbol;
class NotchText;

// What the weather's views show, as the module publishes it after each change.
struct WeatherSnapshot {
    struct Reading {
        QString symbolName;
        // "21°"
        QString temperature;
        QString condition;
        // Old enough to be dimmed beside the notch.
        bool isStale = false;
        friend bool operator==(const Reading&, const Reading&) = default;
    };
    QString displayName;
    // The last reading; none before the first.
    std::optional<Reading> reading;
    // Why the module has no reading now; the expanded row shows it in place of the reading.
    std::optional<QString> unavailable;
    // The reason is a refused location and there is a way to the settings.
    bool offersLocationSettings = false;

    friend bool operator==(const WeatherSnapshot&, const WeatherSnapshot&) = default;
};

// The glyph beside the calm notch: the condition and the temperature, dimmed once old; empty
// before the first reading.
class WeatherGlyphView final : public QWidget {
    Q_OBJECT
public:
    explicit WeatherGlyphView(const WeatherSnapshot& snapshot, QWidget* parent = nullptr);
    void setSnapshot(const WeatherSnapshot& snapshot);

private:
    NotchSymbol* m_symbol;
    NotchText* m_temperature;
};

// The band of a significant change: the condition, the temperature and its description.
class WeatherEventView final : public QWidget {
    Q_OBJECT
public:
    explicit WeatherEventView(const WeatherSnapshot& snapshot, QWidget* parent = nullptr);
    void setSnapshot(const WeatherSnapshot& snapshot);

private:
    QWidget* m_row;
    NotchSymbol* m_symbol;
    NotchText* m_temperature;
    NotchText* m_condition;
};

// The expanded notch's row: the reason there is no reading (with "Ayarları aç" for a refused
// location), the reading, or a wait for the first. A reading counts as viewed once per view.
class WeatherExpandedView final : public QWidget {
    Q_OBJECT
public:
    // The most lines the row gives the reason it has no reading.
    static constexpr int reasonLines = 6;

    WeatherExpandedView(const WeatherSnapshot& snapshot, std::function<void()> openLocationSettings,
                        QWidget* parent = nullptr);
    void setSnapshot(const WeatherSnapshot& snapshot);

private:
    QWidget* m_unavailable;
    NotchText* m_unavailableName;
    NotchEmptyLine* m_reason;
    QWidget* m_settings;
    QWidget* m_reading;
    NotchSymbol* m_symbol;
    NotchText* m_temperature;
    NotchText* m_condition;
    QWidget* m_waiting;
    NotchText* m_waitingName;
    bool m_viewed = false;
};

} // namespace orvel
