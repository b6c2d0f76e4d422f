#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// Which light a level is about.
enum class BacklightKind {
    // The built-in screen's backlight (/sys/class/backlight).
    screen,
    // The keyboard's illumination (/sys/class/leds/*kbd_backlight*).
    keyboard,
};

// One device the kernel offers for a kind of light.
struct BacklightDevice {
    // The folder's name ("intel_backlight", "tpacpi::kbd_backlight").
    QString name;
    // The kernel's kind of backlight control ("firmware", "platform", "raw"); empty for LEDs.
    QString type;
    std::int64_t brightness = 0;
    std::int64_t maxBrightness = 0;

    // brightness ÷ max, limited to 0...1.
    [[nodiscard]] double level() const;

    friend bool operator==(const BacklightDevice&, const BacklightDevice&) = default;
};

// The usable devices of `kind` under `classRoot` (the kernel's /sys/class, or a fixture tree of
// the same shape), sorted by name. A device whose brightness or maximum cannot be read as a whole
// number, or whose maximum is 0 or less, is left out: it has no level to show.
[[nodiscard]] QList<BacklightDevice> readBacklightDevices(const QString& classRoot,
                                                          BacklightKind kind);

// The device a person means by "the brightness" among several: for the screen the firmware
// control before the platform's before a raw one (the raw one of a hybrid laptop often drives
// no panel at all), then by name; for the keyboard the first by name. None without devices.
[[nodiscard]] std::optional<BacklightDevice>
preferredBacklightDevice(const QList<BacklightDevice>& devices);

// The current level of `kind` from 0 to 1; none when the machine has no usable device.
[[nodiscard]] std::optional<double>
readBacklightLevel(BacklightKind kind, const QString& classRoot = QStringLiteral("/sys/class"));

} // namespace orvel
