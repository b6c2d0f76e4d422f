/*
 * Asks polkit over D-Bus whether a process may perform an action, and reads the process start time
 * that helps identify it. checkAuthorization registers the marshalling types, sends the subject
 * and blocks for at most the given bound. The reply is decoded only after its signature has been
 * checked. Transport errors and malformed replies become the failed kind with a description, apart
 * from a refusal by the authority.
 */
#include "Platform/PrivilegedIPC/PolkitAuthority.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QMap>
#include <QVariantMap>

#include <climits>
#include <mutex>

namespace {

// (sa{sv}): the subject of a question.
struct PolkitSubject {
    // Decides which keys details must hold; for the "unix-process" sent below they are pid,
    // start-time and uid.
    QString kind;
    QVariantMap details;
};

// (bba{ss}): the answer.
struct PolkitResult {
    bool isAuthorized = false;
    // Matters only when isAuthorized is false: authentication could still obtain the
    // authorisation.
    bool isChallenge = false;
    QMap<QString, QString> details;
};

// The order of the streamed fields makes the D-Bus signature, here (sa{sv}); reordering them
// changes the message's type.
QDBusArgument& operator<<(QDBusArgument& argument, const PolkitSubject& subject) {
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PolkitSubject& subject) {
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

// Results are only received here, but Qt's type registration requires both operators and derives
// the signature from this one.
QDBusArgument& operator<<(QDBusArgument& argument, const PolkitResult& result) {
    argument.beginStructure();
    argument << result.isAuthorized << result.isChallenge << result.details;
    argument.endStructure();
    return argument;
}

// Must read the fields in the order in which the signature lists them.
const QDBusArgument& operator>>(const QDBusArgument& argument, PolkitResult& result) {
    argument.beginStructure();
    argument >> result.isAuthorized >> result.isChallenge >> result.details;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PolkitSubject)
Q_DECLARE_METATYPE(PolkitResult)

namespace orvel::ipc {

namespace {

// CheckAuthorization's flags: the authority may ask the user to authenticate.
constexpr uint allowUserInteraction = 1;

void registerTypes() {
    static std::once_flag once;
    // call_once lets several threads ask at the same time; latecomers wait until the registration
    // is complete. The string map needs its own entry to travel as a{ss}.
    std::call_once(once, [] {
        qDBusRegisterMetaType<PolkitSubject>();
        qDBusRegisterMetaType<PolkitResult>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
    });
}

} // namespace

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = stat.readAll();
    // The command name (field 2) is in parentheses and may hold spaces and parentheses itself:
    // the fields are counted from after the last ")".
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0) {
        return std::nullopt;
    }
    // For "42 (a b) S 1 …" the rest is " S 1 …". simplified() drops the leading space, which would
    // otherwise produce an empty first field and shift the count, so index 0 is "S", field 3.
    const QList<QByteArray> fields = line.mid(end + 1).simplified().split(' ');
    constexpr qsizetype startTimeField = 22 - 3; // field 3 is the first after ")"
    // Start time is field 22, thus index 19, and at least 20 fields are needed.
    if (fields.size() <= startTimeField) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = fields.at(startTimeField).toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

AuthorityAnswer checkAuthorization(const QDBusConnection& bus, const QString& action,
                                   const ProcessSubject& subject, std::chrono::milliseconds bound,
                                   const QMap<QString, QString>& details, Interaction interaction) {
    assertOffInterfaceThread();
    if (!bus.isConnected()) {
        return {AuthorityAnswer::Kind::failed, QStringLiteral("no system bus")};
    }
    // Has to precede the marshalling of the subject, which Qt can't stream as an unregistered
    // type.
    registerTypes();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
                                       QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                       QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                       QStringLiteral("CheckAuthorization"));
    // The casts fix the D-Bus types inside the variants: unsigned 32-bit, unsigned 64-bit and
    // signed 32-bit. The start time lets the authority tell this process from a later one with the
    // same number.
    const PolkitSubject polkitSubject{
        QStringLiteral("unix-process"),
        {{QStringLiteral("pid"), QVariant::fromValue(static_cast<quint32>(subject.pid))},
         {QStringLiteral("start-time"),
          QVariant::fromValue(static_cast<quint64>(subject.startTime))},
         {QStringLiteral("uid"), QVariant::fromValue(static_cast<qint32>(subject.uid))}}};
    // Order and types have to give the method's input signature, (sa{sv})sa{ss}us.
    call << QVariant::fromValue(polkitSubject) << action << QVariant::fromValue(details)
         << (interaction == Interaction::allowed ? allowUserInteraction : 0U) << QString();
    // Qt takes the timeout as an int, so longer bounds are clamped. With interaction allowed, the
    // bound also has to cover the time the user spends authenticating; when it runs out, the
    // answer is failed.
    const QDBusMessage reply =
        bus.call(call, QDBus::Block, static_cast<int>(qMin<qint64>(bound.count(), INT_MAX)));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return {AuthorityAnswer::Kind::failed,
                reply.errorName().isEmpty()
                    ? QStringLiteral("no answer")
                    : reply.errorName() + QStringLiteral(": ") + reply.errorMessage()};
    }
    // Checked before decoding, since the stream operators can't report a reply of another shape.
    if (reply.arguments().size() != 1 || reply.signature() != QLatin1String("(bba{ss})")) {
        return {AuthorityAnswer::Kind::failed,
                QStringLiteral("unexpected answer %1").arg(reply.signature())};
    }
    PolkitResult result;
    // Qt delivers a structure as an undecoded QDBusArgument inside the variant, so it is unwrapped
    // first.
    reply.arguments().constFirst().value<QDBusArgument>() >> result;
    if (result.isAuthorized) {
        return {AuthorityAnswer::Kind::authorized, {}};
    }
    // A challenge is kept apart from a plain refusal, so the caller can tell that asking again
    // with interaction might succeed.
    return {result.isChallenge ? AuthorityAnswer::Kind::challenge
                               : AuthorityAnswer::Kind::notAuthorized,
            {}};
}

} // namespace orvel::ipc
