#include "Platform/MediaPlayers/MediaPlayers.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QLocale>
#include <QMetaType>

namespace orvel {

namespace {

// A value inside a variant may still be wrapped once more (a variant of a variant) or, for maps
// nested in a variant, still be marshalled.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

std::optional<QVariantMap> dictionary(const QVariant& raw) {
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        return value.toMap();
    }
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}")) {
            return qdbus_cast<QVariantMap>(argument);
        }
    }
    return std::nullopt;
}

std::optional<QString> text(const QVariant& raw) {
    const QVariant value = unwrapped(raw);
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return std::nullopt;
    }
    return value.toString();
}

// A number as any integer or floating D-Bus type, or as text written the way people and some
// players write it: surrounding spaces or tabs, a decimal comma or point, nothing else.
std::optional<double> number(const QVariant& raw) {
    const QVariant value = unwrapped(raw);
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        QString written = value.toString();
        qsizetype start = 0;
        qsizetype end = written.size();
        const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
        while (start < end && isBlank(written.at(start))) {
            ++start;
        }
        while (end > start && isBlank(written.at(end - 1))) {
            --end;
        }
        written = written.mid(start, end - start).replace(u',', u'.');
        bool ok = false;
        const double parsed = QLocale::c().toDouble(written, &ok);
        return ok ? std::optional<double>(parsed) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<MediaPlaybackStatus> status(const QVariant& raw) {
    const auto written = text(raw);
    if (!written) {
        return std::nullopt;
    }
    if (*written == QLatin1String("Playing")) {
        return MediaPlaybackStatus::playing;
    }
    if (*written == QLatin1String("Paused")) {
        return MediaPlaybackStatus::paused;
    }
    if (*written == QLatin1String("Stopped")) {
        return MediaPlaybackStatus::stopped;
    }
    return std::nullopt;
}

QStringList artists(const QVariant& raw) {
    const QVariant value = unwrapped(raw);
    QStringList names;
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        names = value.toStringList();
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        names << value.toString();
    }
    names.removeAll(QString());
    return names;
}

} // namespace

MediaPlayerState mediaPlayerState(const QVariantMap& playerProperties) {
    MediaPlayerState state;
    state.status = status(playerProperties.value(QStringLiteral("PlaybackStatus")));
    state.positionMicroseconds = number(playerProperties.value(QStringLiteral("Position")));
    const auto metadata = dictionary(playerProperties.value(QStringLiteral("Metadata")));
    if (!metadata) {
        return state;
    }
    state.title = text(metadata->value(QStringLiteral("xesam:title")));
    state.artists = artists(metadata->value(QStringLiteral("xesam:artist")));
    state.album = text(metadata->value(QStringLiteral("xesam:album")));
    state.artUrl = text(metadata->value(QStringLiteral("mpris:artUrl")));
    state.lengthMicroseconds = number(metadata->value(QStringLiteral("mpris:length")));
    return state;
}

bool isMediaPlayerName(const QString& name) {
    return name.startsWith(QLatin1String(MediaPlayers::namePrefix)) &&
           name.size() > qsizetype(qstrlen(MediaPlayers::namePrefix));
}

} // namespace orvel
