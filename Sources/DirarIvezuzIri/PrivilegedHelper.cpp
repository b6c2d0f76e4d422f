/*
 * Holds what both ends of the helper's socket share: the JSON form of requests and replies, the
 * path rules, the texts for failures and the in-memory list of removal tokens. A request is
 * decoded only when its path can be judged; authorize then standardizes the path, checks it
 * against the protected roots and stores it under a new token. isAuthorized checks path, user and
 * protection again, but leaves the token usable, so the caller has to end it with consume. Tokens
 * live in a hash for lookup and in a list for their age, and both must change together.
 */
#include "DirarIvezuzIri/PrivilegedHelper.h"

#include "DirarIvezuzIri/ProtectedPaths.h"
#include "DirarIvezuzIri/Texts.h"
#include "OrvelBase/Localization.h"
#include "Platform/FileSystem/PathStandardization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <utility>

namespace orvel {

namespace {

// Encoders and decoders share these keys, so the two directions cannot drift apart. versionKey is
// also the value of "request" when the version is asked for.
const QString requestKey = QStringLiteral("request");
const QString pathKey = QStringLiteral("path");
const QString tokenKey = QStringLiteral("token");
const QString versionKey = QStringLiteral("version");
const QString removedKey = QStringLiteral("removed");
const QString errorKey = QStringLiteral("error");
const QString refusalKey = QStringLiteral("refusal");

// The refusals as they travel.
constexpr std::pair<PrivilegedRefusal, const char*> refusalNames[] = {
    {PrivilegedRefusal::protectedPlace, "protectedPlace"},
    {PrivilegedRefusal::otherUsersItem, "otherUsersItem"},
    {PrivilegedRefusal::holdsOtherUsersEntries, "holdsOtherUsersEntries"},
    {PrivilegedRefusal::homeFolder, "homeFolder"},
    {PrivilegedRefusal::outsideOwnFolders, "outsideOwnFolders"},
    {PrivilegedRefusal::notAllowed, "notAllowed"},
    {PrivilegedRefusal::requesterChanged, "requesterChanged"},
    {PrivilegedRefusal::busy, "busy"},
    {PrivilegedRefusal::mountPoint, "mountPoint"},
    {PrivilegedRefusal::linkedElsewhere, "linkedElsewhere"},
    {PrivilegedRefusal::changedSinceAsked, "changedSinceAsked"},
    {PrivilegedRefusal::notFound, "notFound"},
};

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// None for a syntax error and for valid JSON that is not an object, such as an array. An empty
// object passes, so callers must expect missing fields.
std::optional<QJsonObject> objectOf(const QByteArray& message) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// Expects a path that went through standardizedPath already, as both callers ensure.
bool isProtected(const QString& standardized, const QStringList& protectedRoots) {
    return isPathSIPProtected(standardized, protectedRoots, sipExemptRoots);
}

} // namespace

QString message(PrivilegedRefusal refusal) {
    switch (refusal) {
    case PrivilegedRefusal::protectedPlace:
        return localized(textModule,
                         QStringLiteral("Sistemin korunan bir yerinde; yönetici yetkisiyle de "
                                        "silinmez."));
    case PrivilegedRefusal::otherUsersItem:
        return localized(textModule,
                         QStringLiteral("Başka bir kullanıcıya ait; yönetici yetkisiyle yalnızca "
                                        "senin öğelerin silinir."));
    case PrivilegedRefusal::holdsOtherUsersEntries:
        return localized(textModule,
                         QStringLiteral("İçinde başka bir kullanıcıya ait öğeler var; yönetici "
                                        "yetkisiyle yalnızca senin öğelerin silinir."));
    case PrivilegedRefusal::homeFolder:
        return localized(textModule,
                         QStringLiteral("Ev klasörün bütünüyle silinmez; içindekileri ayrı ayrı "
                                        "seçebilirsin."));
    case PrivilegedRefusal::outsideOwnFolders:
        return localized(textModule,
                         QStringLiteral("Sistemin öğesi ve senin klasörlerinden birinde değil; "
                                        "yönetici yetkisiyle silinmez."));
    case PrivilegedRefusal::notAllowed:
        return localized(textModule, QStringLiteral("Yönetici izin vermedi."));
    case PrivilegedRefusal::requesterChanged:
        return localized(textModule,
                         QStringLiteral("İzni isteyen süreç artık çalışmıyor; yeniden dene."));
    case PrivilegedRefusal::busy:
        return localized(textModule,
                         QStringLiteral("Yöneticinin yanıtını bekleyen çok fazla istek var; "
                                        "biraz sonra yeniden dene."));
    case PrivilegedRefusal::mountPoint:
        return localized(textModule, QStringLiteral("Başka bir birim bağlı: önce ayır."));
    case PrivilegedRefusal::linkedElsewhere:
        return localized(textModule,
                         QStringLiteral("Senin olmayan bir öğe başka bir yerde de bağlı; yönetici "
                                        "yetkisiyle silinmez."));
    case PrivilegedRefusal::changedSinceAsked:
        return localized(textModule,
                         QStringLiteral("Yöneticiye sorulduğundan beri değişti; sorulmayan öğeler "
                                        "silinmedi."));
    case PrivilegedRefusal::notFound:
        return localized(textModule,
                         QStringLiteral("Yardımcı servis bu öğeyi bulamadı; yalnızca senin "
                                        "oturumunda bağlı bir birimde olabilir."));
    }
    // Reached only for a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new refusal has no text.
    return {};
}

// A binary search, so `announced` must be sorted. The result points into the caller's vector and
// is valid only while that is neither changed nor destroyed.
const AnnouncedEntry* findAnnounced(const AnnouncedEntries& announced, std::uint64_t device,
                                    std::uint64_t inode) {
    // Zero is the smallest link count, so the probe sorts at or before the entry sought: {8, 42,
    // 0} finds {8, 42, 3}. The device and inode are compared afterwards, because the search may
    // also land on the next larger entry.
    const auto found = std::ranges::lower_bound(announced, AnnouncedEntry{device, inode, 0});
    return found != announced.end() && found->device == device && found->inode == inode ? &*found
                                                                                        : nullptr;
}

bool isJudgeablePath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return false;
    }
    const QByteArray encoded = QFile::encodeName(path);
    // PATH_MAX counts the terminating NUL, hence "less than": with 4096, a path of 4095 bytes
    // passes and one of 4096 does not. Decoding back must give the same text; a character the
    // encoding cannot hold would otherwise name another file than the one checked.
    return encoded.size() < PATH_MAX && !encoded.contains('\0') &&
           QFile::decodeName(encoded) == path;
}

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
    // Registration is the only alternative left here, so std::get cannot meet another of the
    // three; its description replaces %@.
    return localizedFormat(textModule, QStringLiteral("Yardımcı servis kaydedilemedi: %@"),
                           {std::get<Registration>(value).description});
}

