// polkit's authority for tests, run as a process of its own on a private bus that stands in for
// the system bus: org.freedesktop.PolicyKit1 at /org/freedesktop/PolicyKit1/Authority, answering
// CheckAuthorization as a test tells it.
//
//   OrvelPolkitPeer --bus <address> [--answer yes|no|challenge|silent|hold|error]
//
//   yes        authorised
//   no         not authorised
//   challenge  authorised only after authentication (the caller must take it as a no)
//   silent     never answers
//   hold       answers once told another answer, with that answer
//   error      answers with org.freedesktop.PolicyKit1.Error.Failed
//
// The control object org.orvel.TestControl at /org/orvel/TestControl/polkit, reached at the
// process's unique name (printed as "ready <unique name>" once the authority's name is owned):
//   SetAnswer(s)      the answer to later questions
//   SetActionAnswer(ss) the answer to later questions about one action (before SetAnswer's);
//                     an empty answer withdraws it
//   Calls() -> s      every question so far, oldest first, as a JSON array of objects with
//                     action, kind, pid, startTime, uid, flags, details and cancellation

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QVariantMap>

#include <cstdio>
#include <utility>

namespace {

using StringMap = QMap<QString, QString>;

const QString authorityPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString authorityInterface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");

class Authority final : public QDBusVirtualObject {
    Q_OBJECT

public:
    QString answer = QStringLiteral("yes");
    QMap<QString, QString> actionAnswers;
    QJsonArray calls;

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.PolicyKit1.Authority\">"
                              "<method name=\"CheckAuthorization\">"
                              "<arg type=\"(sa{sv})\" name=\"subject\" direction=\"in\"/>"
                              "<arg type=\"s\" name=\"action_id\" direction=\"in\"/>"
                              "<arg type=\"a{ss}\" name=\"details\" direction=\"in\"/>"
                              "<arg type=\"u\" name=\"flags\" direction=\"in\"/>"
                              "<arg type=\"s\" name=\"cancellation_id\" direction=\"in\"/>"
                              "<arg type=\"(bba{ss})\" name=\"result\" direction=\"out\"/>"
                              "</method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != authorityInterface ||
            message.member() != QLatin1String("CheckAuthorization")) {
            return false;
        }
        calls.append(describe(message));
        const QString given = answerTo(message);
        if (given == QLatin1String("silent")) {
            return true; // the caller's own bound must end its wait
        }
        if (given == QLatin1String("hold")) {
            m_held.append({message, connection});
            return true;
        }
        reply(message, connection);
        return true;
    }

    void setAnswer(const QString& newAnswer) {
        answer = newAnswer;
        answerHeld();
    }

    void setActionAnswer(const QString& action, const QString& newAnswer) {
        if (newAnswer.isEmpty()) {
            actionAnswers.remove(action);
        } else {
            actionAnswers.insert(action, newAnswer);
        }
        answerHeld();
    }

private:
    QString answerTo(const QDBusMessage& message) const {
        const QString action =
            message.arguments().size() == 5 ? message.arguments().at(1).toString() : QString();
        return actionAnswers.value(action, answer);
    }

    // The questions held until another answer was set, those that now have one.
    void answerHeld() {
        for (const auto& [message, connection] : std::exchange(m_held, {})) {
            if (answerTo(message) == QLatin1String("hold")) {
                m_held.append({message, connection});
            } else {
                reply(message, connection);
            }
        }
    }

    void reply(const QDBusMessage& message, const QDBusConnection& connection) const {
        const QString given = answerTo(message);
        if (given == QLatin1String("silent")) {
            return;
        }
        if (given == QLatin1String("error") ||
            message.signature() != QLatin1String("(sa{sv})sa{ss}us")) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed"),
                                         QStringLiteral("refused by the test")));
            return;
        }
        QDBusArgument result;
        result.beginStructure();
        result << (given == QLatin1String("yes")) << (given == QLatin1String("challenge"))
               << StringMap();
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
    }

    QList<std::pair<QDBusMessage, QDBusConnection>> m_held;

    static QJsonObject describe(const QDBusMessage& message) {
        QJsonObject call{{QStringLiteral("signature"), message.signature()}};
        const QVariantList arguments = message.arguments();
        if (arguments.size() != 5 || message.signature() != QLatin1String("(sa{sv})sa{ss}us")) {
            return call;
        }
        const auto subject = arguments.at(0).value<QDBusArgument>();
        QString kind;
        QVariantMap details;
        subject.beginStructure();
        subject >> kind >> details;
        subject.endStructure();
        StringMap actionDetails;
        arguments.at(2).value<QDBusArgument>() >> actionDetails;
        QJsonObject actionDetailsObject;
        for (auto it = actionDetails.cbegin(); it != actionDetails.cend(); ++it) {
            actionDetailsObject.insert(it.key(), it.value());
        }
        const auto typed = [&](const char* key) {
            const QVariant value = details.value(QString::fromLatin1(key));
            return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(value.typeName())},
                               {QStringLiteral("value"), value.toString()}};
        };
        call.insert(QStringLiteral("kind"), kind);
        call.insert(QStringLiteral("pid"), typed("pid"));
        call.insert(QStringLiteral("startTime"), typed("start-time"));
        call.insert(QStringLiteral("uid"), typed("uid"));
        call.insert(QStringLiteral("action"), arguments.at(1).toString());
        call.insert(QStringLiteral("details"), actionDetailsObject);
        call.insert(QStringLiteral("flags"), static_cast<qint64>(arguments.at(3).toUInt()));
        call.insert(QStringLiteral("cancellation"), arguments.at(4).toString());
        return call;
    }
};

class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    explicit Control(Authority& authority)
        : m_authority(authority) {}

public slots:
    void SetAnswer(const QString& answer) { m_authority.setAnswer(answer); }
    void SetActionAnswer(const QString& action, const QString& answer) {
        m_authority.setActionAnswer(action, answer);
    }
    QString Calls() {
        return QString::fromUtf8(QJsonDocument(m_authority.calls).toJson(QJsonDocument::Compact));
    }

private:
    Authority& m_authority;
};

int fail(const char* message) {
    std::fprintf(stderr, "OrvelPolkitPeer: %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const auto option = [&](const QString& name) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    qDBusRegisterMetaType<StringMap>();
    QDBusConnection bus =
        QDBusConnection::connectToBus(option(QStringLiteral("--bus")), QStringLiteral("polkit"));
    if (!bus.isConnected()) {
        return fail("usage: --bus <address> [--answer yes|no|challenge|silent|hold|error]");
    }
    Authority authority;
    if (const QString answer = option(QStringLiteral("--answer")); !answer.isEmpty()) {
        authority.answer = answer;
    }
    Control control(authority);
    if (!bus.registerVirtualObject(authorityPath, &authority) ||
        !bus.registerObject(QStringLiteral("/org/orvel/TestControl/polkit"), &control,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.PolicyKit1"))) {
        return fail("cannot serve on the bus");
    }
    std::printf("ready %s\n", qPrintable(bus.baseService()));
    std::fflush(stdout);
    return application.exec();
}

#include "PolkitAuthorityPeer.moc"
