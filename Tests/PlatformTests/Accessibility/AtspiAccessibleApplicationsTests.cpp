// The active application as the accessibility bus tells it, on a private bus that stands in for
// both the session bus (its org.a11y.Bus gives the accessibility bus's address, its own) and the
// accessibility bus: the registry and the applications are connections of the test's, which
// send the events a toolkit's bridge sends.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Accessibility/AtspiAccessibleApplications.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace orvel {
namespace {

using testsupport::PrivateBus;
using testsupport::waitUntil;

// An accessible object as the bus passes it: its connection and path.
struct Reference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace orvel

Q_DECLARE_METATYPE(orvel::Reference)

namespace orvel {
namespace {

// An object with children: the registry's desktop (the applications' roots), an application's
// root (its windows).
class Parent final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
    Q_PROPERTY(QString Name READ name)
public:
    explicit Parent(QString name = {})
        : m_name(std::move(name)) {}
    [[nodiscard]] QString name() const { return m_name; }
    QList<Reference> children;
public slots:
    QList<Reference> GetChildren() { return children; }

private:
    QString m_name;
};

// An application's window: its state set, whose bit 1 says it is active.
class Window final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
public:
    bool active = false;
public slots:
    QList<uint> GetState() { return {active ? 2U : 0U, 0U}; }
};

// org.a11y.Bus: where the accessibility bus is.
class BusLauncher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    explicit BusLauncher(QString address)
        : m_address(std::move(address)) {}
public slots:
    QString GetAddress() { return m_address; }

private:
    QString m_address;
};

// The registry: the events listeners asked for.
class Registry final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Registry")
public:
    QStringList registered;
public slots:
    void RegisterEvent(const QString& event) { registered << event; }
};

// An application on the bus: a connection of its own with its root object, sending events.
class Application final {
public:
    Application(const QString& address, const QString& name)
        : m_connectionName(QUuid::createUuid().toString())
        , m_connection(QDBusConnection::connectToBus(address, m_connectionName))
        , m_root(name) {
        qDBusRegisterMetaType<Reference>();
        qDBusRegisterMetaType<QList<Reference>>();
        m_root.children = {{m_connection.baseService(),
                            QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/1"))}};
        m_connection.registerObject(QStringLiteral("/org/a11y/atspi/accessible/root"), &m_root,
                                    QDBusConnection::ExportAllProperties |
                                        QDBusConnection::ExportAllSlots);
        m_connection.registerObject(QStringLiteral("/org/a11y/atspi/accessible/1"), &m_window,
                                    QDBusConnection::ExportAllSlots);
    }
    [[nodiscard]] QString uniqueName() const { return m_connection.baseService(); }
    // Its window's state, as it answers when asked.
    void setActive(bool active) { m_window.active = active; }
    ~Application() { leave(); }

    void leave() {
        if (m_connection.isConnected()) {
            m_connection.unregisterObject(QStringLiteral("/org/a11y/atspi/accessible/root"));
            m_connection.unregisterObject(QStringLiteral("/org/a11y/atspi/accessible/1"));
            QDBusConnection::disconnectFromBus(m_connectionName);
            m_connection = QDBusConnection(QString());
        }
    }
    // window:activate or window:deactivate, as GTK 3's bridge sends them.
    void window(const QString& member) {
        send(QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/1"),
                                        QStringLiteral("org.a11y.atspi.Event.Window"), member)
             << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap());
    }
    // A window's state, as GTK 4 tells its activation.
    void state(const QString& name, bool set) {
        send(QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/1"),
                                        QStringLiteral("org.a11y.atspi.Event.Object"),
                                        QStringLiteral("StateChanged"))
             << name << (set ? 1 : 0) << 0 << QVariant::fromValue(QDBusVariant(0))
             << QVariantMap());
    }

private:
    void send(const QDBusMessage& message) { m_connection.send(message); }

    QString m_connectionName;
    QDBusConnection m_connection;
    Parent m_root;
    Window m_window;
};

class AtspiAccessibleApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bus.isRunning());
        m_services = QDBusConnection::connectToBus(m_bus.address(), m_servicesName);
        ASSERT_TRUE(m_services.registerObject(QStringLiteral("/org/a11y/bus"), &m_launcher,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_services.registerService(QStringLiteral("org.a11y.Bus")));
        ASSERT_TRUE(m_services.registerObject(QStringLiteral("/org/a11y/atspi/registry"),
                                              &m_registry, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_services.registerObject(QStringLiteral("/org/a11y/atspi/accessible/root"),
                                              &m_desktop, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_services.registerService(QStringLiteral("org.a11y.atspi.Registry")));
        m_session = QDBusConnection::connectToBus(m_bus.address(), m_sessionName);
    }
    void TearDown() override {
        m_applications.reset();
        QDBusConnection::disconnectFromBus(m_sessionName);
        QDBusConnection::disconnectFromBus(m_servicesName);
    }

    // Follows the bus, this process counting as `ownProcess`.
    std::unique_ptr<AtspiAccessibleApplications> follow(qint64 ownProcess = 1) {
        auto applications = std::make_unique<AtspiAccessibleApplications>(
            m_session, m_scheduler, ownProcess, [](std::function<void()> job) { job(); });
        const bool following = waitUntil([&] {
            m_scheduler.runPosted();
            return applications->isFollowing() && m_registry.registered.size() == 3;
        });
        EXPECT_TRUE(following) << qPrintable(m_registry.registered.join(u' '));
        return applications;
    }

    // What is active once the events sent so far have arrived: the test's events and the
    // answers about their senders come in order on one bus, so a ping to the last sender's
    // bus round-trips them.
    std::optional<AccessibleApplications::Application>
    activeAfterEvents(const AtspiAccessibleApplications& applications) {
        // Asked twice over the bus: the name and process of a new sender come after its event.
        for (int round = 0; round < 3; ++round) {
            m_session.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
            QCoreApplication::processEvents();
        }
        return applications.activeApplication();
    }

    PrivateBus m_bus;
    ManualScheduler m_scheduler;
    BusLauncher m_launcher{m_bus.address()};
    Registry m_registry;
    // The registry's desktop: the applications' roots.
    Parent m_desktop;
    const QString m_servicesName = QUuid::createUuid().toString();
    const QString m_sessionName = QUuid::createUuid().toString();
    QDBusConnection m_services{QString()};
    QDBusConnection m_session{QString()};
    std::unique_ptr<AtspiAccessibleApplications> m_applications;
};

TEST_F(AtspiAccessibleApplicationsTest, AsksTheRegistryForTheWindowsActivations) {
    const auto applications = follow();
    EXPECT_EQ(m_registry.registered,
              (QStringList{QStringLiteral("window:activate"), QStringLiteral("window:deactivate"),
                           QStringLiteral("object:state-changed:active")}));
    EXPECT_EQ(applications->activeApplication(), std::nullopt) << "nothing has been activated";
}

// The application whose window was activated last, until it is left, in the ways toolkits tell
// it; its process is the connection's (this test's) and its name its root object's.
TEST_F(AtspiAccessibleApplicationsTest, NamesTheApplicationWhoseWindowIsActive) {
    const auto applications = follow();
    const qint64 process = QCoreApplication::applicationPid();
    const AccessibleApplications::Application editor{QStringLiteral("org.example.Editor"), process};
    const AccessibleApplications::Application keeper{QStringLiteral("org.example.Keeper"), process};
    Application first(m_bus.address(), editor.name);
    Application second(m_bus.address(), keeper.name);
    const auto whenActive = [&](const std::optional<AccessibleApplications::Application>& wanted) {
        return waitUntil([&] { return activeAfterEvents(*applications) == wanted; }, 5000);
    };

    first.window(QStringLiteral("Activate"));
    EXPECT_TRUE(whenActive(editor));
    // Another window comes to the front: the first one's leaving, told after, changes nothing.
    second.window(QStringLiteral("Activate"));
    first.window(QStringLiteral("Deactivate"));
    EXPECT_TRUE(whenActive(keeper));
    // Left for a window no application on the bus tells of.
    second.window(QStringLiteral("Deactivate"));
    EXPECT_TRUE(whenActive(std::nullopt));
    // GTK 4 tells a window's activation as its state; other states are not activations.
    first.state(QStringLiteral("active"), true);
    EXPECT_TRUE(whenActive(editor));
    second.state(QStringLiteral("focused"), true);
    EXPECT_EQ(activeAfterEvents(*applications), editor);
    first.state(QStringLiteral("active"), false);
    EXPECT_TRUE(whenActive(std::nullopt));
    // An application that goes away while its window is active leaves none active.
    second.window(QStringLiteral("Activate"));
    EXPECT_TRUE(whenActive(keeper));
    second.leave();
    EXPECT_TRUE(whenActive(std::nullopt));
}

// A window that was active before the bus was followed told no one: it is found by asking the
// applications' windows once.
TEST_F(AtspiAccessibleApplicationsTest, AWindowActiveBeforeFollowingIsFound) {
    Application idle(m_bus.address(), QStringLiteral("org.example.Idle"));
    Application working(m_bus.address(), QStringLiteral("org.example.Working"));
    working.setActive(true);
    for (const Application* application : {&idle, &working}) {
        m_desktop.children.append(
            {application->uniqueName(),
             QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))});
    }
    const auto applications = follow();
    const AccessibleApplications::Application expected{QStringLiteral("org.example.Working"),
                                                       QCoreApplication::applicationPid()};
    EXPECT_TRUE(waitUntil([&] { return activeAfterEvents(*applications) == expected; }, 5000));
}

// This process's own window names no other application: nothing is active while it is.
TEST_F(AtspiAccessibleApplicationsTest, ThisProcesssOwnWindowIsNoApplicationsInFront) {
    const auto applications = follow(QCoreApplication::applicationPid());
    Application own(m_bus.address(), QStringLiteral("orvel"));
    own.window(QStringLiteral("Activate"));
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(activeAfterEvents(*applications), std::nullopt);
    }
}

// Without an accessibility bus nothing is followed and nothing is ever active.
TEST(AtspiAccessibleApplications, WithoutTheBusFollowsNothing) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QString name = QUuid::createUuid().toString();
    {
        ManualScheduler scheduler;
        AtspiAccessibleApplications applications(QDBusConnection::connectToBus(bus.address(), name),
                                                 scheduler, 1,
                                                 [](std::function<void()> job) { job(); });
        bool answered = false;
        QObject::connect(&applications, &AtspiAccessibleApplications::changed,
                         [&answered] { answered = true; });
        // The bus answers at once that no one has the name.
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents();
            scheduler.runPosted();
        }
        EXPECT_FALSE(applications.isFollowing());
        EXPECT_FALSE(answered);
        EXPECT_EQ(applications.activeApplication(), std::nullopt);
    }
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace orvel

#include "AtspiAccessibleApplicationsTests.moc"