// A bound of zero or less counts as 1: authorize makes room before it inserts, so the newest token
// is kept in any case.
PrivilegedPathAllowlist::PrivilegedPathAllowlist(qsizetype perIssuer, qsizetype total)
    : m_perIssuer(qMax<qsizetype>(perIssuer, 1))
    , m_total(qMax<qsizetype>(total, 1)) {}

std::optional<QString> PrivilegedPathAllowlist::authorize(const QString& path, std::uint32_t user,
                                                          const QStringList& protectedRoots,
                                                          std::uint64_t issuer,
                                                          AnnouncedEntries announced) {
    // Both refusals come before any eviction, so a path that is turned down costs nobody a token.
    if (!isJudgeablePath(path)) {
        return std::nullopt;
    }
    const QString standardized = standardizedPath(path);
    if (isProtected(standardized, protectedRoots)) {
        return std::nullopt;
    }
    const auto issuedBy = [&](const QString& token) {
        return m_entries.value(token).issuer == issuer;
    };
    // The issuer's own bound comes first: a full issuer loses its own oldest token, which also
    // frees a place in the total. With bounds of 8 and 256, an issuer's ninth token replaces its
    // first, even when all 256 places are taken.
    if (std::count_if(m_order.cbegin(), m_order.cend(), issuedBy) >= m_perIssuer) {
        dropOldest(issuer);
    }
    if (m_entries.size() >= m_total) {
        // Without an issuer, the oldest token of all goes, whoever holds it.
        dropOldest(std::nullopt);
    }
    // Lookups compare case, so the token must come back exactly as issued, in upper case.
    QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The standardized path is stored, not the text asked for; isAuthorized standardizes its path
    // too before comparing.
    m_entries.insert(token, Entry{standardized, user, issuer, std::move(announced)});
    m_order.append(token);
    return token;
}

// Walks from the oldest token and removes the first match from both containers; nothing happens
// when the issuer holds none.
void PrivilegedPathAllowlist::dropOldest(const std::optional<std::uint64_t>& issuer) {
    for (auto token = m_order.begin(); token != m_order.end(); ++token) {
        if (!issuer || m_entries.value(*token).issuer == *issuer) {
            m_entries.remove(*token);
            // Erasing invalidates the iterator, so the loop must end here.
            m_order.erase(token);
            return;
        }
    }
}

