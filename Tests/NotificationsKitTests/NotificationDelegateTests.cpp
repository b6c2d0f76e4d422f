/*
 * Checks how the delegate passes events between the notification centre and the application.
 * willPresent answers through its completion with the presentation options and also informs the
 * application, through the callback given at construction and the listener from setOnShown.
 * didReceive turns a response into an Interaction of request identifier and action, hands it to
 * the handler and then completes. The completions run before the calls return, so the tests can
 * keep their state in local variables.
 */
#include "NotificationsKit/NotificationDelegate.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Only the identifier varies; the other values are fixed fillers that no expectation looks at.
DeliveredNotification delivered(const QString& identifier) {
    return DeliveredNotification{NotificationRequest{identifier, {}, 1}, Date(0)};
}

} // namespace

TEST(NotificationDelegate, ShowsEveryNotificationInFullAndCountsOnlyOurAlerts) {
    int shown = 0;
    NotificationDelegate delegate([](const auto&) {}, [&] { ++shown; });
    const struct {
        const char* identifier;
        // A running total, not a count per row: "orvel.alerts" lacks the dot after "alert" and
        // leaves it at 1, the takeover alert raises it to 2.
        int shownAfter;
    } cases[] = {{"orvel.alert.notice.E1", 1},
                 {"reminder.42", 1},
                 {"orvel.alerts", 1},
                 {"orvel.alert.takeover.E1", 2}};
    for (const auto& testCase : cases) {
        // Fresh for each row, so a missing answer fails the comparison instead of passing on the
        // previous row's options.
        std::optional<NotificationPresentationOptions> options;
        delegate.willPresent(delivered(QString::fromUtf8(testCase.identifier)),
                             [&](NotificationPresentationOptions answer) { options = answer; });
        EXPECT_EQ(options, (NotificationPresentationOptions{true, true, true, false}))
            << testCase.identifier;
        EXPECT_EQ(shown, testCase.shownAfter) << testCase.identifier;
    }
}

// The notch's history counts every notice the desktop shows for us, alerts and the rest.
TEST(NotificationDelegate, TellsOfEveryNotificationItShowsAfterAnswering) {
    NotificationDelegate delegate([](const auto&) {});
    QStringList shown;
    bool answered = false;
    delegate.willPresent(delivered(QStringLiteral("orvel.timer.finished")),
                         [&](NotificationPresentationOptions) { answered = true; });
    EXPECT_TRUE(answered) << "without a listener it only answers";
    // Set only after the first notification, which therefore must not turn up in the list compared
    // at the end.
    delegate.setOnShown([&](const DeliveredNotification& notification) {
        EXPECT_TRUE(answered) << "told after the answer";
        shown << notification.request.identifier;
    });
    for (const char* identifier : {"orvel.alert.notice.E1", "orvel.timer.finished"}) {
        // Without this reset the previous notification's answer would satisfy the check inside the
        // listener.
        answered = false;
        delegate.willPresent(delivered(QString::fromUtf8(identifier)),
                             [&](NotificationPresentationOptions) { answered = true; });
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("orvel.alert.notice.E1"),
                                  QStringLiteral("orvel.timer.finished")}));
}

TEST(NotificationDelegate, HandsEveryAnswerOnUnchangedBeforeCompleting) {
    std::vector<NotificationDelegate::Interaction> interactions;
    NotificationDelegate delegate([&](const NotificationDelegate::Interaction& interaction) {
        interactions.push_back(interaction);
    });
    // Only the first is the raw text of an AlertAction; the delegate has to pass the others on as
    // they are and leave their meaning to the handler.
    const char* actions[] = {"orvel.action.snooze5", "default", "dismiss", "something.else"};
    for (const char* action : actions) {
        bool completed = false;
        delegate.didReceive(NotificationResponse{delivered(QStringLiteral("orvel.alert.notice.E1")),
                                                 QString::fromUtf8(action)},
                            [&] {
                                completed = true;
                                // The first round proves the order, as the vector is empty until
                                // the handler has run.
                                EXPECT_FALSE(interactions.empty()) << "handled before completing";
                            });
        EXPECT_TRUE(completed);
    }
    ASSERT_EQ(interactions.size(), std::size(actions));
    for (std::size_t index = 0; index < std::size(actions); ++index) {
        EXPECT_EQ(interactions.at(index),
                  (NotificationDelegate::Interaction{QStringLiteral("orvel.alert.notice.E1"),
                                                     QString::fromUtf8(actions[index])}));
    }
}

TEST(NotificationDelegate, InteractionsCompareAndHashByBothFields) {
    const NotificationDelegate::Interaction a{QStringLiteral("x"), QStringLiteral("y")};
    const NotificationDelegate::Interaction b{QStringLiteral("x"), QStringLiteral("z")};
    EXPECT_NE(a, b);
    // A second, separately built value shows that the hash depends on contents. Nothing is asked
    // of the hashes of unequal values, since those may collide.
    EXPECT_EQ(qHash(a),
              qHash(NotificationDelegate::Interaction{QStringLiteral("x"), QStringLiteral("y")}));
}
