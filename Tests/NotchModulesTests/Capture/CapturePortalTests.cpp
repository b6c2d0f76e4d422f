// The screenshot module in a session where the desktop takes the pictures: the module over the
// portal client, and the portal a stand-in on a private session bus that answers as it is told.

#include "NotchModules/Capture/CaptureModule.h"

#include "NotchKit/NotchController.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"
#include "Platform/ScreenCapture/PortalScreenshots.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testsupport::TestServices;
using namespace Qt::StringLiterals;

namespace {

const QString portalMode = u"screenshot-portal"_s;

class CapturePortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(folder.isValid() && saved.isValid());
        ASSERT_TRUE(QDir(saved.path()).mkpath(u"portal"_s));
        module->setDirectory(QDir(saved.path()).filePath(u"portal"_s));
        module->setOnCaptured([this](const QUrl& file) { captured.append(file); });
    }

    TestServices& startPortal() {
        TestServices& services = bus.startServices({portalMode});
        EXPECT_TRUE(services.isReady());
        return services;
    }

    // A picture the portal's desktop wrote: 64 × 48 in a colour no fallback would make.
    [[nodiscard]] QString desktopPicture() const {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x12, 0x9a, 0x4e));
        const QString path = QDir(folder.path()).filePath(u"Screenshot_desktop.png"_s);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Runs the bus and the module's deliveries until `done` holds.
    bool settle(const std::function<bool()>& done) {
        return testsupport::waitUntil([&] {
            scheduler.runPosted();
            return done();
        });
    }

    [[nodiscard]] QString pendingEventID() const {
        return module->pendingEvent() ? module->pendingEvent()->id : QString();
    }
    [[nodiscard]] QStringList savedFiles() const {
        return QDir(*module->directory()).entryList(QDir::Files);
    }

    testsupport::PrivateBus bus;
    ManualScheduler scheduler;
    QTemporaryDir folder;
    QTemporaryDir saved;
    std::shared_ptr<InProcessScreenCaptureService> x11 =
        std::make_shared<InProcessScreenCaptureService>();
    std::shared_ptr<InProcessPasteboard> pasteboard = std::make_shared<InProcessPasteboard>();
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(u"eDP-1"_s, QRect(0, 0, 1440, 900), 0)}, 0};
    std::unique_ptr<CaptureModule> module = std::make_unique<CaptureModule>(
        CaptureModule::Services{pasteboard, x11, screens,
                                [](std::function<void()> work) { work(); },
                                std::make_shared<PortalScreenshots>(bus.connection())},
        scheduler, [] { return Date(); });
    QList<QUrl> captured;
};

} // namespace