bool PrivilegedPathAllowlist::isAuthorized(const QString& path, const QString& token,
                                           std::uint32_t user,
                                           const QStringList& protectedRoots) const {
    if (!isJudgeablePath(path)) {
        return false;
    }
    const QString standardized = standardizedPath(path);
    const auto found = m_entries.constFind(token);
    // An unknown token, another path and another user give the same answer, so the caller cannot
    // tell which one failed.
    if (found == m_entries.constEnd() || found->path != standardized || found->user != user) {
        return false;
    }
    // Judged anew with the roots passed now, which may differ from those at the time of issue.
    return !isProtected(standardized, protectedRoots);
}

// Returns a copy, which outlives the token. It has to be fetched before consume, since afterwards
// the answer is an empty list, as if nothing had been announced.
AnnouncedEntries PrivilegedPathAllowlist::announced(const QString& token) const {
    const auto found = m_entries.constFind(token);
    return found == m_entries.constEnd() ? AnnouncedEntries{} : found->announced;
}

void PrivilegedPathAllowlist::consume(const QString& token) {
    // The list is searched only when the hash held the token, so consuming twice, or after an
    // eviction, does no harm.
    if (m_entries.remove(token)) {
        m_order.removeOne(token);
    }
}

// Writes only the fields the kind needs: a removal of "/a" with token "T" becomes
// {"path":"/a","request":"remove","token":"T"}.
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
    // A missing or non-text value reads as an empty string, which matches no request and ends in
    // none.
    const QString request = object->value(requestKey).toString();
    const QJsonValue path = object->value(pathKey);
    const QJsonValue token = object->value(tokenKey);
    // Decided before the path is looked at, because a version request carries none.
    if (request == versionKey) {
        return HelperRequest{Kind::version, {}, {}};
    }
    // A path the checks could see otherwise than the system calls ("/boot" followed by a NUL)
    // is no request at all.
    if (!path.isString() || !isJudgeablePath(path.toString())) {
        return std::nullopt;
    }
    if (request == QLatin1String("authorize")) {
        return HelperRequest{Kind::authorize, path.toString(), {}};
    }
    // A removal without a text token is malformed; an authorize request ignores a token sent
    // along.
    if (request == QLatin1String("remove") && token.isString()) {
        return HelperRequest{Kind::remove, path.toString(), token.toString()};
    }
    return std::nullopt;
}

// "token", "removed" and "error" are written into every reply, with null for an absent text, while
// "version" and "refusal" appear only when set.
QByteArray HelperReply::encoded() const {
    QJsonObject object;
    if (!version.isEmpty()) {
        object.insert(versionKey, version);
    }
    object.insert(tokenKey, token ? QJsonValue(*token) : QJsonValue());
    object.insert(removedKey, removed);
    object.insert(errorKey, error ? QJsonValue(*error) : QJsonValue());
    if (refusal) {
        // A refusal without a row in refusalNames would be left out silently, so a new value needs
        // one there.
        for (const auto& [value, name] : refusalNames) {
            if (value == *refusal) {
                object.insert(refusalKey, QLatin1String(name));
            }
        }
    }
    return compact(object);
}

// Lenient about fields: only a message that is no JSON object gives none. "{}" decodes to a reply
// without a token and with `removed` false, so a missing answer never reads as a successful
// removal.
std::optional<HelperReply> HelperReply::decoded(const QByteArray& message) {
    const auto object = objectOf(message);
    if (!object) {
        return std::nullopt;
    }
    HelperReply reply;
    reply.version = object->value(versionKey).toString();
    // Null and a missing field both fail isString, which undoes the null written by encoded.
    if (const QJsonValue token = object->value(tokenKey); token.isString()) {
        reply.token = token.toString();
    }
    reply.removed = object->value(removedKey).toBool();
    if (const QJsonValue error = object->value(errorKey); error.isString()) {
        reply.error = error.toString();
    }
    // A refusal this side does not know is no refusal it can explain.
    const QString refusal = object->value(refusalKey).toString();
    // Without a match `refusal` stays unset and the rest of the reply still counts.
    for (const auto& [value, name] : refusalNames) {
        if (refusal == QLatin1String(name)) {
            reply.refusal = value;
        }
    }
    return reply;
}

} // namespace orvel
