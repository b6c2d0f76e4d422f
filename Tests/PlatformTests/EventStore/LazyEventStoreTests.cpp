// The store made on first use: when it is made, how often, what it answers without a store, and
// that handlers registered before it was made hear its changes.

#include "Platform/EventStore/InProcessEventStore.h"
#include "Platform/EventStore/LazyEventStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// A lazy store over an in-process store, counting how often it is made.
struct Counted {
    std::shared_ptr<InProcessEventStore> inner = std::make_shared<InProcessEventStore>();
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
    LazyEventStore store{[inner = inner, made = made]() -> std::shared_ptr<EventStore> {
        ++*made;
        return inner;
    }};
};

TEST(LazyEventStore, IsMadeByItsFirstUseOnlyAndOnce) {
    Counted counted;
    int heard = 0;
    const EventStoreObservation observation = counted.store.observeChanges([&heard] { ++heard; });
    EXPECT_FALSE(counted.store.isMade());
    EXPECT_EQ(*counted.made, 0) << "registering a handler is no use of the store";

    counted.inner->setCalendars({{QStringLiteral("a"), QStringLiteral("A"), {}, {}, true}});
    EXPECT_EQ(counted.store.calendars().size(), 1);
    EXPECT_TRUE(counted.store.isMade());
    (void)counted.store.authorizationStatus();
    (void)counted.store.events(Date(0), Date(86400), {QStringLiteral("a")});
    EXPECT_EQ(*counted.made, 1);

    // The handler registered before the store existed hears the store's changes.
    counted.inner->simulateExternalChange();
    EXPECT_EQ(heard, 1);
}

TEST(LazyEventStore, SeveralThreadsAtTheFirstUseMakeOneStore) {
    Counted counted;
    std::vector<std::thread> threads;
    for (int index = 0; index < 8; ++index) {
        threads.emplace_back([&counted] { (void)counted.store.calendars(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(*counted.made, 1);
}

TEST(LazyEventStore, PassesCallsAndTheirFailuresThrough) {
    Counted counted;
    counted.inner->setAuthorization(EventStoreAuthorization::denied);
    counted.inner->setAccessAnswer(std::unexpected(QStringLiteral("no")));
    EXPECT_EQ(counted.store.authorizationStatus(), EventStoreAuthorization::denied);
    EXPECT_EQ(counted.store.requestFullAccess(), std::unexpected(QStringLiteral("no")));
    counted.inner->setCalendars({{QStringLiteral("a"), QStringLiteral("A"), {}, {}, true}});
    counted.inner->failNextWrite(QStringLiteral("disk full"));
    const auto saved = counted.store.saveNewEvent(
        {QStringLiteral("T"), Date(0), Date(60), QStringLiteral("a"), {}, {}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, QStringLiteral("disk full"));
}

// Without a store (the service or its module missing): nothing in it, and no error, as the
// service's own store is without the service; writes find nothing to write into.
TEST(LazyEventStore, WithoutAStoreItIsEmptyAndReportsNoError) {
    int attempts = 0;
    LazyEventStore store([&attempts]() -> std::shared_ptr<EventStore> {
        ++attempts;
        return nullptr;
    });
    int heard = 0;
    const EventStoreObservation observation = store.observeChanges([&heard] { ++heard; });
    EXPECT_EQ(store.authorizationStatus(), EventStoreAuthorization::notDetermined);
    EXPECT_EQ(store.requestFullAccess(), false);
    EXPECT_TRUE(store.calendars().isEmpty());
    EXPECT_EQ(store.defaultCalendarForNewEvents(), std::nullopt);
    const EventStoreQueryResult result = store.events(Date(0), Date(86400), {QStringLiteral("a")});
    EXPECT_TRUE(result.events.isEmpty());
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(store.event(QStringLiteral("x")), std::nullopt);

    const EventStoreWriteError notFound{EventStoreWriteError::Kind::notFound, {}};
    EXPECT_EQ(
        store.saveNewEvent({QStringLiteral("T"), Date(0), Date(60), QStringLiteral("a"), {}, {}}),
        std::unexpected(notFound));
    EXPECT_EQ(store.moveEvent(QStringLiteral("x"), 60), std::unexpected(notFound));
    EXPECT_EQ(store.setParticipation(QStringLiteral("x"), EventStoreParticipantStatus::accepted),
              std::unexpected(notFound));
    EXPECT_EQ(attempts, 1) << "a store that could not be made is not tried again";
    EXPECT_EQ(heard, 0);
}

} // namespace
