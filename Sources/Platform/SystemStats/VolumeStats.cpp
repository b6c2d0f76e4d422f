/*
 * Finds how much room a file system has and what label it carries. readVolumeCapacity() takes
 * block counts from the system, has them turned into bytes and records the device number of the
 * path. readVolumeLabel() starts from such a number: it finds the mount that has it, resolves the
 * mount's source to a device node and looks for the label link that leads to the same node. Both
 * escape decoders collect bytes and read them as UTF-8 only at the end, because one character may
 * be spread over several escapes.
 */
#include "Platform/SystemStats/VolumeStats.h"

#include "Platform/SystemStats/KernelFile.h"
#include "Platform/SystemStats/TextFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace orvel {

namespace {

std::int64_t saturatingBytes(std::uint64_t blocks, std::uint64_t blockSize) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Dividing the limit avoids a product that could wrap before it is compared. With 4096-byte
    // blocks, counts above 2^51 − 1 give the largest value. The zero test keeps the division
    // valid, and the product is then 0.
    if (blockSize != 0 && blocks > largest / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}

int hexValue(char16_t character) {
    if (character >= u'0' && character <= u'9') {
        return character - u'0';
    }
    if (character >= u'a' && character <= u'f') {
        return character - u'a' + 10;
    }
    if (character >= u'A' && character <= u'F') {
        return character - u'A' + 10;
    }
    // Callers test for a negative value to tell that a character is no hex digit.
    return -1;
}

QString decodeOctalEscapes(QByteArrayView field) {
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        const char character = field[index];
        // All three digits must lie within the field; a backslash that starts no valid escape is
        // copied as it stands.
        if (character == '\\' && index + 3 < field.size()) {
            const char a = field[index + 1];
            const char b = field[index + 2];
            const char c = field[index + 3];
            // The first digit ends at 3 because \377 is 255, the largest byte. "\040" gives 0 * 64
            // + 4 * 8 + 0 = 32, a space.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                decoded.append(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                // These three and the loop's own step pass over the four characters of the escape.
                index += 3;
                continue;
            }
        }
        decoded.append(character);
    }
    return QString::fromUtf8(decoded);
}

std::optional<DeviceNumber> parseDeviceNumber(QByteArrayView field) {
    const qsizetype colon = field.indexOf(':');
    if (colon < 0) {
        return std::nullopt;
    }
    const auto major = parseUnsigned(field.first(colon));
    const auto minor = parseUnsigned(field.sliced(colon + 1));
    // "98:0" gives major 98 and minor 0. Both halves must fit the 32-bit fields they are cast to.
    if (!major || !minor || *major > 0xffffffffu || *minor > 0xffffffffu) {
        return std::nullopt;
    }
    return DeviceNumber{static_cast<std::uint32_t>(*major), static_cast<std::uint32_t>(*minor)};
}

} // namespace

VolumeCapacity volumeCapacity(std::uint64_t blocks, std::uint64_t freeBlocks,
                              std::uint64_t availableBlocks, std::uint64_t blockSize) {
    // With 1000 blocks, 300 free and 250 available, used is 700 and total is 950; the 50 reserved
    // blocks appear in neither. A free count above the block count gives 0 instead of wrapping
    // round.
    const std::uint64_t used = blocks > freeBlocks ? blocks - freeBlocks : 0;
    const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    // Compares by subtraction, since the sum itself could wrap.
    const std::uint64_t total = used > largest - availableBlocks ? largest : used + availableBlocks;
    VolumeCapacity capacity;
    capacity.free = saturatingBytes(availableBlocks, blockSize);
    capacity.total = saturatingBytes(total, blockSize);
    return capacity;
}

std::optional<VolumeCapacity> readVolumeCapacity(const QString& path) {
    const QByteArray nativePath = QFile::encodeName(path);
    struct statvfs volume {};
    struct stat file {};
    if (::statvfs(nativePath.constData(), &volume) != 0 ||
        ::stat(nativePath.constData(), &file) != 0) {
        return std::nullopt;
    }
    // statvfs counts its blocks in units of f_frsize; f_bsize stands in only when that is 0.
    const std::uint64_t blockSize = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    VolumeCapacity capacity =
        volumeCapacity(volume.f_blocks, volume.f_bfree, volume.f_bavail, blockSize);
    // Splits st_dev into the pair that mountinfo prints, so the two can be compared.
    capacity.device = {static_cast<std::uint32_t>(major(file.st_dev)),
                       static_cast<std::uint32_t>(minor(file.st_dev))};
    return capacity;
}

