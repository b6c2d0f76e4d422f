// The notifications module on virtual time: the current notice, its band and its dismissal, the
// bounded history, and the pane that lists it (pictures of the band and the pane go to the build
// folder).

#include "NotchModules/Notifications/NotificationsFocusedView.h"
#include "NotchModules/Notifications/NotificationsModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/MonoLabel.h"
#include "TestSupport/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// One fixed instant for all notices: two built from the same arguments compare equal, and the time
// shown in a row can be predicted.
const Date origin =
    Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 41), QTimeZone::utc()));

// A notice with buttons, in the order the pills are expected. Only the join action is primary, and
// it is left out when `linked` is false, which leaves two neutral ones.
NotchNotification meeting(const QString& id, bool linked = true) {
    NotchNotification notice{id, u"Tasarım incelemesi "_s + id, u"10:00"_s, {}, origin};
    if (linked) {
        notice.actions.append({u"orvel.action.join"_s, u"Katıl"_s, true});
    }
    notice.actions.append({u"orvel.action.snooze5"_s, u"5 dk ertele"_s, false});
    notice.actions.append({u"orvel.action.dismiss"_s, u"Kapat"_s, false});
    return notice;
}

// A notice without buttons, which gives it the shorter stay. Without a `detail` the value is
// absent, not an empty string.
NotchNotification plain(const QString& id, std::optional<QString> detail = std::nullopt) {
    return {id, u"Uyarı "_s + id, std::move(detail), {}, origin};
}

class NotificationsTest : public ::testing::Test {
protected:
    // Declared before the module, which keeps using it, so the scheduler is destroyed last.
    ManualScheduler scheduler;
    NotificationsModule module{scheduler};
};

QStringList ids(const QList<NotchNotification>& notices) {
    QStringList found;
    for (const NotchNotification& notice : notices) {
        found << notice.id;
    }
    return found;
}

// Besides saving a picture, this sizes and shows the view and lets its layout run. Tests that read
// positions or drawn lines afterwards depend on that.
QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    QCoreApplication::processEvents();
    // Twice the pixels with a ratio of 2 keeps the painter in the view's own units: a band of 560
    // × 44 becomes an image of 1120 × 88.
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Draws the children without the view's window background, so the black fill stays behind
    // them.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/notifications-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// `isVisibleTo()` asks whether the child would show if the view did. It therefore works on a view
// that was never shown, and it leaves out children inside a hidden parent.
template <typename T> QList<T*> visible(QWidget& view) {
    QList<T*> found;
    for (T* child : view.findChildren<T*>()) {
        if (child->isVisibleTo(&view)) {
            found << child;
        }
    }
    return found;
}

} // namespace

TEST(NotchNotificationValue, EqualValuesHashAlikeAndEveryFieldTells) {
    const NotchNotification base = meeting(u"a"_s);
    NotchNotification same = base;
    EXPECT_EQ(base, same);
    EXPECT_EQ(qHash(base), qHash(same));
    // Each change touches one field of a fresh copy. The base has a detail and a primary first
    // action, so resetting the one and clearing the other's flag are real changes.
    const std::function<void(NotchNotification&)> changes[] = {
        [](NotchNotification& n) { n.id = u"b"_s; },
        [](NotchNotification& n) { n.title = u"başka"_s; },
        [](NotchNotification& n) { n.detail.reset(); },
        [](NotchNotification& n) { n.detail = QString(); },
        [](NotchNotification& n) { n.actions.removeLast(); },
        [](NotchNotification& n) { n.actions[0].isPrimary = false; },
        [](NotchNotification& n) { n.createdAt = n.createdAt + 1; },
    };
    for (const auto& change : changes) {
        NotchNotification other = base;
        change(other);
        EXPECT_NE(base, other);
        // Stricter than a hash has to be, since unequal values may collide. A change to the hash
        // that leaves out a field fails here.
        EXPECT_NE(qHash(base), qHash(other));
    }
}

