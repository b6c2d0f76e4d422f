/*
 * Reads screen and keyboard light levels from a sysfs class tree. readBacklightLevel() lists the
 * usable devices, picks one of them and returns its brightness as a fraction; nothing is kept
 * between calls. An attribute that cannot be read travels up as an empty optional, so a broken
 * device drops out of the list instead of showing as dark.
 */
#include "Platform/Backlight/BacklightLevels.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace orvel {

namespace {

// Sysfs attributes are short; a bound keeps a strange file from being read whole.
constexpr qint64 attributeLimit = 64;

std::optional<QByteArray> readAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The kernel ends an attribute with a newline, which trimmed() takes off so that type names
    // compare equal.
    return file.read(attributeLimit).trimmed();
}

std::optional<std::int64_t> readNumber(const QString& path) {
    const std::optional<QByteArray> text = readAttribute(path);
    if (!text) {
        return std::nullopt;
    }
    // toLongLong() takes the text only as a whole: "12x" or an empty attribute clears ok and gives
    // nullopt, not 0.
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

int typeRank(const QString& type) {
    if (type == QLatin1String("firmware")) {
        return 0;
    }
    if (type == QLatin1String("platform")) {
        return 1;
    }
    if (type == QLatin1String("raw")) {
        return 2;
    }
    // An empty or unknown type ranks behind raw. Keyboard LEDs have no type, so they all tie here
    // and the first by name wins.
    return 3;
}

} // namespace

double BacklightDevice::level() const {
    if (maxBrightness <= 0) {
        return 0;
    }
    // The casts come before the division, since 30 / 120 in integers would be 0 instead of 0.25. A
    // brightness of 150 with a maximum of 120 is cut to 1.
    return std::clamp(static_cast<double>(brightness) / static_cast<double>(maxBrightness), 0.0,
                      1.0);
}

QList<BacklightDevice> readBacklightDevices(const QString& classRoot, BacklightKind kind) {
    const bool screen = kind == BacklightKind::screen;
    QDir folder(classRoot + (screen ? QStringLiteral("/backlight") : QStringLiteral("/leds")));
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QList<BacklightDevice> devices;
    for (const QString& name : names) {
        if (!screen && !name.contains(QLatin1String("kbd_backlight"))) {
            continue;
        }
        const QString path = folder.filePath(name);
        const auto brightness = readNumber(path + QStringLiteral("/brightness"));
        const auto maximum = readNumber(path + QStringLiteral("/max_brightness"));
        // !brightness asks whether a number was read, not whether it is 0: a light that is
        // switched off stays in the list with level 0.
        if (!brightness || !maximum || *maximum <= 0) {
            continue;
        }
        BacklightDevice device;
        device.name = name;
        if (screen) {
            device.type =
                QString::fromLatin1(readAttribute(path + QStringLiteral("/type")).value_or(""));
        }
        device.brightness = *brightness;
        device.maxBrightness = *maximum;
        devices.append(device);
    }
    return devices;
}

std::optional<BacklightDevice> preferredBacklightDevice(const QList<BacklightDevice>& devices) {
    if (devices.isEmpty()) {
        return std::nullopt;
    }
    // Devices come sorted by name, so a stable pick keeps the name order within a rank.
    return *std::min_element(devices.begin(), devices.end(),
                             [](const BacklightDevice& a, const BacklightDevice& b) {
                                 // With types raw, platform, platform the ranks are 2, 1, 1, and
                                 // min_element returns the first of the equal ones, the second
                                 // device.
                                 return typeRank(a.type) < typeRank(b.type);
                             });
}

std::optional<double> readBacklightLevel(BacklightKind kind, const QString& classRoot) {
    const auto device = preferredBacklightDevice(readBacklightDevices(classRoot, kind));
    if (!device) {
        return std::nullopt;
    }
    return device->level();
}

} // namespace orvel
