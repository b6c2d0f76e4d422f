#include "OrvelBase/FileUserDefaults.h"
#include "OrvelBase/PropertyList.h"
#include "OrvelBase/PropertyListFile.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

class FileDomain : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;
    QString path = FileUserDefaults::standardFilePath(u"com.qelvoran.Orvel"_s);

    QStringList setAsideFiles() const {
        return QDir(QFileInfo(path).absolutePath())
            .entryList({QFileInfo(path).fileName() + u".unreadable-*"_s}, QDir::Files, QDir::Name);
    }
    void writeRaw(const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readRaw(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QVariantMap everyKind() {
    return {
        {u"dictionary"_s, QVariantMap{{u"iç"_s, QVariantMap{{u"derin"_s, QVariantList{1, 2.5}}}},
                                      {u"boş"_s, QVariantMap{}}}},
        {u"array"_s, QVariantList{u"a"_s, true, QVariantList{}, QByteArray("x")}},
        {u"text"_s, u"Çalışma — İğdır 🎧 \u0001\u0000 sonu"_s},
        {u"integer.min"_s, std::numeric_limits<qint64>::min()},
        {u"integer.max"_s, std::numeric_limits<qint64>::max()},
        {u"real"_s, 0.1 + 0.2},
        {u"real.whole"_s, 60.0},
        {u"real.nan"_s, std::nan("")},
        {u"real.infinity"_s, -std::numeric_limits<double>::infinity()},
        {u"boolean"_s, false},
        {u"date"_s, QDateTime::fromMSecsSinceEpoch(1717400000123, Qt::UTC)},
        {u"data"_s, QByteArray("\0\xff\x10", 3)},
    };
}

// Compares kinds too; the expectation is written with plain ints, so it is normalized first.
bool sameDomain(const QVariantMap& actual, const QVariantMap& expected) {
    return propertylist::identical(QVariant(actual), *propertylist::normalized(QVariant(expected)));
}

} // namespace

TEST_F(FileDomain, LivesUnderTheXdgConfigFolder) {
    EXPECT_EQ(path, home.configHome() + u"/Orvel/com.qelvoran.Orvel.cbor"_s);
}

TEST_F(FileDomain, EveryKindSurvivesAReload) {
    {
        FileUserDefaults defaults(path);
        EXPECT_FALSE(defaults.loadReport().fileExisted);
        EXPECT_FALSE(QFile::exists(path)) << "nothing is written before the first change";
        ASSERT_TRUE(defaults.update(everyKind(), {}));
        EXPECT_TRUE(defaults.synchronize());
    }
    FileUserDefaults reloaded(path);
    EXPECT_TRUE(reloaded.loadReport().fileExisted);
    EXPECT_TRUE(reloaded.loadReport().problems.isEmpty());
    EXPECT_TRUE(sameDomain(reloaded.dictionaryRepresentation(), everyKind()));
    EXPECT_EQ(reloaded.object(u"real.whole"_s)->typeId(), int(QMetaType::Double));
    EXPECT_EQ(reloaded.object(u"integer.max"_s)->typeId(), int(QMetaType::LongLong));
}

TEST_F(FileDomain, PendingChangesAreWrittenBeforeDestruction) {
    {
        FileUserDefaults defaults(path);
        for (int i = 0; i < 500; ++i) {
            defaults.set(u"counter"_s, i);
        }
        defaults.remove(u"nothing"_s);
    }
    FileUserDefaults reloaded(path);
    EXPECT_EQ(reloaded.object(u"counter"_s), QVariant(qint64(499)));
}

TEST_F(FileDomain, DamagedFilesAreKeptAsideAndWhatCouldBeReadIsKept) {
    QCborMap mixed;
    mixed.insert(u"good"_s, 5);
    mixed.insert(u"null"_s, QCborValue(nullptr));
    mixed.insert(7, u"numeric key"_s);
    mixed.insert(u"also good"_s, u"metin"_s);
    const QByteArray valid = propertylist::encodeDomain(
        {{u"first"_s, 1}, {u"second"_s, u"iki"_s}, {u"third"_s, QVariantList{1, 2, 3}}});

    struct Case {
        const char* what;
        QByteArray bytes;
        QVariantMap loaded;
    };
    const Case cases[] = {
        {"an empty file", QByteArray(), {}},
        {"garbage", QByteArray("\xff\xfe garbage \x00\x01", 14), {}},
        {"JSON text", R"({"first": 1})", {}},
        {"a document that is no dictionary",
         QCborValue(QCborArray::fromVariantList({1, 2})).toCbor(),
         {}},
        {"entries of kinds no domain holds",
         QCborValue(mixed).toCbor(),
         {{u"good"_s, qint64(5)}, {u"also good"_s, u"metin"_s}}},
        {"a truncated document",
         valid.left(valid.size() - 3),
         {{u"first"_s, qint64(1)}, {u"second"_s, u"iki"_s}}},
        {"data after the document",
         valid + "x",
         {{u"first"_s, qint64(1)}, {u"second"_s, u"iki"_s}, {u"third"_s, QVariantList{1, 2, 3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& old : setAsideFiles()) {
            QFile::remove(QFileInfo(path).absolutePath() + u'/' + old);
        }
        writeRaw(c.bytes);
        testsupport::LogCapture log;
        FileUserDefaults defaults(path);
        EXPECT_FALSE(defaults.loadReport().problems.isEmpty());
        ASSERT_TRUE(defaults.loadReport().setAsidePath.has_value());
        EXPECT_EQ(readRaw(*defaults.loadReport().setAsidePath), c.bytes);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(log.count(u"could not read the settings domain"_s), 1);
        EXPECT_TRUE(sameDomain(defaults.dictionaryRepresentation(), c.loaded));

        // The next change writes a sound file beside the kept one.
        defaults.set(u"after"_s, true);
        EXPECT_TRUE(defaults.synchronize());
        FileUserDefaults reloaded(path);
        EXPECT_TRUE(reloaded.loadReport().problems.isEmpty());
        EXPECT_EQ(reloaded.object(u"after"_s), QVariant(true));
    }
}

TEST_F(FileDomain, AKeptFileIsNeverOverwritten) {
    writeRaw("first damage");
    { FileUserDefaults defaults(path); }
    writeRaw("second damage");
    { FileUserDefaults defaults(path); }
    const QStringList kept = setAsideFiles();
    ASSERT_EQ(kept.size(), 2);
    QList<QByteArray> contents;
    for (const QString& name : kept) {
        contents.append(readRaw(QFileInfo(path).absolutePath() + u'/' + name));
    }
    EXPECT_TRUE(contents.contains("first damage"));
    EXPECT_TRUE(contents.contains("second damage"));
}

TEST_F(FileDomain, AFileLargerThanTheLimitIsKeptAside) {
    const QByteArray bytes = propertylist::encodeDomain({{u"big"_s, QByteArray(4096, 'x')}});
    writeRaw(bytes);
    FileUserDefaults defaults(path, 1024);
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    ASSERT_TRUE(defaults.loadReport().setAsidePath.has_value());
    EXPECT_EQ(readRaw(*defaults.loadReport().setAsidePath), bytes);
}

// A settings domain is a few kilobytes. A file swollen to megabytes by some fault, however sound,
// would be held in memory for the whole session and rewritten at every change: it is kept aside
// like a damaged one, with a log line, and the domain starts anew with a small file.
TEST_F(FileDomain, ASwollenFileIsKeptAsideUnderTheStandardBound) {
    const QVariantMap swollen{{u"orvel.language"_s, u"en"_s},
                              {u"orvel.padding"_s, QString(6 * 1024 * 1024, u'x')}};
    const QByteArray bytes = propertylist::encodeDomain(swollen);
    writeRaw(bytes);
    testsupport::LogCapture log;
    {
        FileUserDefaults defaults(path);
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
        ASSERT_TRUE(defaults.loadReport().setAsidePath.has_value());
        EXPECT_EQ(readRaw(*defaults.loadReport().setAsidePath), bytes);
        EXPECT_EQ(log.count(u"could not read the settings domain"_s), 1);
        EXPECT_EQ(log.count(*defaults.loadReport().setAsidePath), 1);
        defaults.set(u"orvel.language"_s, u"tr"_s);
        EXPECT_TRUE(defaults.synchronize());
    }
    EXPECT_LT(QFileInfo(path).size(), 1024);
}

// The domain never writes a file it would not read back: a change that would take the file past
// the bound is refused, and what was saved before stays as it was.
TEST_F(FileDomain, AChangeThatWouldPassTheBoundIsRefused) {
    constexpr qint64 bound = 4096;
    {
        FileUserDefaults defaults(path, bound);
        defaults.set(u"kept"_s, u"value"_s);
        testsupport::LogCapture log;
        EXPECT_FALSE(defaults.update({{u"big"_s, QByteArray(bound, 'x')}}, {}));
        EXPECT_EQ(log.count(u"refused a change of the settings domain"_s), 1);
        EXPECT_EQ(defaults.object(u"big"_s), std::nullopt);
        EXPECT_TRUE(defaults.update({{u"small"_s, QByteArray(16, 'x')}}, {}));
        EXPECT_TRUE(defaults.synchronize());
    }
    FileUserDefaults reopened(path, bound);
    EXPECT_TRUE(reopened.loadReport().problems.isEmpty());
    EXPECT_EQ(reopened.object(u"kept"_s), QVariant(u"value"_s));
    EXPECT_EQ(reopened.object(u"big"_s), std::nullopt);
    EXPECT_TRUE(reopened.object(u"small"_s).has_value());
}

// Only a regular file is read as the domain: a link to a device would be read until memory runs
// out and a named pipe would hold start-up until something writes to it. Anything else is kept
// aside like a damaged file, and the domain starts empty and is saved as a regular file again.
TEST_F(FileDomain, WhatIsNoRegularFileIsKeptAsideUnread) {
    struct Case {
        const char* what;
        std::function<bool(const QString&)> plant;
        const char* problem;
    };
    const Case cases[] = {
        {"a link to an endless device",
         [](const QString& at) { return QFile::link(u"/dev/zero"_s, at); }, "a device"},
        {"a named pipe",
         [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         "a named pipe"},
        {"a folder", [](const QString& at) { return QDir().mkpath(at); }, "a folder"},
        {"a link that leads nowhere",
         [](const QString& at) { return QFile::link(at + u".missing"_s, at); }, "leads nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(c.plant(path));
        testsupport::LogCapture log;
        // A regression would block here for good on the pipe: write nothing into it, so that the
        // reader sees its end and the test fails instead of hanging.
        std::atomic<bool> loaded = false;
        std::thread releaser([&] {
            if (!testsupport::waitUntil([&] { return loaded.load(); }, 10000)) {
                const int writer =
                    ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    ::close(writer);
                }
            }
        });
        std::optional<FileUserDefaults> defaults;
        defaults.emplace(path, 1024);
        loaded = true;
        releaser.join();

        EXPECT_TRUE(defaults->loadReport().fileExisted);
        ASSERT_FALSE(defaults->loadReport().problems.isEmpty());
        EXPECT_TRUE(defaults->loadReport().problems.first().contains(QString::fromUtf8(c.problem)))
            << defaults->loadReport().problems.first().toStdString();
        ASSERT_TRUE(defaults->loadReport().setAsidePath.has_value());
        const QFileInfo kept(*defaults->loadReport().setAsidePath);
        EXPECT_TRUE(kept.exists() || kept.isSymLink());
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
        EXPECT_EQ(log.count(u"could not read the settings domain"_s), 1);
        EXPECT_TRUE(defaults->dictionaryRepresentation().isEmpty());

        defaults->set(u"after"_s, true);
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        defaults.reset();
        QFile::remove(path);
    }
}

TEST_F(FileDomain, AnUnreadableFileIsKeptAside) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the superuser";
    }
    writeRaw(propertylist::encodeDomain({{u"a"_s, 1}}));
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    FileUserDefaults defaults(path);
    EXPECT_TRUE(defaults.loadReport().setAsidePath.has_value());
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
}

TEST_F(FileDomain, WriteFailuresAreLoggedOnceAndRecovered) {
    // A plain file where the domain's folder belongs makes every write fail.
    const QString folder = QFileInfo(path).absolutePath();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    testsupport::LogCapture log;
    FileUserDefaults defaults(path);
    defaults.set(u"a"_s, 1);
    EXPECT_FALSE(defaults.synchronize());
    defaults.set(u"b"_s, 2);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(log.count(u"could not save the settings domain"_s), 1);
    EXPECT_EQ(defaults.object(u"b"_s), QVariant(qint64(2)));

    ASSERT_TRUE(QFile::remove(folder));
    defaults.set(u"c"_s, 3);
    EXPECT_TRUE(defaults.synchronize());
    FileUserDefaults reloaded(path);
    EXPECT_EQ(reloaded.dictionaryRepresentation().size(), 3);
}

// A process killed between QSaveFile's link of the finished temporary file and its rename leaves
// a full copy named after the domain file plus "." and six letters. The next start removes such
// copies of its own file, and nothing else.
TEST_F(FileDomain, StaleTemporaryCopiesOfTheFileAreRemovedAtStart) {
    {
        FileUserDefaults defaults(path);
        defaults.set(u"kept"_s, u"değer"_s);
        ASSERT_TRUE(defaults.synchronize());
    }
    const QDir folder(QFileInfo(path).absolutePath());
    const QString name = QFileInfo(path).fileName();
    const QByteArray copy = readRaw(path);
    const auto plant = [&](const QString& file) {
        QFile f(folder.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(copy);
    };
    const QStringList stale{name + u".PxsDGp"_s, name + u".abcdef"_s, name + u".ZZZZZZ"_s};
    const QStringList others{
        name + u".unreadable-20240101T000000"_s, // a damaged file kept aside
        name + u".Abc12x"_s,                     // not six letters
        name + u".ABCDE"_s,
        name + u".ABCDEFG"_s,
        name + u".PxsDGp.bak"_s,
        name + u"PxsDGp"_s,
        u"other.cbor.PxsDGp"_s, // another file's temporary copy
        u"x"_s + name + u".PxsDGp"_s,
    };
    for (const QString& file : stale + others) {
        plant(file);
    }
    // A folder and a link of the same shape are not QSaveFile's; the link's target stays too.
    ASSERT_TRUE(folder.mkdir(name + u".QwErTy"_s));
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"target"_s);
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(target, folder.filePath(name + u".LnKlNk"_s)));

    testsupport::LogCapture log;
    FileUserDefaults defaults(path);
    EXPECT_EQ(defaults.object(u"kept"_s), QVariant(u"değer"_s));
    EXPECT_TRUE(defaults.loadReport().problems.isEmpty());
    for (const QString& file : stale) {
        EXPECT_FALSE(folder.exists(file)) << file.toStdString();
    }
    for (const QString& file :
         others + QStringList{name, name + u".QwErTy"_s, name + u".LnKlNk"_s}) {
        EXPECT_TRUE(QFileInfo(folder.filePath(file)).exists() ||
                    QFileInfo(folder.filePath(file)).isSymLink())
            << file.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(log.count(u"removed 3 temporary copies"_s), 1);

    // A domain whose file is gone still clears its own leftovers.
    ASSERT_TRUE(QFile::remove(path));
    plant(stale.first());
    FileUserDefaults fresh(path);
    EXPECT_FALSE(folder.exists(stale.first()));
}