TEST_F(NotificationsTest, AnswersTheContractAsTheNotificationsModule) {
    EXPECT_EQ(module.id(), u"notifications"_s);
    EXPECT_EQ(module.displayName(), u"Bildirimler"_s);
    EXPECT_TRUE(module.isEnabled());
    EXPECT_EQ(module.focusedSize(), QSizeF(760, 300));
    // The band is the module's place even while there is no notice to show.
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::band);
    EXPECT_FALSE(module.glyph());
    ASSERT_TRUE(module.toolDescriptor());
    EXPECT_EQ(*module.toolDescriptor(),
              (NotchToolDescriptor{u"Bildirimler"_s, u"bell.badge"_s, NotchToolTint::amber, 100}));
    EXPECT_EQ(module.toolMeta(), u"Orvel'un uyarıları · hızlı eylemler"_s);
}

TEST_F(NotificationsTest, ANoticeStaysForItsOwnTimeAndALaterOneRestartsIt) {
    const struct {
        const char* name;
        NotchNotification notice;
        // Having buttons decides the time, not having a link: 8 s with them, 4 s without.
        TimeInterval stays;
    } cases[] = {
        {"with buttons", meeting(u"m"_s), 8},
        {"without links: two neutral pills", meeting(u"bare"_s, false), 8},
        {"without buttons", plain(u"p"_s), 4},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        module.present(each.notice);
        ASSERT_TRUE(module.pendingEvent());
        EXPECT_EQ(*module.pendingEvent(), (NotchEvent{u"notification."_s + each.notice.id,
                                                      NotchPriority::userInitiated, each.stays}));
        EXPECT_EQ(module.current(), each.notice);
        // Stops half a second early to see the notice still there; the next half second lands
        // exactly on its end.
        scheduler.advance(each.stays - 0.5);
        EXPECT_TRUE(module.current());
        scheduler.advance(0.5);
        EXPECT_FALSE(module.current());
        EXPECT_FALSE(module.pendingEvent());
    }

    // A second notice 3 s into the first: the first's dismissal never clears it.
    module.present(meeting(u"first"_s));
    scheduler.advance(3);
    module.present(plain(u"second"_s));
    // Counted from the first notice, the second came at 3 s and the clock is now at 6.9 s. It goes
    // at 7 s, after its own 4 s, and not at 8 s when the first would have ended.
    scheduler.advance(3.9);
    EXPECT_EQ(module.current()->id, u"second"_s);
    scheduler.advance(0.1);
    EXPECT_FALSE(module.current());
}

TEST_F(NotificationsTest, TheHistoryKeepsTheTwentyNewestOncePerID) {
    // One more than the limit of 20, so the oldest, number 1, falls out and number 2 becomes the
    // last.
    for (int i = 1; i <= 21; ++i) {
        module.present(plain(QString::number(i)));
    }
    ASSERT_EQ(module.history().size(), 20);
    EXPECT_EQ(module.history().first().id, u"21"_s);
    EXPECT_EQ(module.history().last().id, u"2"_s);

    // Same ID with a new detail: the old entry is replaced and the new one goes to the front, so
    // the size stays at 20.
    NotchNotification again = plain(u"5"_s, u"yeniden"_s);
    module.present(again);
    EXPECT_EQ(module.history().size(), 20);
    EXPECT_EQ(module.history().first(), again);
    EXPECT_EQ(ids(module.history()).count(u"5"_s), 1);
    EXPECT_EQ(module.current(), again);

    // Clearing leaves the band alone; switching off leaves the history.
    module.clearHistory();
    EXPECT_TRUE(module.history().isEmpty());
    EXPECT_EQ(module.current(), again);
    EXPECT_TRUE(module.pendingEvent());
    module.present(plain(u"kept"_s));
    // Ends the current notice together with its event and its pending dismissal, so no timer is
    // left to fire for a module that is off.
    module.deactivate();
    EXPECT_FALSE(module.current());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(module.isDismissalPending());
    EXPECT_EQ(ids(module.history()), QStringList{u"kept"_s});

    // Presented while switched off: recorded and current all the same.
    module.setEnabled(false);
    module.present(plain(u"off"_s));
    EXPECT_EQ(module.current()->id, u"off"_s);
    EXPECT_EQ(module.history().first().id, u"off"_s);
}