QList<VolumeMountEntry> parseMountInfo(QByteArrayView mountinfo) {
    // "36 35 98:0 /root /mnt rw,noatime master:1 - ext4 /dev/sda2 rw": any number of optional
    // fields stand before the lone "-".
    QList<VolumeMountEntry> mounts;
    LineReader lines(mountinfo);
    while (auto line = lines.next()) {
        FieldReader fields(*line);
        // Unused fields still have to be taken, as the reader knows a field only by its order.
        fields.next(); // mount ID
        fields.next(); // parent ID
        const auto device = fields.next();
        fields.next(); // root within the file system
        const auto mountPoint = fields.next();
        std::optional<QByteArrayView> field = fields.next();
        // If the line ends before a "-", `field` is left empty and the check below skips the line.
        // Further reads at the end of a line just return nothing, so all checks can wait until
        // then.
        while (field && *field != "-") {
            field = fields.next();
        }
        const auto type = fields.next();
        const auto source = fields.next();
        const auto number = device ? parseDeviceNumber(*device) : std::nullopt;
        if (!number || !mountPoint || !field || !type || !source) {
            continue;
        }
        mounts.append({*number, decodeOctalEscapes(*mountPoint), decodeOctalEscapes(*type),
                       decodeOctalEscapes(*source)});
    }
    return mounts;
}

QString decodeDeviceLinkName(QStringView name) {
    QByteArray bytes;
    const QByteArray utf8 = name.toUtf8();
    for (qsizetype index = 0; index < utf8.size(); ++index) {
        // "\x20" gives 2 * 16 + 0 = 32, a space. An escape that is cut short or has a character
        // other than a hex digit stays in the name unchanged.
        if (utf8[index] == '\\' && index + 3 < utf8.size() && utf8[index + 1] == 'x') {
            const int high = hexValue(static_cast<unsigned char>(utf8[index + 2]));
            const int low = hexValue(static_cast<unsigned char>(utf8[index + 3]));
            if (high >= 0 && low >= 0) {
                bytes.append(static_cast<char>(high * 16 + low));
                index += 3;
                continue;
            }
        }
        bytes.append(utf8[index]);
    }
    return QString::fromUtf8(bytes);
}

std::optional<QString> readVolumeLabel(DeviceNumber device, const SystemStatsRoots& roots) {
    QByteArray contents;
    if (!readKernelFile(QFile::encodeName(roots.proc + QStringLiteral("/self/mountinfo")),
                        contents)) {
        return std::nullopt;
    }
    const QString devicePrefix = QStringLiteral("/dev/");
    // The first mount with this device number settles the answer; later mounts of the same device
    // are not tried.
    for (const VolumeMountEntry& mount : parseMountInfo(contents)) {
        if (mount.device != device) {
            continue;
        }
        if (!mount.source.startsWith(devicePrefix)) {
            return std::nullopt;
        }
        // Puts the source under the configured dev folder and follows links to the real node, so
        // that a source which is itself a link still matches. The path is empty when the node does
        // not exist.
        const QString node = QFileInfo(roots.dev + u'/' + mount.source.sliced(devicePrefix.size()))
                                 .canonicalFilePath();
        if (node.isEmpty()) {
            return std::nullopt;
        }
        const QDir labels(roots.dev + QStringLiteral("/disk/by-label"));
        // The links lead to device nodes, which QDir lists only with QDir::System. A broken link
        // resolves to an empty path and cannot equal `node`, which is known not to be empty.
        for (const QFileInfo& link : labels.entryInfoList(QDir::Files | QDir::System)) {
            if (link.canonicalFilePath() == node) {
                return decodeDeviceLinkName(link.fileName());
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvel
