/*
 * Turns the kernel's mountinfo text into entries and answers questions about them: which mount
 * holds a path, whether a type is a network file system, and which loop device a source belongs
 * to. A line that cannot be parsed is dropped and the rest are kept. Entries stay in the order of
 * the text, which mountHolding relies on to prefer later mounts.
 */
#include "Platform/FileSystem/MountTable.h"

#include "Platform/FileSystem/PathStandardization.h"

#include <QFile>

namespace orvel {

namespace {

// Undoes the octal escapes that mountinfo uses for characters such as spaces: "\040" gives 4 * 8 =
// 32, a space. A backslash without three octal digits after it is kept as it stands. Bytes are
// collected first and decoded to text at the end, so a multi-byte character is never split.
QString decodeField(const QByteArray& field) {
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        const char character = field.at(index);
        if (character == '\\' && index + 3 < field.size()) {
            const QByteArray digits = field.mid(index + 1, 3);
            bool isNumber = true;
            int value = 0;
            for (const char digit : digits) {
                isNumber = isNumber && digit >= '0' && digit <= '7';
                value = value * 8 + (digit - '0');
            }
            if (isNumber) {
                decoded.append(static_cast<char>(value));
                index += 3;
                continue;
            }
        }
        decoded.append(character);
    }
    return QFile::decodeName(decoded);
}

} // namespace

std::vector<MountEntry> parseMountInfo(const QByteArray& text) {
    std::vector<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields…] - type source super
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so the type and source are located from the lone
        // "-". In "36 25 8:1 / /home rw shared:1 - ext4 /dev/sda1 rw" it is field 7, which puts
        // the type at 8 and the source at 9. It cannot come before field 6, as six fixed fields
        // precede it.
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size()) {
            continue;
        }
        const QList<QByteArray> device = fields.at(2).split(':');
        bool majorOk = false;
        bool minorOk = false;
        MountEntry entry;
        if (device.size() == 2) {
            entry.major = device.at(0).toUInt(&majorOk);
            entry.minor = device.at(1).toUInt(&minorOk);
        }
        if (!majorOk || !minorOk) {
            continue;
        }
        entry.mountPoint = decodeField(fields.at(4));
        entry.fileSystemType = decodeField(fields.at(separator + 1));
        entry.source = decodeField(fields.at(separator + 2));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MountEntry> readMountInfo(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives the same empty list as one without usable lines.
        return {};
    }
    // Files under /proc report no size: read until the end.
    return parseMountInfo(file.readAll());
}

bool isNetworkFileSystem(QStringView fileSystemType) {
    static const QStringList kinds = {
        QStringLiteral("nfs"),  QStringLiteral("nfs4"),  QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("sshfs"),
        QStringLiteral("9p"),   QStringLiteral("ceph"),
    };
    QStringView kind = fileSystemType;
    // FUSE types carry their kind after the dot, so "fuse.sshfs" is looked up as "sshfs".
    if (kind.startsWith(QLatin1String("fuse."))) {
        kind = kind.mid(5);
    }
    return kinds.contains(kind);
}

// Gives the whole loop device for a device or one of its partitions: "/dev/loop7" and
// "/dev/loop7p2" both give "/dev/loop7". Other sources give an empty string, "/dev/loop-control"
// among them because no digit follows the prefix.
QString loopDeviceOf(QStringView source) {
    const QLatin1String prefix("/dev/loop");
    if (!source.startsWith(prefix)) {
        return {};
    }
    qsizetype index = prefix.size();
    const qsizetype numberStart = index;
    while (index < source.size() && source.at(index).isDigit()) {
        ++index;
    }
    if (index == numberStart) {
        return {};
    }
    const QStringView device = source.left(index);
    if (index == source.size()) {
        return device.toString();
    }
    // A partition: "p" and a number.
    if (source.at(index) != QLatin1Char('p') || index + 1 == source.size()) {
        return {};
    }
    for (qsizetype digit = index + 1; digit < source.size(); ++digit) {
        if (!source.at(digit).isDigit()) {
            return {};
        }
    }
    return device.toString();
}

bool isLoopDevice(QStringView source) {
    return !loopDeviceOf(source).isEmpty();
}

// Mount points that hold the same path lie inside one another, so the longest is the innermost:
// for "/home/u/x", "/home" beats "/". A given device limits the choice to its own mounts.
std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& mounts, QStringView path,
                                       std::optional<std::pair<quint32, quint32>> device) {
    const MountEntry* closest = nullptr;
    const MountEntry* lastOfDevice = nullptr;
    for (const MountEntry& entry : mounts) {
        const bool isOfDevice =
            !device || (entry.major == device->first && entry.minor == device->second);
        if (!isOfDevice) {
            continue;
        }
        lastOfDevice = &entry;
        // Of two mounts on one point the later one covers the earlier: keep the later.
        if (isSameOrBeneath(path, entry.mountPoint) &&
            (!closest || entry.mountPoint.size() >= closest->mountPoint.size())) {
            closest = &entry;
        }
    }
    if (closest) {
        return *closest;
    }
    // No mount point of the device holds the path, but its last mount still tells the file system
    // type and source. Without a device there is nothing to fall back on.
    if (device && lastOfDevice) {
        return *lastOfDevice;
    }
    return std::nullopt;
}

} // namespace orvel