// A notice that another module already shows (a metric alert) goes into the history only: no
// band of its own, and the current notice stays.
TEST_F(NotificationsTest, ARecordedNoticeJoinsTheHistoryWithoutABand) {
    module.record(plain(u"alert-1"_s));
    EXPECT_FALSE(module.current());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_EQ(ids(module.history()), QStringList{u"alert-1"_s});

    module.present(meeting(u"m"_s));
    // Kept to compare with later: recording must leave the event of the notice on show exactly as
    // it was.
    const auto band = module.pendingEvent();
    module.record(plain(u"alert-2"_s));
    EXPECT_EQ(module.current()->id, u"m"_s);
    EXPECT_EQ(module.pendingEvent(), band);
    EXPECT_EQ(ids(module.history()), (QStringList{u"alert-2"_s, u"m"_s, u"alert-1"_s}));
    // With the three already listed, 28 notices have been offered; recording obeys the same limit
    // as presenting.
    for (int i = 0; i < 25; ++i) {
        module.record(plain(QString::number(i)));
    }
    EXPECT_EQ(module.history().size(), NotificationsModule::historyLimit);
}

TEST_F(NotificationsTest, ThePresentedBandIsAskedForAgainWhenTheSameNoticeComesBack) {
    int presentations = 0;
    // Counts the change signals sent while an event stands, not distinct events, because the
    // second event equals the first and could not be told apart by value.
    QObject::connect(&module, &NotchModule::changed, [&] {
        if (module.pendingEvent()) {
            ++presentations;
        }
    });
    module.present(plain(u"same"_s));
    const int first = presentations;
    module.present(plain(u"same"_s));
    // Asks for more signals, not for an exact number, so the test does not depend on how many of
    // them one `present()` sends.
    EXPECT_GT(presentations, first) << "an equal event is written anew";
    scheduler.advance(4);
    EXPECT_FALSE(module.pendingEvent());
}

TEST_F(NotificationsTest, TheBandShowsTheNoticeAndItsPillsAndAPillActsOnce) {
    std::vector<std::pair<QString, QString>> chosen;
    module.setOnAction(
        [&](const QString& id, const QString& action) { chosen.emplace_back(id, action); });
    // Before any notice the view can already be made; it just shows no pills and no text.
    const std::unique_ptr<QWidget> empty(module.eventView(nullptr));
    EXPECT_TRUE(visible<OvPill>(*empty).isEmpty());
    EXPECT_TRUE(visible<NotchText>(*empty).isEmpty());

    module.present(meeting(u"m1"_s));
    std::unique_ptr<QWidget> band(module.eventView(nullptr));
    render(*band, QSize(560, 44), u"band-meeting"_s);
    QStringList pills;
    for (OvPill* pill : visible<OvPill>(*band)) {
        // The star marks the accent tone, so a single list comparison covers the order, the titles
        // and the tones.
        pills << pill->title() + (pill->tone() == OvPill::Tone::accent ? u"*"_s : QString());
    }
    EXPECT_EQ(pills, (QStringList{u"Katıl*"_s, u"5 dk ertele"_s, u"Kapat"_s}));
    QStringList texts;
    for (NotchText* text : visible<NotchText>(*band)) {
        texts << text->text();
    }
    EXPECT_EQ(texts, (QStringList{u"Tasarım incelemesi m1"_s, u"10:00"_s}));

    // The second pill is the snooze. Its click must hand over the notice's ID with the action's
    // ID, and dismiss the notice as well.
    visible<OvPill>(*band).at(1)->click();
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_EQ(chosen[0], (std::pair{u"m1"_s, u"orvel.action.snooze5"_s}));
    EXPECT_FALSE(module.current());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_EQ(module.history().size(), 1) << "the notice stays in the history";
    EXPECT_TRUE(visible<OvPill>(*band).isEmpty()) << "the band follows the module";

    // A notice without a link offers no "Katıl"; without a handler a pill only dismisses.
    module.setOnAction({});
    module.present(meeting(u"bare"_s, false));
    // The same band widget that showed the first meeting is drawn again, so it has to pick up the
    // new notice by itself.
    render(*band, QSize(560, 44), u"band-without-link"_s);
    const QList<OvPill*> neutral = visible<OvPill>(*band);
    ASSERT_EQ(neutral.size(), 2);
    EXPECT_EQ(neutral[0]->tone(), OvPill::Tone::neutral);
    EXPECT_EQ(neutral[1]->tone(), OvPill::Tone::neutral);
    neutral[1]->click();
    EXPECT_FALSE(module.current());
}

TEST_F(NotificationsTest, ThePaneListsTheHistoryNewestFirstAndClearsIt) {
    std::unique_ptr<QWidget> widget(module.focusedView(nullptr));
    // A cast to a reference throws when the type is wrong, so the test stops here and does not go
    // on with a null pointer.
    auto& pane = dynamic_cast<NotificationsFocusedView&>(*widget);
    render(pane, QSize(760, 300), u"pane-empty"_s);
    EXPECT_EQ(pane.summary(), u"0 uyarı · bu oturumda"_s);
    EXPECT_TRUE(visible<OvPill>(pane).isEmpty()) << "nothing to clear";
    EXPECT_NE(pane.findChild<QWidget*>(u"notifications.empty"_s), nullptr);

    module.present(plain(u"short"_s));
    module.present(plain(u"long"_s,
                         u"Çok uzun bir açıklama: toplantı odası değişti, yeni oda "
                         u"üçüncü katta, asansörlerin karşısında; projeksiyon cihazı "
                         u"yeni, kablo getirmenize gerek yok, ama adaptörünüzü alın."_s));
    module.present(meeting(u"m1"_s));
    render(pane, QSize(760, 300), u"pane-listing"_s);
    EXPECT_EQ(pane.summary(), u"3 uyarı · bu oturumda"_s);
    // The label shows the summary in capitals, while `summary()` keeps it as written.
    EXPECT_EQ(visible<OvMonoLabel>(pane).first()->shownText(), u"3 UYARI · BU OTURUMDA"_s);
    // The rows as they stand on screen, top to bottom.
    QList<QWidget*> cards;
    for (QWidget* row : pane.findChildren<QWidget*>()) {
        // The title, detail and time widgets share the name prefix of the rows. Only a row has a
        // title inside it, which is what the last condition tests.
        if (row->objectName().startsWith(u"notifications.row."_s) && row->isVisibleTo(&pane) &&
            row->findChild<NotchText*>(u"notifications.row.title"_s) != nullptr) {
            cards << row;
        }
    }
    // `findChildren()` does not promise the order on screen, so the rows are sorted by their
    // position.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QStringList rows;
    for (QWidget* row : cards) {
        // The prefix "notifications.row." has 18 characters; what follows is the notice's ID, so
        // "notifications.row.m1" gives "m1".
        rows << row->objectName().mid(18);
    }
    EXPECT_EQ(rows, (QStringList{u"m1"_s, u"long"_s, u"short"_s}));
    auto* shortRow = pane.findChild<QWidget*>(u"notifications.row.short"_s);
    ASSERT_NE(shortRow, nullptr);
    // Without a detail the row has no detail widget at all, not an empty one.
    EXPECT_EQ(shortRow->findChild<NotchText*>(u"notifications.row.detail"_s), nullptr);
    auto* longRow = pane.findChild<QWidget*>(u"notifications.row.long"_s);
    ASSERT_NE(longRow, nullptr);
    auto* detail = longRow->findChild<NotchText*>(u"notifications.row.detail"_s);
    ASSERT_NE(detail, nullptr);
    // The long text is held to two lines, both as the limit set and as the lines really drawn.
    EXPECT_EQ(detail->maximumLines(), 2);
    EXPECT_LE(detail->drawnLines().size(), 2);
    EXPECT_EQ(longRow->findChild<NotchText*>(u"notifications.row.title"_s)->maximumLines(), 1);
    auto* time = longRow->findChild<OvMonoLabel*>(u"notifications.row.time"_s);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), NotificationsFocusedView::timeText(origin));

    // A notice already listed moves to the top.
    module.present(plain(u"short"_s));
    EXPECT_EQ(module.history().first().id, u"short"_s);

    auto* clear = pane.findChild<OvPill*>(u"notifications.clear"_s);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->title(), u"Geçmişi temizle"_s);
    clear->click();
    // Lets the pane finish its queued work before its contents are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(module.history().isEmpty());
    EXPECT_EQ(module.current()->id, u"short"_s) << "the band is left alone";
    EXPECT_EQ(pane.summary(), u"0 uyarı · bu oturumda"_s);
    EXPECT_NE(pane.findChild<QWidget*>(u"notifications.empty"_s), nullptr);
}

