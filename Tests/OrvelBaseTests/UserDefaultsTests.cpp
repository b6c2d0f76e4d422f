// Behaviour every user-defaults domain shares, run against the in-memory and the file-backed one.

#include "OrvelBase/FileUserDefaults.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/UserDefaults.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QDateTime>
#include <QPoint>
#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// One implementation under test. The name becomes the suffix of the generated tests, and make
// builds a fresh store, which may keep its data under the given folder.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<UserDefaults>(const QString& folder)> make;
};

// Gives each test its own store. The order of the members matters: home is built first because the
// initializer of defaults reads its path, and it is destroyed last, after the store.
class AnyUserDefaults : public ::testing::TestWithParam<Backend> {
protected:
    testsupport::TemporaryHome home;
    std::unique_ptr<UserDefaults> defaults = GetParam().make(home.configHome());
};

} // namespace

TEST_P(AnyUserDefaults, StoresEachKindInTheDomainsOwnTypes) {
    struct Case {
        QVariant given;
        QMetaType::Type stored;
    };
    // Integers of either signedness end up as 64-bit signed ones, float as double, and a string
    // list as a general list, so readers meet one type per kind.
    const Case cases[] = {
        {QVariant(int(7)), QMetaType::LongLong},
        {QVariant(qint64(1) << 62), QMetaType::LongLong},
        {QVariant(uint(7)), QMetaType::LongLong},
        {QVariant(float(0.5f)), QMetaType::Double},
        {QVariant(0.92), QMetaType::Double},
        {QVariant(true), QMetaType::Bool},
        {QVariant(u"metin"_s), QMetaType::QString},
        {QVariant(QStringList{u"a"_s}), QMetaType::QVariantList},
        {QVariant(QVariantHash{{u"k"_s, 1}}), QMetaType::QVariantMap},
        {QVariant(QByteArray("\0\1", 2)), QMetaType::QByteArray},
        {QVariant(QDateTime::fromMSecsSinceEpoch(5, QTimeZone(3600))), QMetaType::QDateTime},
    };
    for (const auto& c : cases) {
        // The same key is written each time, so a value must also replace one of another kind.
        ASSERT_TRUE(defaults->set(u"key"_s, c.given)) << c.given.typeName();
        EXPECT_EQ(defaults->object(u"key"_s)->typeId(), int(c.stored)) << c.given.typeName();
    }
    // The date was the last case written. Its instant survives, 5 ms after the epoch, although it
    // was given with an offset of one hour.
    EXPECT_EQ(defaults->object(u"key"_s)->toDateTime().toMSecsSinceEpoch(), 5);
}

TEST_P(AnyUserDefaults, RefusesKindsItCannotHold) {
    testsupport::LogCapture log;
    ASSERT_TRUE(defaults->set(u"kept"_s, 1));
    QSignalSpy changes(defaults.get(), &UserDefaults::valuesChanged);
    // A single unsupported element spoils a whole list, an invalid date is refused although its
    // type is supported, and 2^63 is one more than a signed 64-bit integer can hold.
    for (const QVariant& refused :
         {QVariant(), QVariant(QUrl(u"https://example.com"_s)), QVariant(QPoint(1, 2)),
          QVariant(QVariantList{1, QVariant(QUrl())}), QVariant(QDateTime()),
          QVariant(qulonglong(1) << 63)}) {
        // Each refused value travels with an acceptable one for another key. Neither may be
        // written, because an update applies as a whole or not at all.
        EXPECT_FALSE(defaults->update({{u"kept"_s, refused}, {u"other"_s, 2}}, {}))
            << refused.typeName();
    }
    EXPECT_EQ(defaults->dictionaryRepresentation(), (QVariantMap{{u"kept"_s, qint64(1)}}));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_GE(log.count(u"refused a value"_s), 6);
}

TEST_P(AnyUserDefaults, AnUpdateIsOneChangeAndIdenticalValuesAreNone) {
    QSignalSpy changes(defaults.get(), &UserDefaults::valuesChanged);
    // Removing a key that does not exist is not an error, and the signal does not list it.
    ASSERT_TRUE(defaults->update({{u"a"_s, 1}, {u"b"_s, u"x"_s}}, {u"missing"_s}));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toStringList(), (QStringList{u"a"_s, u"b"_s}));

    // The int 1 was stored as a 64-bit integer, so passing qint64(1) now is the identical value
    // and emits nothing.
    defaults->update({{u"a"_s, qint64(1)}, {u"b"_s, u"x"_s}}, {});
    defaults->remove(u"missing"_s);
    EXPECT_EQ(changes.count(), 0);

    // A change of kind is a change, although QVariant calls 1 and true (or 1 and 1.0) equal.
    defaults->set(u"a"_s, true);
    defaults->set(u"a"_s, 1.0);
    // takeFirst() removed the earlier signal from the spy, so these two are counted from zero.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(defaults->object(u"a"_s)->typeId(), int(QMetaType::Double));

    defaults->update({{u"c"_s, QVariantList{}}}, {u"a"_s, u"b"_s});
    ASSERT_EQ(changes.count(), 3);
    // Keys that were set come first in the signal, followed by the removed ones.
    EXPECT_EQ(changes.at(2).at(0).toStringList(), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    EXPECT_EQ(defaults->dictionaryRepresentation().keys(), QStringList{u"c"_s});
}

TEST_P(AnyUserDefaults, IsUsableFromSeveralThreadsAndReportsToTheObserversThread) {
    // Touched only on this thread: the receiver lives here, so signals from the workers are queued
    // to it and the list needs no lock.
    QStringList heard;
    QObject receiver;
    QObject::connect(defaults.get(), &UserDefaults::valuesChanged, &receiver,
                     [&heard](const QStringList& keys) { heard += keys; });
    constexpr int threadCount = 4;
    constexpr int perThread = 50;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([this, t] {
            for (int i = 0; i < perThread; ++i) {
                // Thread and index make each key unique, as in "t2.17", so each of the 200 writes
                // is a change that reports one key.
                defaults->set(u"t%1.%2"_s.arg(t).arg(i), i);
                (void)defaults->dictionaryRepresentation();
            }
        }));
        threads.back()->start();
    }
    // The workers must end before the entries are counted. This thread runs no event loop while it
    // waits, so the queued signals arrive only in waitUntil() below.
    for (auto& thread : threads) {
        thread->wait();
    }
    EXPECT_EQ(defaults->dictionaryRepresentation().size(), threadCount * perThread);
    // The signals were queued to this thread's event loop.
    EXPECT_TRUE(testsupport::waitUntil([&] { return heard.size() == threadCount * perThread; }));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, AnyUserDefaults,
    ::testing::Values(Backend{"InMemory",
                              [](const QString&) -> std::unique_ptr<UserDefaults> {
                                  return std::make_unique<InProcessUserDefaults>();
                              }},
                      Backend{"File",
                              [](const QString& folder) -> std::unique_ptr<UserDefaults> {
                                  return std::make_unique<FileUserDefaults>(folder +
                                                                            u"/Orvel/test.cbor"_s);
                              }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// Unlike an update, construction drops just the values it cannot hold and keeps the rest.
TEST(InProcessUserDefaults, StartsWithTheValuesItCanHold) {
    const InProcessUserDefaults defaults(
        QVariantMap{{u"n"_s, 1}, {u"url"_s, QUrl(u"https://example.com"_s)}});
    EXPECT_EQ(defaults.dictionaryRepresentation(), (QVariantMap{{u"n"_s, qint64(1)}}));
}
