// What every LoginService does, run against the in-process fake and the XDG autostart entry
// alike: each backend brings about the same situations its own way (the fake through its
// fields, the autostart service with real files in a temporary config home), then the same
// cases run through the interface alone.

#include "Platform/LoginItem/InProcessLoginService.h"
#include "Platform/LoginItem/XdgAutostartLoginService.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;

namespace {

class InProcessBackend {
public:
    // GetName returns this for the typed suite, so the cases show up in test output as InProcess
    // rather than under a bare index.
    static constexpr const char* name = "InProcess";

    LoginService& service() { return m_service; }

    // Both prevent methods set the same failure field and differ in the message alone. The message
    // must not be empty, since the shared case checks that an error says something.
    void preventWriting() { m_service.failure = LoginServiceError{QStringLiteral("disk full")}; }
    void preventRemoving() { m_service.failure = LoginServiceError{QStringLiteral("locked")}; }
    void makeUnaddressable() { m_service.currentStatus = LoginServiceStatus::notFound; }

private:
    InProcessLoginService m_service;
};

// Has the same method names and signatures as InProcessBackend. The typed tests rely on that, both
// in direct calls and when they take the address of a prepare method as a void (Backend::*)(), so
// a method added to one backend for a shared case is needed in the other too.
class XdgAutostartBackend {
public:
    static constexpr const char* name = "XdgAutostart";

    LoginService& service() { return m_service; }

    // The autostart "folder" is a file, so no entry can be written into it.
    void preventWriting() {
        write(m_home.configHome() + QStringLiteral("/autostart"), "not a folder");
    }

    // A folder with something in it stands where the entry would be, so it cannot be removed.
    void preventRemoving() { write(*m_service.entryPath() + QStringLiteral("/inside"), "kept"); }

    // Neither XDG_CONFIG_HOME nor HOME names a folder for the entry.
    void makeUnaddressable() {
        // The guards go into members rather than locals, so the variables stay unset after this
        // method returns and for as long as the backend lives.
        m_noConfigHome.emplace("XDG_CONFIG_HOME", std::nullopt);
        m_noHome.emplace("HOME", std::nullopt);
    }

private:
    static void write(const QString& path, const QByteArray& bytes) {
        // QFile::open does not create missing folders, so the parents are made first. For
        // preventRemoving this step does the real work: the parent of ".../inside" is the entry
        // path itself, which thereby becomes a folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE returns from the enclosing function without a value, so a helper that uses
        // it has to return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // Declared first, so the temporary home is in place before the service is built, and the
    // environment guards below are destroyed before it.
    testsupport::TemporaryHome m_home;
    XdgAutostartLoginService m_service{QStringLiteral("com.qelvoran.Orvel"),
                                       QStringLiteral("Orvel"),
                                       {QStringLiteral("/opt/Orvel/bin/orvel")}};
    std::optional<testsupport::EnvironmentGuard> m_noConfigHome;
    std::optional<testsupport::EnvironmentGuard> m_noHome;
};

template <typename Backend> class LoginServiceContract : public ::testing::Test {
protected:
    LoginService& service() { return backend.service(); }

    // GoogleTest builds a new fixture for each test, so each one starts from a fresh backend with
    // nothing registered. The tests reach it through this-> because the base class depends on the
    // template parameter.
    Backend backend;
};

struct BackendName {
    template <typename Backend> static std::string GetName(int) { return Backend::name; }
};

using Backends = ::testing::Types<InProcessBackend, XdgAutostartBackend>;
TYPED_TEST_SUITE(LoginServiceContract, Backends, BackendName);

} // namespace

TYPED_TEST(LoginServiceContract, RegisteringEnablesAndMayBeRepeated) {
    EXPECT_EQ(this->service().status(), LoginServiceStatus::notRegistered);

    ASSERT_TRUE(this->service().registerApplication());
    EXPECT_EQ(this->service().status(), LoginServiceStatus::enabled);
    ASSERT_TRUE(this->service().registerApplication());
    EXPECT_EQ(this->service().status(), LoginServiceStatus::enabled);
}

TYPED_TEST(LoginServiceContract, UnregisteringRemovesAndMayBeRepeated) {
    ASSERT_TRUE(this->service().registerApplication());

    ASSERT_TRUE(this->service().unregisterApplication());
    EXPECT_EQ(this->service().status(), LoginServiceStatus::notRegistered);
    EXPECT_TRUE(this->service().unregisterApplication()) << "nothing left to remove is no error";
    EXPECT_EQ(this->service().status(), LoginServiceStatus::notRegistered);
}

TYPED_TEST(LoginServiceContract, FailedChangesSaySoAndLeaveTheStatus) {
    using Backend = TypeParam;
    struct Case {
        const char* name;
        // Pointers to members let one loop run both cases: prepare is called on the concrete
        // backend, change on the LoginService interface.
        void (Backend::*prepare)();
        std::expected<void, LoginServiceError> (LoginService::*change)();
    };
    const Case cases[] = {
        {"registering where nothing can be written", &Backend::preventWriting,
         &LoginService::registerApplication},
        {"unregistering what cannot be removed", &Backend::preventRemoving,
         &LoginService::unregisterApplication},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The fixture's own backend is left alone here. Each case gets a new one, because the
        // backends offer no way to undo a preparation and the first would spoil the second.
        Backend backend;
        (backend.*testCase.prepare)();
        // Read after the preparation, so the comparison below covers the failed change alone and
        // not what the preparation did to the status.
        const LoginServiceStatus before = backend.service().status();

        const auto result = (backend.service().*testCase.change)();

        // This has to be an ASSERT: calling error() on a std::expected that holds a value is
        // undefined behaviour.
        ASSERT_FALSE(result);
        EXPECT_FALSE(result.error().message.isEmpty());
        EXPECT_EQ(backend.service().status(), before);
    }
}

TYPED_TEST(LoginServiceContract, AServiceThatCannotBeAddressedIsNotFoundAndRefusesChanges) {
    this->backend.makeUnaddressable();

    EXPECT_EQ(this->service().status(), LoginServiceStatus::notFound);
    const auto registered = this->service().registerApplication();
    ASSERT_FALSE(registered);
    EXPECT_FALSE(registered.error().message.isEmpty());
    const auto unregistered = this->service().unregisterApplication();
    ASSERT_FALSE(unregistered);
    EXPECT_FALSE(unregistered.error().message.isEmpty());
    // Asked a second time to show that the two refused changes did not alter the status.
    EXPECT_EQ(this->service().status(), LoginServiceStatus::notFound);
}