// Notices keep arriving while the user reads the pane: the rows stay the same widgets, a new one
// joins at the top, and the rows in view stay where they are.
TEST_F(NotificationsTest, ThePaneKeepsItsRowsAndItsPlaceWhileNoticesArrive) {
    // IDs 0 to 11, so 11 is the newest and stands at the top, with 7 in the fifth row and 2
    // further down.
    for (int i = 0; i < 12; ++i) {
        module.present(plain(QString::number(i), u"Ayrıntı "_s + QString::number(i)));
    }
    std::unique_ptr<QWidget> widget(module.focusedView(nullptr));
    auto& pane = dynamic_cast<NotificationsFocusedView&>(*widget);
    render(pane, QSize(760, 300), u"pane-scrolled"_s);
    QScrollBar* bar = pane.list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200) << "twelve rows do not fit";

    // Scrolled down to an older notice.
    QPointer<QWidget> reading = pane.rowFor(u"7"_s);
    QPointer<QWidget> newest = pane.rowFor(u"11"_s);
    ASSERT_TRUE(reading && newest);
    bar->setValue(reading->y());
    // The distance is measured, not taken as zero, because the scroll bar may stop at its maximum
    // before the row reaches the top.
    const int onScreen = reading->y() - bar->value();

    // The changes build on each other, and the row being read must hold its place after each one.
    const struct {
        const char* name;
        std::function<void()> change;
    } arrivals[] = {
        {"a new notice", [&] { module.present(plain(u"new"_s)); }},
        {"a recorded notice", [&] { module.record(plain(u"alert"_s, u"Bellek"_s)); }},
        {"its band's end", [&] { scheduler.advance(NotificationsModule::durationWithoutActions); }},
        {"a listed notice again, moved to the top",
         [&] { module.present(plain(u"2"_s, u"Ayrıntı 2"_s)); }},
    };
    for (const auto& arrival : arrivals) {
        SCOPED_TRACE(arrival.name);
        arrival.change();
        QCoreApplication::processEvents();
        ASSERT_TRUE(reading) << "the row was not rebuilt";
        EXPECT_EQ(pane.rowFor(u"7"_s), reading.data());
        EXPECT_TRUE(newest);
        // Rows joining above increase the row's `y()`, so the scroll value has to grow by the same
        // amount to keep the difference.
        EXPECT_EQ(reading->y() - bar->value(), onScreen) << "the row read stays in place";
    }
    // The twelve at the start plus "new" and "alert"; the notice that came back was already
    // counted.
    EXPECT_EQ(pane.summary(), u"14 uyarı · bu oturumda"_s);
    QStringList order;
    for (const NotchNotification& notice : module.history()) {
        auto* row = pane.rowFor(notice.id);
        ASSERT_NE(row, nullptr) << notice.id.toStdString();
        order << notice.id;
        EXPECT_EQ(row->findChild<NotchText*>(u"notifications.row.title"_s)->text(), notice.title);
    }
    // The layout holds the rows in the history's order.
    QList<int> tops;
    // The tops are collected in the history's order, so they come out ascending only if the layout
    // has the same order.
    for (const QString& id : order) {
        tops << pane.rowFor(id)->y();
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));

    // At the top, a new notice shows at the top; a notice that loses its detail shows one line.
    bar->setValue(0);
    module.present(plain(u"latest"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(pane.rowFor(u"latest"_s)->y(), 0);
    // The row had a detail until now. It must lose that widget and yet remain the same row.
    module.present(plain(u"7"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.rowFor(u"7"_s), reading.data()) << "updated in place";
    EXPECT_EQ(reading->findChild<NotchText*>(u"notifications.row.detail"_s), nullptr);

    // Cleared and filled again: the list comes back without the old rows.
    module.clearHistory();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.list()->isVisibleTo(&pane));
    EXPECT_EQ(pane.rowFor(u"7"_s), nullptr);
    // Recording is enough to bring the list back; it needs no presented band.
    module.record(plain(u"after"_s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.list()->isVisibleTo(&pane));
    ASSERT_NE(pane.rowFor(u"after"_s), nullptr);
    EXPECT_TRUE(pane.rowFor(u"after"_s)->isVisibleTo(&pane));
}