// Each way the portal can answer, and what reaches the clipboard, the folder and the band.
TEST_F(CapturePortalTest, ThePortalsAnswerIsThePictureAndEveryOtherAnswerIsSaid) {
    enum class Uri { picture, missingFile, notAnImage, remote, none };
    struct Case {
        const char* name;
        bool portalRunning;
        uint response;
        Uri uri;
        // Empty: the picture is taken; else a part of the failure's message.
        QString says;
    };
    const Case cases[] = {
        {"picture", true, 0, Uri::picture, {}},
        {"cancelled in the dialog", true, 1, Uri::none, u"Yakalama iptal edildi."_s},
        {"portal failed", true, 2, Uri::none, u"hata verdi"_s},
        {"other response code", true, 3, Uri::none, u"hata verdi"_s},
        {"success without a file", true, 0, Uri::none, u"hata verdi"_s},
        {"file gone", true, 0, Uri::missingFile, u"okunamadı"_s},
        {"file not a picture", true, 0, Uri::notAnImage, u"okunamadı"_s},
        {"not a local file", true, 0, Uri::remote, u"okunamadı"_s},
        {"no portal on the bus", false, 0, Uri::none, u"xdg-desktop-portal"_s},
    };
    const QString picture = desktopPicture();
    const QString notAnImage = QDir(folder.path()).filePath(u"notes.png"_s);
    {
        QFile file(notAnImage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    TestServices* services = nullptr;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.portalRunning && services == nullptr) {
            services = &startPortal();
        } else if (!each.portalRunning && services != nullptr) {
            services->kill();
            ASSERT_TRUE(
                bus.waitForName(QString::fromLatin1(PortalScreenshots::serviceName), false));
            services = nullptr;
        }
        QString uri;
        switch (each.uri) {
        case Uri::picture:
            uri = QUrl::fromLocalFile(picture).toString();
            break;
        case Uri::missingFile:
            uri = QUrl::fromLocalFile(QDir(folder.path()).filePath(u"gone.png"_s)).toString();
            break;
        case Uri::notAnImage:
            uri = QUrl::fromLocalFile(notAnImage).toString();
            break;
        case Uri::remote:
            uri = u"https://example.invalid/Screenshot.png"_s;
            break;
        case Uri::none:
            break;
        }
        if (services != nullptr) {
            services->control(portalMode, u"SetAnswer"_s, {each.response, uri});
        }
        const qsizetype writes = pasteboard->writes().size();
        const qsizetype files = savedFiles().size();
        scheduler.advance(CaptureModule::eventDuration);
        ASSERT_EQ(module->pendingEvent(), std::nullopt);

        module->captureArea();
        ASSERT_TRUE(settle([&] { return module->pendingEvent().has_value(); }));
        if (each.says.isEmpty()) {
            EXPECT_EQ(pendingEventID(), u"capture.done"_s);
            EXPECT_EQ(module->lastFailure(), std::nullopt);
            ASSERT_EQ(pasteboard->writes().size(), writes + 1);
            const QImage copied =
                QImage::fromData(*pasteboard->writes().last().data(u"image/png"_s), "PNG");
            EXPECT_EQ(copied.size(), QSize(64, 48));
            EXPECT_EQ(copied.pixelColor(10, 10), QColor(0x12, 0x9a, 0x4e));
            ASSERT_EQ(savedFiles().size(), files + 1);
            ASSERT_FALSE(captured.isEmpty());
            EXPECT_EQ(QImage(captured.last().toLocalFile()).pixelColor(63, 47),
                      QColor(0x12, 0x9a, 0x4e));
        } else {
            EXPECT_EQ(pendingEventID(), u"capture.failed"_s);
            ASSERT_TRUE(module->lastFailure().has_value());
            EXPECT_TRUE(module->lastFailure()->message().contains(each.says))
                << module->lastFailure()->message().toStdString();
            // Nothing that was not read is copied or saved.
            EXPECT_EQ(pasteboard->writes().size(), writes);
            EXPECT_EQ(savedFiles().size(), files);
        }
    }
    // The files the portal named stay where they are: they are the desktop's.
    EXPECT_TRUE(QFile::exists(picture));
    // The X11 screens were never read.
    EXPECT_TRUE(x11->requests().isEmpty());
    EXPECT_EQ(x11->contentReads(), 0);
}

TEST_F(CapturePortalTest, TheTileOpensTheDesktopsDialogAndTheScreenCaptureAsksForTheWholeScreen) {
    TestServices& services = startPortal();
    services.control(portalMode, u"SetAnswer"_s, {1u, QString()});
    NotchController controller(scheduler, screens);
    controller.focus(module->id(), QSizeF(300, 200));
    module->activateTool(controller);
    EXPECT_EQ(controller.state(), NotchState::calm);
    // The desktop's dialog chooses the area: no overlay of our own over it.
    EXPECT_TRUE(module->overlay().windows().empty());
    ASSERT_TRUE(settle([&] { return module->pendingEvent().has_value(); }));

    module->captureScreen();
    ASSERT_TRUE(settle([&] {
        return services.controlValue(portalMode, u"Requests"_s).toStringList().size() == 2;
    }));
    EXPECT_EQ(services.controlValue(portalMode, u"Requests"_s).toStringList(),
              (QStringList{u"interactive"_s, u"at once"_s}));
}

// The desktop opens its dialog over the window named in the request, in front; a capture asked
// from no window (the whole screen, at once) names none.
TEST_F(CapturePortalTest, TheRequestNamesTheWindowThePictureIsAskedFrom) {
    TestServices& services = startPortal();
    services.control(portalMode, u"SetAnswer"_s, {1u, QString()});
    PortalScreenshots portal(bus.connection());
    int answered = 0;
    portal.takeScreenshot(
        true, u"x11:4a00007"_s,
        [&](const std::expected<QUrl, DesktopScreenshots::Failure>&) { ++answered; });
    module->captureScreen();
    ASSERT_TRUE(settle([&] { return answered == 1 && module->pendingEvent().has_value(); }));
    EXPECT_EQ(services.controlValue(portalMode, u"ParentWindows"_s).toStringList(),
              (QStringList{u"x11:4a00007"_s, QString()}));
}

