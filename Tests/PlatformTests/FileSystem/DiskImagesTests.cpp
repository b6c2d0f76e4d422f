/*
 * Tests that a disk image is detached given only its mount point, first through a udisks2 test
 * service on a private system bus, then with an in-process class that keeps its own list. The
 * fixture owns the bus and a mount table in a temporary file, and its tests hand both to
 * UDisksDiskImages. A detach then looks up the mount point in that table, and its result is
 * compared with the calls the service recorded. A service has to be ready before the first detach.
 */
#include "Platform/FileSystem/InProcessDiskImages.h"
#include "Platform/FileSystem/UDisksDiskImages.h"

#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::PrivateBus;

namespace {

// A disk manager on a private system bus and a mount table with an image (a partition of
// loop7) and a USB stick.
class UDisksFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        QFile file(mountInfo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Mount tables write a space as octal \040, so the doubled backslash puts that escape into
        // the file, while the tests ask for the decoded "Disk Image".
        file.write("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                   "36 22 259:3 / /media/u/Disk\\040Image rw - ext4 /dev/loop7p1 rw\n"
                   "37 22 8:17 / /media/u/usb rw - vfat /dev/sdb1 rw\n");
    }
    // As the deletion engine detaches, off the interface thread.
    static bool detach(DiskImages& images, const QString& mountPoint) {
        return testsupport::offInterfaceThread(
            [&images, mountPoint] { return images.detach(mountPoint); });
    }
    QStringList calls(testsupport::TestServices& services) {
        return services.controlValue(QStringLiteral("udisks2"), QStringLiteral("Calls"))
            .toStringList();
    }

    PrivateBus bus{PrivateBus::Role::system};
    QTemporaryDir folder;
    // Built from folder's path, so it must stay declared below folder.
    QString mountInfo = folder.path() + QStringLiteral("/mountinfo");
};

} // namespace

TEST_F(UDisksFixture, AnImageIsUnmountedThenItsLoopDeviceDeleted) {
    auto& services = bus.startServices({QStringLiteral("udisks2=loop7,loop7p1,sdb1")});
    ASSERT_TRUE(services.isReady());
    UDisksDiskImages images(bus.connection(), mountInfo);

    // The table holds this mount point without the trailing slash. Its source is the partition
    // loop7p1, which is unmounted, but the device to delete is the whole loop7.
    EXPECT_TRUE(detach(images, QStringLiteral("/media/u/Disk Image/")));
    EXPECT_EQ(calls(services),
              (QStringList{QStringLiteral("Unmount loop7p1"), QStringLiteral("Delete loop7")}));

    EXPECT_FALSE(detach(images, QStringLiteral("/media/u/usb"))) << "not a disk image";
    EXPECT_FALSE(detach(images, QStringLiteral("/media/u/elsewhere"))) << "nothing mounted there";
    // Still the two calls of the first detach: neither refusal sent anything to the service.
    EXPECT_EQ(calls(services).size(), 2);
}

TEST_F(UDisksFixture, ABusyImageStaysAttached) {
    auto& services = bus.startServices({QStringLiteral("udisks2=loop7,loop7p1,busy")});
    ASSERT_TRUE(services.isReady());
    UDisksDiskImages images(bus.connection(), mountInfo);
    EXPECT_FALSE(detach(images, QStringLiteral("/media/u/Disk Image")));
    // The failed unmount is on record and no Delete follows it.
    EXPECT_EQ(calls(services), QStringList{QStringLiteral("Unmount loop7p1")});
}

TEST_F(UDisksFixture, WithoutTheDiskManagerNothingIsDetached) {
    // The table still lists the image, so only the absent service makes the detach fail.
    UDisksDiskImages images(bus.connection(), mountInfo);
    EXPECT_FALSE(detach(images, QStringLiteral("/media/u/Disk Image")));
}

TEST(InProcessDiskImages, DetachesWhatIsAttachedUnlessToldToFail) {
    InProcessDiskImages images;
    images.attach(QStringLiteral("/media/a"));
    images.attach(QStringLiteral("/media/b"));
    EXPECT_TRUE(images.detach(QStringLiteral("/media/a")));
    EXPECT_FALSE(images.detach(QStringLiteral("/media/a")));
    images.setDetachFails(true);
    EXPECT_FALSE(images.detach(QStringLiteral("/media/b")));
    EXPECT_EQ(images.attached(), QStringList{QStringLiteral("/media/b")});
}
