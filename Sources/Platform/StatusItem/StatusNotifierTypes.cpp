/*
 * Converts item pictures between QImage and the bus layout, and teaches Qt's D-Bus layer to write
 * and read the picture and tool tip structures. Each pair of stream operators must list the
 * members in the same order, because that order is the D-Bus signature. The operators take effect
 * for property values and variants once registerStatusNotifierTypes() has run.
 */
#include "Platform/StatusItem/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

#include <mutex>

namespace orvel {

// A null image has width and height 0 and so gives an empty picture.
StatusNotifierIconPixmap statusNotifierIconPixmap(const QImage& image) {
    // Settles on 32-bit pixels with alpha that is not premultiplied, so the loop below can read
    // each one as a quint32.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierIconPixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    pixmap.argb.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Puts alpha first whatever the host's byte order: 0x80FF0000 becomes the bytes 80 FF
            // 00 00.
            qToBigEndian(row[x], out);
            out += 4;
        }
    }
    return pixmap;
}

QImage imageFromStatusNotifierIconPixmap(const StatusNotifierIconPixmap& pixmap) {
    // The data may come from another process, so its length must match the size exactly before the
    // loop reads it: 22 x 22 needs 1936 bytes. Widening to qsizetype first keeps the product from
    // overflowing an int.
    if (pixmap.width <= 0 || pixmap.height <= 0 ||
        pixmap.argb.size() != qsizetype(pixmap.width) * pixmap.height * 4) {
        return {};
    }
    QImage image(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    const auto* in = reinterpret_cast<const uchar*>(pixmap.argb.constData());
    for (int y = 0; y < pixmap.height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < pixmap.width; ++x) {
            row[x] = qFromBigEndian<quint32>(in);
            in += 4;
        }
    }
    return image;
}

void registerStatusNotifierTypes() {
    static std::once_flag once;
    // Concurrent callers wait here until the first one has finished registering.
    std::call_once(once, [] {
        qDBusRegisterMetaType<StatusNotifierIconPixmap>();
        qDBusRegisterMetaType<StatusNotifierIconPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
    });
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierIconPixmap& pixmap) {
    argument.beginStructure();
    // Two qint32 and a QByteArray marshal as i, i and ay, which makes up (iiay).
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierIconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    // The icon name and pictures come before the texts, as in the signature; swapping members
    // would break the exchange with hosts.
    argument >> toolTip.iconName >> toolTip.iconPixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

} // namespace orvel