// The portal finds a window only by a name it can look up: an X11 window by its id in hex. A
// window it could not find (a Wayland surface without an exported handle, an offscreen one) is
// not named at all.
TEST(PortalParentWindow, NamesAnX11WindowByItsIdInHexAndNoOtherWindow) {
    const struct {
        const char* platform;
        quintptr window;
        QString named;
    } cases[] = {
        {"xcb", 0x4a00007, u"x11:4a00007"_s},
        {"xcb", 0x200012, u"x11:200012"_s},
        {"xcb", 0, QString()},
        {"wayland", 0x4a00007, QString()},
        {"offscreen", 0x4a00007, QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.platform);
        EXPECT_EQ(portalParentWindow(QString::fromLatin1(each.platform), each.window), each.named);
    }
}

// The user may leave the desktop's dialog open as long as they like: meanwhile the interface
// runs on, and the picture is taken once the portal answers.
TEST_F(CapturePortalTest, APortalThatTakesItsTimeLeavesTheInterfaceRunning) {
    TestServices& services = startPortal();
    services.control(portalMode, u"SetHeld"_s, {true});
    services.control(portalMode, u"SetAnswer"_s,
                     {0u, QUrl::fromLocalFile(desktopPicture()).toString()});

    module->captureArea();
    ASSERT_TRUE(settle([&] {
        return !services.controlValue(portalMode, u"Requests"_s).toStringList().isEmpty();
    }));
    // The interface's own work goes on while the request waits.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(settle([&] { return ticks >= 20; }));
    EXPECT_EQ(module->pendingEvent(), std::nullopt);
    EXPECT_EQ(module->lastFailure(), std::nullopt);
    EXPECT_TRUE(pasteboard->writes().isEmpty());

    services.control(portalMode, u"ReleaseHeld"_s);
    ASSERT_TRUE(settle([&] { return module->pendingEvent().has_value(); }));
    EXPECT_EQ(pendingEventID(), u"capture.done"_s);
    EXPECT_EQ(pasteboard->writes().size(), 1);
    EXPECT_EQ(captured.size(), 1);
}

TEST_F(CapturePortalTest, APortalThatLeavesWithoutAnsweringIsSaid) {
    TestServices& services = startPortal();
    services.control(portalMode, u"SetHeld"_s, {true});
    module->captureArea();
    ASSERT_TRUE(settle([&] {
        return !services.controlValue(portalMode, u"Requests"_s).toStringList().isEmpty();
    }));
    services.kill();
    ASSERT_TRUE(settle([&] { return module->pendingEvent().has_value(); }));
    EXPECT_EQ(pendingEventID(), u"capture.failed"_s);
    ASSERT_TRUE(module->lastFailure().has_value());
    EXPECT_TRUE(module->lastFailure()->message().contains(u"yanıt vermedi"_s));
    EXPECT_TRUE(pasteboard->writes().isEmpty());
}

// An answer from anyone but the portal that took the request is not the picture.
TEST_F(CapturePortalTest, AResponseFromAnotherConnectionIsIgnored) {
    TestServices& services = startPortal();
    services.control(portalMode, u"SetHeld"_s, {true});
    services.control(portalMode, u"SetAnswer"_s, {1u, QString()});
    module->captureArea();
    QStringList handles;
    ASSERT_TRUE(settle([&] {
        handles = services.controlValue(portalMode, u"Handles"_s).toStringList();
        return !handles.isEmpty();
    }));
    // Another client of the bus answers on the request's path with a picture of its own.
    {
        QDBusConnection other = QDBusConnection::connectToBus(bus.address(), u"forger"_s);
        ASSERT_TRUE(other.isConnected());
        QDBusMessage forged =
            QDBusMessage::createTargetedSignal(bus.connection().baseService(), handles.first(),
                                               u"org.freedesktop.portal.Request"_s, u"Response"_s);
        forged << 0u << QVariantMap{{u"uri"_s, QUrl::fromLocalFile(desktopPicture()).toString()}};
        ASSERT_TRUE(other.send(forged));
        // A call after it returns once the bus has the signal, so that the forged answer
        // reaches the module before the portal's own.
        other.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s,
                                                  u"/org/freedesktop/DBus"_s,
                                                  u"org.freedesktop.DBus"_s, u"GetId"_s));
        QDBusConnection::disconnectFromBus(u"forger"_s);
    }

    services.control(portalMode, u"ReleaseHeld"_s);
    ASSERT_TRUE(settle([&] { return module->pendingEvent().has_value(); }));
    EXPECT_EQ(module->lastFailure(), std::optional<CaptureFailure>(CaptureFailure::cancelled()));
    EXPECT_TRUE(pasteboard->writes().isEmpty());
}
