#include "DirarIvezuzIri/PrivilegedHelper.h"

#include "DirarIvezuzIri/ProtectedPaths.h"
#include "OrvelBase/Localization.h"
#include "Platform/FileSystem/PathStandardization.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace orvel {

namespace {

constexpr const char* textModule = "DirarIvezuzIri";

const QString requestKey = QStringLiteral("request");
const QString pathKey = QStringLiteral("path");
const QString tokenKey = QStringLiteral("token");
const QString versionKey = QStringLiteral("version");
const QString removedKey = QStringLiteral("removed");
const QString errorKey = QStringLiteral("error");

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> objectOf(const QByteArray& message) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

bool isProtected(const QString& standardized, const QStringList& protectedRoots) {
    return isPathSIPProtected(standardized, protectedRoots, sipExemptRoots);
}

} // namespace

QString PrivilegedHelperFailure::message() const {
    if (std::holds_alternative<NotInstalled>(value)) {
        return localized(
            textModule,
            QStringLiteral("Yönetici izni gerektiren silme bu kurulumda kullanılamıyor: "
                           "yardımcı servis kurulu değil. Diğer bütün engel türleri "
                           "yardımcı olmadan da çalışıyor."));
    }
    if (std::holds_alternative<DeniedByUser>(value)) {
        return localized(textModule,
                         QStringLiteral("Yardımcı servise izin verilmedi. Yönetici parolasıyla "
                                        "yeniden deneyebilirsin."));
    }
    return localizedFormat(textModule, QStringLiteral("Yardımcı servis kaydedilemedi: %@"),
                           {std::get<Registration>(value).description});
}

std::optional<QString> PrivilegedPathAllowlist::authorize(const QString& path, std::uint32_t user,
                                                          const QStringList& protectedRoots) {
    const QString standardized = standardizedPath(path);
    if (isProtected(standardized, protectedRoots)) {
        return std::nullopt;
    }
    QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_entries.insert(token, Entry{standardized, user});
    return token;
}

bool PrivilegedPathAllowlist::isAuthorized(const QString& path, const QString& token,
                                           std::uint32_t user,
                                           const QStringList& protectedRoots) const {
    const QString standardized = standardizedPath(path);
    const auto found = m_entries.constFind(token);
    if (found == m_entries.constEnd() || found->path != standardized || found->user != user) {
        return false;
    }
    return !isProtected(standardized, protectedRoots);
}

void PrivilegedPathAllowlist::consume(const QString& token) {
    m_entries.remove(token);
}

QByteArray HelperRequest::encoded() const {
    QJsonObject object;
    switch (kind) {
    case Kind::version:
        object.insert(requestKey, versionKey);
        break;
    case Kind::authorize:
        object.insert(requestKey, QStringLiteral("authorize"));
        object.insert(pathKey, path);
        break;
    case Kind::remove:
        object.insert(requestKey, QStringLiteral("remove"));
        object.insert(pathKey, path);
        object.insert(tokenKey, token);
        break;
    }
    return compact(object);
}

std::optional<HelperRequest> HelperRequest::decoded(const QByteArray& message) {
    const auto object = objectOf(message);
    if (!object) {
        return std::nullopt;
    }
    const QString request = object->value(requestKey).toString();
    const QJsonValue path = object->value(pathKey);
    const QJsonValue token = object->value(tokenKey);
    if (request == versionKey) {
        return HelperRequest{Kind::version, {}, {}};
    }
    if (request == QLatin1String("authorize") && path.isString()) {
        return HelperRequest{Kind::authorize, path.toString(), {}};
    }
    if (request == QLatin1String("remove") && path.isString() && token.isString()) {
        return HelperRequest{Kind::remove, path.toString(), token.toString()};
    }
    return std::nullopt;
}

QByteArray HelperReply::encoded() const {
    QJsonObject object;
    if (!version.isEmpty()) {
        object.insert(versionKey, version);
    }
    object.insert(tokenKey, token ? QJsonValue(*token) : QJsonValue());
    object.insert(removedKey, removed);
    object.insert(errorKey, error ? QJsonValue(*error) : QJsonValue());
    return compact(object);
}

std::optional<HelperReply> HelperReply::decoded(const QByteArray& message) {
    const auto object = objectOf(message);
    if (!object) {
        return std::nullopt;
    }
    HelperReply reply;
    reply.version = object->value(versionKey).toString();
    if (const QJsonValue token = object->value(tokenKey); token.isString()) {
        reply.token = token.toString();
    }
    reply.removed = object->value(removedKey).toBool();
    if (const QJsonValue error = object->value(errorKey); error.isString()) {
        reply.error = error.toString();
    }
    return reply;
}

} // namespace orvel
