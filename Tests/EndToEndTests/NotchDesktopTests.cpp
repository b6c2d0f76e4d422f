// The notch as a user meets it: the built application on the demo day, on an X server of its own
// with openbox and no compositing manager, seen through screenshots and the window manager's
// windows, and read through the texts it draws (its "visibleTexts" action).

#include "EndToEndDesktop.h"

#include "OrvelCore/Settings.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/PythonWithTk.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

#include <signal.h>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

constexpr int startBoundMilliseconds = 30'000;
constexpr int showBoundMilliseconds = 20'000;
// Longer than any of the notch's animations' steps: texts that stayed in place this long have
// settled.
constexpr int settleMilliseconds = 250;
// Longer than the pause between the events a test's own steps set off.
constexpr int calmMilliseconds = 1500;

// The error name of a refused call; empty for a reply.
QString errorName(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

// What the notch shows, as its "notch" action's state tells it ("state:expanded", "tab:…").
std::string notchState(const ApplicationRun& run) {
    return run.stateEntries(QStringLiteral("notch")).join(QLatin1Char(' ')).toStdString();
}

// The area of `region` in pixels.
int areaOf(const QRegion& region) {
    int area = 0;
    for (const QRect& rectangle : region) {
        area += rectangle.width() * rectangle.height();
    }
    return area;
}

std::string describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3×%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

std::string describe(const QList<ShownText>& texts) {
    QStringList lines;
    for (const ShownText& each : texts) {
        lines.append(QStringLiteral("%1 @%2,%3 %4×%5: %6")
                         .arg(each.name)
                         .arg(each.frame.x())
                         .arg(each.frame.y())
                         .arg(each.frame.width())
                         .arg(each.frame.height())
                         .arg(each.text));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// One run of the application on a desktop of its own, with the test's connection to it.
class NotchDesktopTest : public ::testing::Test {
protected:
    // Starts the application with `options` on a light desktop and finds the notch's window;
    // `beforeStart` runs once the desktop is there, before the application starts.
    void start(const ApplicationRun::Options& options,
               const std::function<void()>& beforeStart = {}) {
        // The run before this one goes first: its home's variables are put back as it goes, and
        // would otherwise undo this run's (its settings and clips would land in the real home).
        m_desktop.reset();
        m_run.reset();
        m_run = std::make_unique<ApplicationRun>(options);
        ASSERT_TRUE(m_run->isReady()) << m_run->failure().toStdString();
        m_desktop = std::make_unique<EndToEndDesktop>(m_run->displayName());
        ASSERT_TRUE(m_desktop->isConnected());
        m_desktop->lightBackground();
        if (beforeStart) {
            beforeStart();
        }
        ASSERT_TRUE(m_run->start()) << m_run->failure().toStdString();
        std::optional<uint32_t> notch;
        ASSERT_TRUE(waitUntil(
            [&] {
                notch = m_desktop->notchWindow(m_run->processId());
                return notch.has_value();
            },
            startBoundMilliseconds))
            << "no window of the application at the top centre of the screen";
        m_notch = *notch;
    }

    ApplicationRun& run() { return *m_run; }
    EndToEndDesktop& desktop() { return *m_desktop; }
    [[nodiscard]] uint32_t notch() const { return m_notch; }

    // Notes where the notch's window is now, as the X server has it, under `step`; a failure
    // message tells the steps noted so far.
    void noteWindow(const char* step) {
        m_windowSteps += std::string(m_windowSteps.empty() ? "" : "; ") + step + ": " +
                         describe(m_desktop->geometry(m_notch));
    }
    [[nodiscard]] std::string windowSteps() const { return "the notch's window, " + m_windowSteps; }

    // Writes the picture under `name` for a person to look at; when the test has failed, also
    // under a name of this process's own, which the runs of other copies of the suite beside
    // this one leave alone, and says where.
    void keepPicture(const QImage& image, const QString& name) {
        EXPECT_FALSE(savePicture(image, name).isEmpty());
        if (HasFailure()) {
            const QString kept = savePicture(
                image,
                QStringLiteral("%1-failed-%2").arg(name).arg(QCoreApplication::applicationPid()));
            ADD_FAILURE() << "the picture of this run: " << kept.toStdString();
        }
    }

    // Waits until the drawn texts satisfy `predicate` and stand still: the notch opens and
    // closes with an animation, and a place read halfway through it is no place to click or
    // to compare. The last texts read.
    QList<ShownText> waitForTexts(const std::function<bool(const QList<ShownText>&)>& predicate,
                                  bool* held = nullptr) {
        QList<ShownText> texts;
        QList<QPair<QString, QRect>> previousLayout;
        QElapsedTimer unchanged;
        unchanged.start();
        const bool satisfied = waitUntil(
            [&] {
                texts = shownTexts(*m_run);
                QList<QPair<QString, QRect>> layout;
                for (const ShownText& each : texts) {
                    layout.append({each.name, each.frame});
                }
                if (layout != previousLayout) {
                    previousLayout = layout;
                    unchanged.restart();
                }
                return unchanged.elapsed() >= settleMilliseconds && predicate(texts);
            },
            showBoundMilliseconds);
        if (held != nullptr) {
            *held = satisfied;
        }
        return texts;
    }

    // Waits until the notch is calm and stays so for a while (no event is shown).
    bool waitForCalm() {
        QElapsedTimer calm;
        return waitUntil(
            [&] {
                if (notchState(*m_run).find("state:calm") == std::string::npos) {
                    calm.invalidate();
                    return false;
                }
                if (!calm.isValid()) {
                    calm.start();
                }
                return calm.elapsed() >= calmMilliseconds;
            },
            showBoundMilliseconds);
    }

    // Waits until the notch is calm and its window has come to rest around it: no wider than
    // the calm notch (its size as the notch tells it) with the flare of its upper corners. The
    // window spans the expanded notch's canvas while the notch moves, and shrinks back only
    // once it stands still.
    bool waitForRestingNotch() {
        static const QRegularExpression sizeEntry(QStringLiteral("size:(\\d+)x(\\d+)"));
        constexpr int flare = 10;
        return waitUntil(
            [&] {
                const QString state = QString::fromStdString(notchState(*m_run));
                const QRegularExpressionMatch size = sizeEntry.match(state);
                return state.contains(QStringLiteral("state:calm")) && size.hasMatch() &&
                       m_desktop->geometry(m_notch).width() <= size.captured(1).toInt() + 2 * flare;
            },
            showBoundMilliseconds);
    }

    // Expands the notch as a user does, with a click on the calm notch; the chrome row's
    // close button once it is shown.
    // Waits until the open notch's "Kapat" is gone: the notch has closed.
    void waitUntilCollapsed() {
        bool collapsed = false;
        waitForTexts(
            [](const QList<ShownText>& texts) {
                return !shownText(texts, QStringLiteral("Kapat")).has_value();
            },
            &collapsed);
        ASSERT_TRUE(collapsed) << "\"Kapat\" did not close the notch";
    }

    std::optional<ShownText> expandByClick() {
        const QRect window = m_desktop->geometry(m_notch);
        const QPoint target(window.center().x(), 12);
        // Where a user sees the calm notch, once it has settled there.
        waitForTexts([](const QList<ShownText>&) { return true; });
        if (!waitUntil([&] { return m_desktop->drawnRegion(m_notch).contains(target); },
                       showBoundMilliseconds)) {
            ADD_FAILURE() << "the calm notch is not drawn at the top centre";
        }
        m_desktop->click(target);
        bool shown = false;
        const QList<ShownText> texts = waitForTexts(
            [](const QList<ShownText>& each) {
                return shownText(each, QStringLiteral("Kapat")).has_value();
            },
            &shown);
        if (!shown) {
            ADD_FAILURE() << "the notch after a click: " << notchState(run()) << "\n"
                          << describe(texts);
            return std::nullopt;
        }
        return shownText(texts, QStringLiteral("Kapat"));
    }

    void TearDown() override {
        if (m_run && m_run->isRunning()) {
            EXPECT_EQ(m_run->stop(), 0) << "the application did not end cleanly";
        }
    }

private:
    std::unique_ptr<ApplicationRun> m_run;
    std::unique_ptr<EndToEndDesktop> m_desktop;
    uint32_t m_notch = 0;
    std::string m_windowSteps;
};

// Stops a process (SIGSTOP) for as long as it lives, and lets it go on (SIGCONT) at its end,
// whichever way the test leaves.
class StoppedProcess final {
public:
    explicit StoppedProcess(qint64 pid)
        : m_pid(pid)
        , m_stopped(pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0) {}
    ~StoppedProcess() { resume(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

    [[nodiscard]] bool isStopped() const { return m_stopped; }
    void resume() {
        if (std::exchange(m_stopped, false)) {
            ::kill(pid_t(m_pid), SIGCONT);
        }
    }

private:
    qint64 m_pid;
    bool m_stopped;
};

// Without a compositing manager a window's transparent pixels are drawn black: the notch's
// window must be cut to the notch as drawn, so that on a light desktop nothing but the notch
// (and its band) is dark at the top of the screen once it has been opened and closed again.
TEST_F(NotchDesktopTest, WithoutACompositorTheCollapsedNotchIsAllThatIsDarkAtTheTop) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    noteWindow("started");
    const std::optional<ShownText> close = expandByClick();
    ASSERT_TRUE(close.has_value()) << "a click on the calm notch did not open it";
    const QRect window = desktop().geometry(notch());
    noteWindow("expanded");
    ASSERT_GE(window.width(), 1000) << "the notch's window spans the expanded notch";
    desktop().click(close->frame.center());
    ASSERT_NO_FATAL_FAILURE(waitUntilCollapsed());
    noteWindow("collapsed");
    // The pointer goes its way once the notch has taken the click, as a user's hand does.
    desktop().moveTo(QPoint(40, 700));

    // The top 400 rows: every dark pixel lies in the notch's drawn outline, and that outline
    // is the small collapsed notch, not the window's whole canvas, drawn: a window the window
    // manager has just moved or sized shows nothing until the application paints it again.
    // The closing animation and the window manager's reshaping of the frame take a moment.
    const QRect top(0, 0, desktop().screenSize().width(), 400);
    QImage shot;
    QRegion drawn;
    DarkPixels dark;
    const bool settled = waitUntil(
        [&] {
            drawn = desktop().drawnRegion(notch()) & top;
            shot = desktop().screenshot();
            dark = darkPixels(shot, top.height(), drawn);
            return !shot.isNull() && dark.outside == 0 && dark.count <= areaOf(drawn) &&
                   dark.count > areaOf(drawn) / 2 &&
                   areaOf(drawn) < window.width() * window.height() / 4;
        },
        showBoundMilliseconds);
    noteWindow("at the picture");
    EXPECT_TRUE(settled) << dark.count << " dark pixels in the top 400 rows, " << dark.outside
                         << " of them outside the notch; the notch draws " << areaOf(drawn)
                         << " pixels (" << describe(drawn.boundingRect()) << ") of its window's "
                         << window.width() * window.height() << "; " << windowSteps();
    RecordProperty("darkPixelsInTheTop400Rows", dark.count);
    RecordProperty("darkPixelsOutsideTheNotch", dark.outside);
    RecordProperty("notchDrawnArea", areaOf(drawn));
    // The notch itself is there: black at the top centre.
    EXPECT_GT(dark.count, areaOf(drawn) / 2) << windowSteps();
    EXPECT_EQ(dark.bounds.top(), 0) << windowSteps();
    EXPECT_NEAR(dark.bounds.center().x(), window.center().x(), 2)
        << "the notch is drawn at " << describe(dark.bounds) << "; " << windowSteps();
    keepPicture(shot.copy(top), QStringLiteral("notch-collapsed-without-compositor"));
}

// A window manager moves and sizes a window when it gets to the request, late on a busy
// machine. The collapsed notch's window shrinks from the expanded canvas to the notch once the
// notch has come to rest at the canvas's centre, and the application lays the notch out for the
// smaller window at once: until the window manager has moved and sized the window, the window
// keeps its cut around the notch at the top centre, or the notch would stand at the left edge of
// the window that still spans the canvas. Here the window manager stops answering (SIGSTOP) from
// the moment the notch takes the click on "Kapat" (openbox holds the click until it lets it
// through) until the notch has long come to rest. (A stopped openbox leaves what its frame showed
// on the screen: what the notch's window shows is read from its cut, not from the screen's pixels.)
TEST_F(NotchDesktopTest, TheCollapsedNotchStaysAtTheTopCentreWhileTheWindowManagerIsLate) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    const std::optional<ShownText> close = expandByClick();
    ASSERT_TRUE(close.has_value()) << "a click on the calm notch did not open it";
    const QRect window = desktop().geometry(notch());
    noteWindow("expanded");
    ASSERT_GE(window.width(), 1000) << "the notch's window spans the expanded notch";
    const QRect top(0, 0, desktop().screenSize().width(), 400);
    const auto centred = [&](const QRect& rect) {
        return rect.top() == 0 && std::abs(rect.center().x() - window.center().x()) <= 2;
    };

    desktop().click(close->frame.center());
    ASSERT_TRUE(
        waitUntil([&] { return notchState(run()).find("state:expanded") == std::string::npos; },
                  showBoundMilliseconds))
        << "\"Kapat\" did not close the notch";
    StoppedProcess windowManager(run().windowManagerProcessId());
    ASSERT_TRUE(windowManager.isStopped());
    desktop().moveTo(QPoint(40, 700));
    ASSERT_NO_FATAL_FAILURE(waitUntilCollapsed());
    noteWindow("collapsed, the window manager stopped");
    // The notch at rest asks for the smaller window; the window manager does not answer.
    QElapsedTimer watched;
    watched.start();
    QRegion shown;
    while (watched.elapsed() < calmMilliseconds) {
        shown = desktop().drawnRegion(notch());
        if (shown.isEmpty() || !centred(shown.boundingRect())) {
            break;
        }
    }
    EXPECT_TRUE(!shown.isEmpty() && centred(shown.boundingRect()))
        << "while the window manager is stopped the window shows " << describe(shown.boundingRect())
        << "; " << windowSteps();
    EXPECT_EQ(desktop().geometry(notch()), window) << "the window manager moved the window";

    // Once it answers, the notch is shown at the top centre, and it alone is dark.
    windowManager.resume();
    EXPECT_TRUE(waitForRestingNotch()) << notchState(run()) << "; " << windowSteps();
    noteWindow("at rest");
    QImage shot;
    QRegion drawn;
    DarkPixels dark;
    const bool settled = waitUntil(
        [&] {
            drawn = desktop().drawnRegion(notch()) & top;
            shot = desktop().screenshot();
            dark = darkPixels(shot, top.height(), drawn);
            return !drawn.isEmpty() && centred(drawn.boundingRect()) && dark.outside == 0 &&
                   dark.count > areaOf(drawn) / 2;
        },
        showBoundMilliseconds);
    EXPECT_TRUE(settled) << "the window shows " << describe(drawn.boundingRect()) << " ("
                         << areaOf(drawn) << " pixels), " << dark.count - dark.outside
                         << " of them dark, and " << dark.outside
                         << " dark pixels beside it in the top 400 rows; " << windowSteps();
    keepPicture(shot.copy(top), QStringLiteral("notch-collapsed-window-manager-late"));
}

// A user who knows where the Today tab is clicks it as soon as the notch has opened, while it
// would still be growing: that first click is the notch's, and the tab opens. Without a
// compositing manager the window is cut to the notch as drawn, and a click beyond the cut would go
// to the window beneath; with one, the click reaches a notch whose content is still on its way.
TEST_F(NotchDesktopTest, TheFirstClickRightAfterTheNotchOpensIsTaken) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    const QRect window = desktop().geometry(notch());
    const QPoint calmNotch(window.center().x(), 12);
    ASSERT_TRUE(expandByClick().has_value()) << "a click on the calm notch did not open it";
    bool shown = false;
    const QList<ShownText> texts = waitForTexts(
        [](const QList<ShownText>& each) {
            return shownText(each, QStringLiteral("Bugün")).has_value() &&
                   shownText(each, QStringLiteral("Kapat")).has_value();
        },
        &shown);
    ASSERT_TRUE(shown) << describe(texts);
    const QPoint today = shownText(texts, QStringLiteral("Bugün"))->frame.center();
    const QPoint close = shownText(texts, QStringLiteral("Kapat"))->frame.center();
    const QRect open = desktop().geometry(notch());
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        const bool compositing = round > 2;
        if (round == 3) {
            desktop().claimCompositing(true);
            ASSERT_TRUE(waitUntil(
                [&] {
                    return desktop().drawnRegion(notch()) == QRegion(desktop().geometry(notch()));
                },
                showBoundMilliseconds))
                << "a compositing manager came, and the window stayed cut";
        }
        // Back to the calm notch, with the meeting tab to come back to.
        ASSERT_EQ(errorName(run().activate(QStringLiteral("notch"), {QStringLiteral("meeting")})),
                  QString());
        waitForTexts([](const QList<ShownText>& each) {
            return shownText(each, QStringLiteral("Kapat")).has_value();
        });
        desktop().click(close);
        ASSERT_TRUE(waitForCalm()) << notchState(run());
        ASSERT_TRUE(compositing ||
                    waitUntil([&] { return desktop().drawnRegion(notch()).contains(calmNotch); },
                              showBoundMilliseconds));

        desktop().click(calmNotch);
        // At once, while the notch still grows: as soon as the window stands where the open
        // notch's window stands (the collapsed notch's window is only the notch) and the tab can
        // be seen there, before which there is nothing to click. The window manager moves its
        // frame and sizes the window in steps of their own, between which the window lies
        // elsewhere, over the tab or not. Without a compositing manager only what is drawn can be
        // seen and takes the pointer, and the drawing follows the growing window a few frames
        // behind (more on a loaded machine), and so does the cut the window manager copies onto
        // its frame; with one the whole window can.
        ASSERT_TRUE(waitUntil(
            [&] {
                return notchState(run()).find("state:expanded") != std::string::npos &&
                       desktop().geometry(notch()) == open && desktop().showsAt(notch(), today);
            },
            showBoundMilliseconds))
            << notchState(run());
        desktop().click(today);
        EXPECT_TRUE(
            waitUntil([&] { return notchState(run()).find("tab:today") != std::string::npos; },
                      showBoundMilliseconds))
            << "the click on \"Bugün\" right after the notch opened was lost: "
            << notchState(run());
    }
}

// While a compositing manager claims the screen the notch's window is drawn whole (its
// transparent pixels are then the compositor's to blend, and its edges stay soft); once it
// quits the window is cut to the notch again, without a restart.
TEST_F(NotchDesktopTest, TheNotchIsCutOnlyWhileNoCompositingManagerRuns) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    // Resting calm, the window is little more than the notch: cut, it loses the corners beside
    // the notch's rounded lower edge and the flare of its upper corners.
    const auto isWhole = [&] {
        return desktop().drawnRegion(notch()) == QRegion(desktop().geometry(notch()));
    };
    const auto isCut = [&] {
        const QRegion drawn = desktop().drawnRegion(notch());
        return !drawn.isEmpty() && drawn != QRegion(desktop().geometry(notch()));
    };
    ASSERT_TRUE(waitUntil(isCut, showBoundMilliseconds)) << "without a compositor, not cut";

    desktop().claimCompositing(true);
    EXPECT_TRUE(waitUntil(isWhole, showBoundMilliseconds))
        << "a compositing manager came, and the window stayed cut to "
        << areaOf(desktop().drawnRegion(notch())) << " pixels";

    desktop().claimCompositing(false);
    EXPECT_TRUE(waitUntil(isCut, showBoundMilliseconds))
        << "the compositing manager quit, and the window was not cut again";
}

// Collapsed, the notch's window is no larger than the notch: a click beside or below it, where
// the expanded notch's window reaches, lands on the user's window under it. Expanded, the window
// spans the canvas, and only the notch takes the pointer there, whether the window is cut to the
// notch (no compositing manager) or drawn whole with its transparent rest composited (xcompmgr):
// a click beside the expanded notch but within its window reaches the window under it too.
TEST_F(NotchDesktopTest, AClickBesideTheNotchReachesTheWindowUnderIt) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    const uint32_t editor =
        desktop().openWindow(QStringLiteral("Düzenleyici"), QRect(0, 0, 1600, 700));
    ASSERT_NE(editor, 0U);
    desktop().activate(editor);
    const int centre = desktop().screenSize().width() / 2;
    const auto clickReachesEditor = [&](QPoint point) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        ASSERT_TRUE(desktop().geometry(editor).contains(point)) << "the editor is not there";
        const int before = desktop().pressesOn(editor);
        desktop().click(point);
        const QRect box = desktop().geometry(notch());
        EXPECT_TRUE(waitUntil([&] { return desktop().pressesOn(editor) == before + 1; },
                              showBoundMilliseconds))
            << "the click did not reach the window under the notch (its window " << box.x() << ","
            << box.y() << " " << box.width() << "×" << box.height() << ")";
    };
    struct Case {
        const char* name;
        bool compositor;
    };
    const Case cases[] = {{"no compositing manager", false}, {"xcompmgr", true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QProcess compositor;
        if (each.compositor) {
            const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
            ASSERT_FALSE(program.isEmpty()) << "xcompmgr is not installed (scripts/setup)";
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run().displayName()));
            compositor.setProcessEnvironment(environment);
            endWithThisProcess(compositor);
            compositor.start(program, {});
            ASSERT_TRUE(compositor.waitForStarted(startBoundMilliseconds));
            ASSERT_TRUE(waitUntil(
                [&] {
                    return desktop().drawnRegion(notch()) == QRegion(desktop().geometry(notch()));
                },
                showBoundMilliseconds))
                << "the compositing manager came, and the window stayed cut";
        }
        ASSERT_TRUE(waitForRestingNotch())
            << "the calm notch's window did not shrink to the notch: "
            << desktop().geometry(notch()).width() << " wide, " << notchState(run());
        const QRect calm = desktop().geometry(notch());
        for (const QPoint point : {QPoint(centre, calm.bottom() + 30), QPoint(centre - 400, 60)}) {
            clickReachesEditor(point);
        }
        EXPECT_NE(notchState(run()).find("state:calm"), std::string::npos) << notchState(run());

        const std::optional<ShownText> close = expandByClick();
        ASSERT_TRUE(close.has_value()) << "a click on the calm notch did not open it";
        const QRect expanded = desktop().geometry(notch());
        ASSERT_GE(expanded.width(), 1000) << "the expanded notch's window spans its canvas";
        clickReachesEditor(QPoint(expanded.left() + 15, expanded.top() + 100));
        EXPECT_NE(notchState(run()).find("state:expanded"), std::string::npos) << notchState(run());
        EXPECT_FALSE(savePicture(desktop().screenshot().copy(0, 0, 1600, 400),
                                 each.compositor
                                     ? QStringLiteral("notch-click-beside-with-compositor")
                                     : QStringLiteral("notch-click-beside-without-compositor"))
                         .isEmpty());
        // Closed for the next case; the pointer leaves once the notch has closed, as a hand
        // does: a leave queued with the release behind a busy application can cost the click.
        desktop().click(close->frame.center());
        ASSERT_TRUE(waitForCalm()) << notchState(run());
        desktop().moveTo(QPoint(40, 750));
        if (compositor.state() != QProcess::NotRunning) {
            compositor.kill();
            compositor.waitForFinished(5000);
        }
    }
}

// A desktop's top bar that reserves the top rows (GNOME's, with its clock at the centre) stays in
// sight: the notch hangs below it, at the top centre of what is left, and is drawn there.
TEST_F(NotchDesktopTest, TheNotchHangsBelowADesktopsTopBar) {
    constexpr int barHeight = 32;
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions(), [this] {
        ASSERT_NE(desktop().openTopBar(barHeight), 0U)
            << "the window manager kept no room for it: the work area is "
            << desktop().workArea().y() << "+" << desktop().workArea().height();
    }));
    ASSERT_TRUE(waitForCalm()) << notchState(run());
    // Read once the window has come to rest: it changes width and place as the calm content
    // arrives, and under load the two were seen a moment apart.
    QRect box;
    EXPECT_TRUE(waitUntil([&] {
        box = desktop().geometry(notch());
        return box.top() == barHeight &&
               std::abs(box.center().x() - desktop().screenSize().width() / 2) <= 2;
    })) << "the notch's window stands at "
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    QImage shot;
    DarkPixels dark;
    const bool drawn = waitUntil(
        [&] {
            shot = desktop().screenshot();
            const QRegion notchDrawn = desktop().drawnRegion(notch());
            dark = darkPixels(shot.copy(0, barHeight, shot.width(), 200), 200,
                              notchDrawn.translated(0, -barHeight));
            return !shot.isNull() && dark.count > 0 && dark.outside == 0;
        },
        showBoundMilliseconds);
    EXPECT_FALSE(
        savePicture(shot.copy(0, 0, shot.width(), 200), QStringLiteral("notch-below-top-bar"))
            .isEmpty());
    EXPECT_TRUE(drawn) << dark.count << " dark pixels below the bar, " << dark.outside
                       << " outside the notch";
    EXPECT_EQ(dark.bounds.top(), 0) << "the notch does not start right below the bar";
    EXPECT_NEAR(dark.bounds.center().x(), desktop().screenSize().width() / 2, 2);
}

// A countdown with seconds moves with the clock: read twice, two seconds apart, the meeting
// tab's countdown to the demo day's next meeting (half an hour at most away, "m:ss") is two
// seconds less, in the same place and at the same width.
TEST_F(NotchDesktopTest, TheCountdownsTickEverySecond) {
    ApplicationRun::Options options = endToEndOptions();
    options.environment = {{QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo")}};
    ASSERT_NO_FATAL_FAILURE(start(options));
    ASSERT_EQ(errorName(run().activate(QStringLiteral("notch"), {QStringLiteral("meeting")})),
              QString());

    static const QRegularExpression clock(
        QStringLiteral("(?<![\\d:])(\\d{1,2}):(\\d{2})(?![\\d:])"));
    const auto seconds = [](const QString& text) -> std::optional<int> {
        const QRegularExpressionMatch match = clock.match(text);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return match.captured(1).toInt() * 60 + match.captured(2).toInt();
    };
    bool shown = false;
    const QList<ShownText> first = waitForTexts(
        [&](const QList<ShownText>& texts) {
            return std::any_of(texts.begin(), texts.end(), [&](const ShownText& each) {
                return seconds(each.text).has_value();
            });
        },
        &shown);
    ASSERT_TRUE(shown) << "no countdown in the meeting tab:\n" << describe(first);
    QElapsedTimer apart;
    apart.start();
    waitUntil([&] { return apart.elapsed() >= 2000; }, 5000);
    const QList<ShownText> second = shownTexts(run());
    const double elapsed = double(apart.elapsed()) / 1000;

    // The countdown is the text in the same place whose minutes and seconds went down by the
    // time between the readings (a clock of hours and minutes would stay).
    int ticked = 0;
    for (const ShownText& before : first) {
        const std::optional<int> was = seconds(before.text);
        if (!was) {
            continue;
        }
        for (const ShownText& after : second) {
            const std::optional<int> is = seconds(after.text);
            if (!is || after.name != before.name ||
                after.frame.topLeft() != before.frame.topLeft()) {
                continue;
            }
            const int down = *was - *is;
            if (down >= 1 && std::abs(down - elapsed) <= 1.0) {
                ++ticked;
                // As many digits, as wide ("10:00" then "9:58" rightly loses one).
                EXPECT_TRUE(after.text.size() != before.text.size() ||
                            after.frame.width() == before.frame.width())
                    << "\"" << before.text.toStdString() << "\" and \"" << after.text.toStdString()
                    << "\" take different widths: the digits are not of one width";
            }
        }
    }
    EXPECT_GE(ticked, 1) << "no countdown went down by " << elapsed << " s; first:\n"
                         << describe(first) << "\nthen:\n"
                         << describe(second);
}

// With every module switched on, the expanded notch shows the band modules' views in a row of
// their own, between the chrome row and the tab: the now-playing row with its three buttons
// (a player plays), the timer, the shelf's strip (a file is on it), the weather (which says
// why it has nothing without a location); each view says something.
TEST_F(NotchDesktopTest, TheExpandedNotchShowsTheBandModulesInARowOfTheirOwn) {
    ApplicationRun::Options options = endToEndOptions();
    options.sessionServices = {QStringLiteral("mpris-player")};
    ASSERT_NO_FATAL_FAILURE(start(options));
    const TestServices& player = *run().sessionServices();
    player.control(
        QStringLiteral("mpris-player"), QStringLiteral("SetMetadata"),
        {QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Birinci")},
                     {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Ada")}},
                     {QStringLiteral("mpris:length"), qlonglong(180'000'000)}}});
    player.control(QStringLiteral("mpris-player"), QStringLiteral("SetPlaybackStatus"),
                   {QStringLiteral("Playing")});
    const QString file = run().home().path() + QStringLiteral("/rapor.txt");
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("rapor\n");
    }
    ASSERT_EQ(errorName(run().activate(QStringLiteral("fileShelf"), {QStringList{file}})),
              QString());

    // Every module on, as the settings window switches them.
    QStringList switches =
        run().actions().filter(QRegularExpression(QStringLiteral("^notchModule\\.")));
    ASSERT_FALSE(switches.isEmpty());
    for (const QString& each : switches) {
        EXPECT_EQ(errorName(run().activate(each, {true})), QString()) << each.toStdString();
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(switches.begin(), switches.end(), [&](const QString& each) {
                return run().state(each) == QVariant(true);
            });
        },
        showBoundMilliseconds))
        << "not every module switched on";

    // The file put on the shelf and the music that started are events, and an event's hint
    // band takes the place of whatever the notch shows, an open notch included: the user opens
    // it once they have passed.
    EXPECT_TRUE(waitForCalm()) << "the notch did not settle: " << notchState(run());
    const std::optional<ShownText> close = expandByClick();
    ASSERT_TRUE(close.has_value()) << "a click on the calm notch did not open it";

    // The band modules in their order (the lower expandedOrder first); each view is named
    // after its module.
    const QStringList ordered{QStringLiteral("nowplaying"), QStringLiteral("timer"),
                              QStringLiteral("shelf")};
    const QStringList required = ordered + QStringList{QStringLiteral("weather")};
    // A view says something when a text is drawn inside it: its own, or one of the named parts
    // it is made of (the timer's title, the shelf's strip).
    const auto saysSomething = [](const QList<ShownText>& texts, const QString& id) {
        const std::optional<ShownText> view = shownNamed(texts, QStringLiteral("band.") + id);
        return view.has_value() &&
               std::any_of(texts.begin(), texts.end(), [&](const ShownText& each) {
                   return !each.text.isEmpty() && view->frame.contains(each.frame);
               });
    };
    bool shown = false;
    const QList<ShownText> texts = waitForTexts(
        [&](const QList<ShownText>& each) {
            return std::all_of(required.begin(), required.end(),
                               [&](const QString& id) { return saysSomething(each, id); }) &&
                   shownText(each, QStringLiteral("Birinci")).has_value();
        },
        &shown);
    const QRect window = desktop().geometry(notch());
    const QImage shot = desktop().screenshot();
    EXPECT_FALSE(savePicture(shot.copy(desktop().drawnRegion(notch()).boundingRect()),
                             QStringLiteral("notch-expanded-band-modules"))
                     .isEmpty());
    EXPECT_FALSE(savePicture(shot, QStringLiteral("notch-expanded-band-modules-screen")).isEmpty());
    ASSERT_TRUE(shown) << "the band modules' views are not all shown (" << notchState(run())
                       << "):\n"
                       << describe(texts);

    // The now-playing row: the title and its three buttons.
    for (const char* button : {"backward.fill", "playpause.fill", "forward.fill"}) {
        const std::optional<ShownText> shownButton = shownText(texts, QString::fromLatin1(button));
        EXPECT_TRUE(shownButton && shownButton->name == QStringLiteral("band.nowplaying"))
            << button << " is not in the now-playing row";
    }
    // The row lies below the chrome row, inside the notch, and keeps the modules' order
    // (left to right, line by line).
    std::optional<QRect> previous;
    for (const QString& id : ordered) {
        const std::optional<ShownText> view = shownNamed(texts, QStringLiteral("band.") + id);
        ASSERT_TRUE(view.has_value()) << id.toStdString();
        EXPECT_GE(view->frame.top(), close->frame.bottom()) << id.toStdString();
        EXPECT_TRUE(window.contains(view->frame)) << id.toStdString();
        if (previous) {
            EXPECT_TRUE(
                view->frame.top() > previous->bottom() ||
                (view->frame.top() == previous->top() && view->frame.left() > previous->right()))
                << id.toStdString() << " is out of order";
        }
        previous = view->frame;
    }
    // Every band view that takes room says something.
    for (const ShownText& each : texts) {
        if (each.name.startsWith(QStringLiteral("band.")) && each.text.isEmpty() &&
            !each.frame.isEmpty()) {
            EXPECT_TRUE(saysSomething(texts, each.name.mid(5)))
                << each.name.toStdString() << " is shown but says nothing";
        }
    }
}

// Where nothing can hold a keep-awake session (no screen saver service on the session bus, no
// system bus and so no logind), a duration chip pressed in the expanded notch says so under the
// chips; the settings' "Bu oturumda" names what is there (nothing), and in this X11 session no
// module of the Notch tab claims to need an X11 session.
TEST_F(NotchDesktopTest, AKeepAwakeChipSaysSoWhereNothingCanHoldTheScreen) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    ApplicationRun::Options options = endToEndOptions();
    // A system bus that cannot be reached, whatever machine the suite runs on.
    options.environment.append(
        {QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/dev/null/no-bus")});
    ASSERT_NO_FATAL_FAILURE(start(options));
    ASSERT_TRUE(waitForCalm()) << notchState(run());
    ASSERT_TRUE(expandByClick().has_value()) << "a click on the calm notch did not open it";
    bool shown = false;
    QList<ShownText> texts = waitForTexts(
        [](const QList<ShownText>& each) {
            return shownNamed(each, QStringLiteral("awake.preset.m30")).has_value();
        },
        &shown);
    ASSERT_TRUE(shown) << "no keep-awake chips in the expanded notch:\n" << describe(texts);
    desktop().click(shownNamed(texts, QStringLiteral("awake.preset.m30"))->frame.center());

    const QString nothing = QStringLiteral("Burada ekranı uyanık tutabilecek bir şey yok");
    texts = waitForTexts(
        [&](const QList<ShownText>& each) { return shownText(each, nothing).has_value(); }, &shown);
    const QImage shot = desktop().screenshot();
    keepPicture(shot.copy(desktop().drawnRegion(notch()).boundingRect()),
                QStringLiteral("awake-chips-nothing-can-hold"));
    ASSERT_TRUE(shown) << "the chip pressed says nothing (" << notchState(run()) << "):\n"
                       << describe(texts);
    const ShownText said = *shownText(texts, nothing);
    const ShownText chip = *shownNamed(texts, QStringLiteral("awake.preset.m30"));
    EXPECT_TRUE(desktop().drawnRegion(notch()).contains(said.frame.center()))
        << "the message is not where the notch is drawn";
    EXPECT_GT(said.frame.top(), chip.frame.top()) << "the message is not under the chips";

    // The settings' Notch tab, once the notch is closed: open, it lies over the window's tabs.
    const std::optional<ShownText> close = shownText(texts, QStringLiteral("Kapat"));
    ASSERT_TRUE(close.has_value());
    desktop().click(close->frame.center());
    ASSERT_NO_FATAL_FAILURE(waitUntilCollapsed());
    ASSERT_EQ(errorName(run().activate(QStringLiteral("openSettings"))), QString());
    texts = waitForTexts(
        [](const QList<ShownText>& each) {
            return std::any_of(each.begin(), each.end(), [](const ShownText& text) {
                return text.name == QStringLiteral("tab") && text.text == QStringLiteral("Notch");
            });
        },
        &shown);
    ASSERT_TRUE(shown) << "no Notch tab in the settings window";
    for (const ShownText& each : texts) {
        if (each.name == QStringLiteral("tab") && each.text == QStringLiteral("Notch")) {
            desktop().click(each.frame.center());
        }
    }
    // The tab is longer than the window: it is read as a user reads it, scrolling down with the
    // wheel over the modules' rows until the session's lines show.
    const QString keepAwake = QStringLiteral("kapalı: ne ekran koruyucu servisi ne de logind var");
    texts = waitForTexts(
        [](const QList<ShownText>& each) {
            return shownText(each, QStringLiteral("Modüller")).has_value();
        },
        &shown);
    ASSERT_TRUE(shown) << "the Notch tab did not open:\n" << describe(texts);
    const QPoint over = shownText(texts, QStringLiteral("Modüller"))->frame.center();
    QList<ShownText> seen = texts;
    for (int step = 0; step < 12 && !shownText(texts, keepAwake); ++step) {
        QProcess wheel;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run().displayName()));
        wheel.setProcessEnvironment(environment);
        wheel.start(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(over.x()),
                     QString::number(over.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                     QStringLiteral("5"), QStringLiteral("5")});
        ASSERT_TRUE(wheel.waitForFinished(showBoundMilliseconds)) << "xdotool did not end";
        texts = waitForTexts([](const QList<ShownText>&) { return true; });
        seen += texts;
    }
    keepPicture(desktop().screenshot(), QStringLiteral("settings-notch-nothing-can-hold"));
    EXPECT_TRUE(shownText(texts, keepAwake).has_value())
        << "\"Bu oturumda\" does not say that nothing holds keep-awake:\n"
        << describe(texts);
    EXPECT_TRUE(shownText(seen, QStringLiteral("Sistem göstergesi")).has_value())
        << "the system display's row never showed";
    for (const ShownText& each : seen) {
        EXPECT_FALSE(each.text.contains(QStringLiteral("X11 oturumu")))
            << each.name.toStdString() << ": " << each.text.toStdString();
    }
}

// "Sol yarı" in the window-placement pane moves the window the user was working in before the
// notch took the pointer, never the notch's own window.
TEST_F(NotchDesktopTest, LeftHalfFromTheWindowPaneMovesTheUsersWindowNeverTheNotch) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    const uint32_t document =
        desktop().openWindow(QStringLiteral("Rapor — düzenleyici"), QRect(700, 450, 500, 300));
    ASSERT_NE(document, 0U) << "the user's window was not managed";
    desktop().activate(document);
    ASSERT_TRUE(
        waitUntil([&] { return desktop().activeWindow() == document; }, showBoundMilliseconds))
        << "the user's window did not become active";
    const QRect notchBefore = desktop().frame(notch());
    const QRect documentBefore = desktop().frame(document);

    // The user opens the notch with a click, then the window-placement pane, and picks the
    // left half.
    ASSERT_TRUE(expandByClick().has_value()) << "a click on the calm notch did not open it";
    ASSERT_EQ(errorName(run().activate(QStringLiteral("notch"), {QStringLiteral("focus:window")})),
              QString());
    bool shown = false;
    const QList<ShownText> texts = waitForTexts(
        [](const QList<ShownText>& each) {
            return shownText(each, QStringLiteral("Sol yarı")).has_value();
        },
        &shown);
    ASSERT_TRUE(shown) << "no \"Sol yarı\" in the window pane:\n" << describe(texts);
    desktop().click(shownText(texts, QStringLiteral("Sol yarı"))->frame.center());

    const QRect area = desktop().workArea();
    const QRect leftHalf(area.left(), area.top(), area.width() / 2, area.height());
    QRect documentAfter;
    const bool placed = waitUntil(
        [&] {
            documentAfter = desktop().frame(document);
            return std::abs(documentAfter.left() - leftHalf.left()) <= 2 &&
                   std::abs(documentAfter.top() - leftHalf.top()) <= 2 &&
                   std::abs(documentAfter.width() - leftHalf.width()) <= 2 &&
                   std::abs(documentAfter.height() - leftHalf.height()) <= 2;
        },
        showBoundMilliseconds);
    const QRect notchAfter = desktop().frame(notch());
    EXPECT_TRUE(placed) << "the user's window is at " << documentAfter.x() << ","
                        << documentAfter.y() << " " << documentAfter.width() << "×"
                        << documentAfter.height() << " (was " << documentBefore.x() << ","
                        << documentBefore.y() << " " << documentBefore.width() << "×"
                        << documentBefore.height() << "), not on the left half " << leftHalf.width()
                        << "×" << leftHalf.height();
    // The notch's window hangs from the top edge, centred where it was; it grows downwards and
    // sideways with the pane it shows, but never goes where the user's window was sent.
    EXPECT_TRUE(notchAfter.top() == notchBefore.top() &&
                std::abs(notchAfter.center().x() - notchBefore.center().x()) <= 1)
        << "the notch's window moved from " << notchBefore.x() << "," << notchBefore.y() << " "
        << notchBefore.width() << "×" << notchBefore.height() << " to " << notchAfter.x() << ","
        << notchAfter.y() << " " << notchAfter.width() << "×" << notchAfter.height();
    EXPECT_TRUE(run().isRunning());
}

// A user's small Tk program on the run's display, with one text field: what it prints is read
// line by line ("window <id>", "text <content>").
class TkField final {
public:
    TkField(const QString& python, const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        m_process.start(python, {QStringLiteral(ORVEL_TK_FIELD), QStringLiteral("alan")});
    }
    ~TkField() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    TkField(const TkField&) = delete;
    TkField& operator=(const TkField&) = delete;

    bool waitFor(const QString& line, int milliseconds) {
        return waitUntil(
            [&] {
                m_process.waitForReadyRead(20);
                while (m_process.canReadLine()) {
                    m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
                }
                return std::ranges::any_of(m_lines,
                                           [&](const QString& each) { return each == line; }) ||
                       (line.endsWith(u' ') &&
                        std::ranges::any_of(
                            m_lines, [&](const QString& each) { return each.startsWith(line); }));
            },
            milliseconds);
    }
    [[nodiscard]] QString said() const { return m_lines.join(u'\n'); }

private:
    QProcess m_process;
    QStringList m_lines;
};

// A compositing manager on the run's display (xcompmgr), running as long as the object lives.
class CompositingManager final {
public:
    CompositingManager(const QString& program, const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {});
    }
    ~CompositingManager() {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    CompositingManager(const CompositingManager&) = delete;
    CompositingManager& operator=(const CompositingManager&) = delete;

    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// A clip chosen in the clipboard pane goes on the clipboard and is typed into the window the user
// came from, with and without a compositing manager, chosen as a user does: a click on the clip,
// or a click into the pane's search field and Return (the pane's key for the selected clip).
TEST_F(NotchDesktopTest, AClipChosenInTheClipboardPaneIsTypedIntoTheWindowTheUserCameFrom) {
    const QString python = testsupport::pythonWithTk();
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (python.isEmpty() || xclip.isEmpty() || xcompmgr.isEmpty()) {
        GTEST_SKIP() << "python3 with tkinter, xclip or xcompmgr is not installed";
    }
    // The newest clip is the selected one: Return pastes it.
    enum class Choice { clickOnTheClip, returnOnceThePaneIsShown, returnAfterAClickIntoTheSearch };
    for (const bool compositing : {false, true}) {
        SCOPED_TRACE(compositing ? "with a compositing manager" : "without a compositing manager");
        ApplicationRun::Options options = endToEndOptions();
        options.settings = [day = options.settings](Settings& settings) {
            day(settings);
            settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
        };
        // The compositing manager comes before the application, as on a user's desktop.
        std::unique_ptr<CompositingManager> compositor;
        ASSERT_NO_FATAL_FAILURE(start(options, [&] {
            if (compositing) {
                compositor = std::make_unique<CompositingManager>(xcompmgr, run().displayName());
            }
        }));
        if (compositing) {
            ASSERT_TRUE(compositor->isRunning());
            ASSERT_TRUE(waitUntil(
                [&] {
                    return desktop().drawnRegion(notch()) == QRegion(desktop().geometry(notch()));
                },
                showBoundMilliseconds))
                << "the compositing manager came, and the notch's window stayed cut";
        }
        TkField field(python, run().displayName());
        ASSERT_TRUE(field.waitFor(QStringLiteral("window "), showBoundMilliseconds))
            << field.said().toStdString();
        uint32_t fieldWindow = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                fieldWindow = desktop().activeWindow();
                return fieldWindow != 0 && fieldWindow != notch();
            },
            showBoundMilliseconds))
            << "the Tk window did not become active";

        QString typed;
        for (const Choice choice : {Choice::clickOnTheClip, Choice::returnOnceThePaneIsShown,
                                    Choice::returnAfterAClickIntoTheSearch}) {
            SCOPED_TRACE(choice == Choice::clickOnTheClip             ? "a click on the clip"
                         : choice == Choice::returnOnceThePaneIsShown ? "Return once it is shown"
                                                                      : "a click into the search "
                                                                        "field, then Return");
            // Another program copies; the history records it.
            const QString text = QStringLiteral("yapıştırılan %1")
                                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
            QProcess owner;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run().displayName()));
            owner.setProcessEnvironment(environment);
            owner.start(xclip, {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                QStringLiteral("clipboard")});
            ASSERT_TRUE(owner.waitForStarted(5000));
            owner.write(text.toUtf8());
            owner.closeWriteChannel();

            // The user opens the notch, its tools and the clipboard history.
            ASSERT_TRUE(waitForCalm()) << notchState(run());
            ASSERT_TRUE(expandByClick().has_value());
            ASSERT_EQ(errorName(run().activate(QStringLiteral("notch"), {QStringLiteral("tools")})),
                      QString());
            bool shown = false;
            QList<ShownText> texts = waitForTexts(
                [](const QList<ShownText>& each) {
                    return shownNamed(each, QStringLiteral("tool.clipboard")).has_value();
                },
                &shown);
            ASSERT_TRUE(shown) << "no clipboard tile among the tools:\n" << describe(texts);
            desktop().click(shownNamed(texts, QStringLiteral("tool.clipboard"))->frame.center());
            texts = waitForTexts(
                [&](const QList<ShownText>& each) {
                    return shownText(each, text).has_value() &&
                           shownNamed(each, QStringLiteral("clipboard.search")).has_value();
                },
                &shown);
            ASSERT_TRUE(shown) << "the copy is not in the clipboard pane:\n" << describe(texts);
            // The pane has the keyboard as it opens, its search field the focus.
            switch (choice) {
            case Choice::clickOnTheClip:
                desktop().click(shownText(texts, text)->frame.center());
                break;
            case Choice::returnAfterAClickIntoTheSearch:
                desktop().click(
                    shownNamed(texts, QStringLiteral("clipboard.search"))->frame.center());
                [[fallthrough]];
            case Choice::returnOnceThePaneIsShown:
                desktop().pressKey(0xff0d); // Return
                break;
            }

            typed += text;
            EXPECT_TRUE(field.waitFor(QStringLiteral("text ") + typed, showBoundMilliseconds))
                << "the Tk field did not receive the clip; it said:\n"
                << field.said().toStdString() << "\nthe notch is " << notchState(run())
                << " and shows:\n"
                << describe(shownTexts(run()));
            owner.kill();
            owner.waitForFinished(3000);
        }
        EXPECT_EQ(run().stop(), 0);
    }
}

// The user starts a screenshot from its tile and thinks better of it: Escape closes the selection,
// and the notch says for a few seconds that nothing was taken, then goes back to calm.
// The user cancels a screenshot with Escape: the notch says so for a few seconds, whatever held
// its band when the tile was clicked (nothing, a meeting about to start, a meeting running), and
// then gives the band back.
TEST_F(NotchDesktopTest, AScreenshotCancelledWithEscapeIsSaidInTheNotchForAFewSeconds) {
    const struct {
        const char* name;
        // The sample meeting the notch is told to show ("hint", "live"); none: no meeting.
        QString meeting;
        const char* band;
    } cases[] = {
        {"no meeting", QString(), "state:calm"},
        {"a meeting about to start", QStringLiteral("hint"), "state:hint"},
        {"a meeting running", QStringLiteral("live"), "state:live"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
        if (each.meeting.isEmpty()) {
            ASSERT_TRUE(expandByClick().has_value()) << "a click on the calm notch did not open it";
        } else {
            ASSERT_EQ(errorName(run().activate(QStringLiteral("notch"), {each.meeting})),
                      QString());
            ASSERT_TRUE(waitUntil([&] { return notchState(run()).find(each.band) == 0; },
                                  showBoundMilliseconds))
                << "the meeting's band did not show: " << notchState(run());
        }
        ASSERT_EQ(errorName(run().activate(QStringLiteral("notch"), {QStringLiteral("tools")})),
                  QString());
        bool shown = false;
        QList<ShownText> texts = waitForTexts(
            [](const QList<ShownText>& each) {
                return shownNamed(each, QStringLiteral("tool.capture")).has_value();
            },
            &shown);
        ASSERT_TRUE(shown) << "no screenshot tile in the Tools tab:\n" << describe(texts);
        const QList<uint32_t> before = desktop().windowsOf(run().processId());
        desktop().click(shownNamed(texts, QStringLiteral("tool.capture"))->frame.center());

        // The selection covers the screen and takes the keyboard; Escape ends it.
        const QSize screen = desktop().screenSize();
        uint32_t selection = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const uint32_t window : desktop().windowsOf(run().processId())) {
                    if (!before.contains(window) && desktop().geometry(window).size() == screen) {
                        selection = window;
                    }
                }
                return selection != 0 && desktop().activeWindow() == selection;
            },
            showBoundMilliseconds))
            << "no selection over the screen with the keyboard after a click on the tile";
        desktop().pressKey(0xff1b); // Escape
        EXPECT_TRUE(
            waitUntil([&] { return !desktop().windowsOf(run().processId()).contains(selection); },
                      showBoundMilliseconds))
            << "Escape did not end the selection";
        const QString cancelled = QStringLiteral("Yakalama iptal edildi.");
        texts = waitForTexts(
            [&](const QList<ShownText>& each) { return shownText(each, cancelled).has_value(); },
            &shown);
        const QImage shot = desktop().screenshot();
        keepPicture(shot.copy(0, 0, shot.width(), 160),
                    each.meeting.isEmpty()
                        ? QStringLiteral("capture-cancelled")
                        : QStringLiteral("capture-cancelled-over-%1-band").arg(each.meeting));
        ASSERT_TRUE(shown) << "the notch does not say that the screenshot was cancelled; it is "
                           << notchState(run()) << " and shows:\n"
                           << describe(texts);
        const QRect said = shownText(texts, cancelled)->frame;
        EXPECT_TRUE(desktop().drawnRegion(notch()).contains(said.center()))
            << "the message is not where the notch is drawn";
        // A few seconds, then the band it stood in front of comes back.
        EXPECT_TRUE(waitUntil(
            [&] {
                return notchState(run()).find(each.band) == 0 &&
                       !shownText(shownTexts(run()), cancelled).has_value();
            },
            showBoundMilliseconds))
            << notchState(run());
        if (each.meeting.isEmpty()) {
            EXPECT_TRUE(waitForCalm()) << notchState(run());
        }
        TearDown();
    }
}

// The takeover on an X server reads Escape through a grab, with the keyboard or without it: the
// user works in another window when it comes up and clicks the takeover, but the keyboard stays
// in (or goes back to) their window, as a window manager that refuses it leaves it; the "esc"
// hint stays all the same, and Escape closes the takeover.
TEST_F(NotchDesktopTest, TheTakeoversEscapeHintStaysAfterAClickAndEscapeClosesIt) {
    ASSERT_NO_FATAL_FAILURE(start(endToEndOptions()));
    const uint32_t editor =
        desktop().openWindow(QStringLiteral("Düzenleyici"), QRect(100, 200, 900, 500));
    ASSERT_NE(editor, 0U);
    desktop().click(QPoint(500, 400));
    ASSERT_TRUE(waitUntil([&] { return desktop().activeWindow() == editor; }))
        << "the user's window did not take the click";
    const QList<uint32_t> before = desktop().windowsOf(run().processId());
    ASSERT_EQ(errorName(run().activate(QStringLiteral("debugOverlay"))), QString());
    const QSize screen = desktop().screenSize();
    uint32_t takeover = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const uint32_t window : desktop().windowsOf(run().processId())) {
                if (!before.contains(window) && desktop().geometry(window).size() == screen) {
                    takeover = window;
                }
            }
            return takeover != 0;
        },
        showBoundMilliseconds))
        << "no takeover over the screen";
    bool hinted = false;
    QList<ShownText> texts = waitForTexts(
        [](const QList<ShownText>& each) {
            return shownText(each, QStringLiteral("esc")).has_value();
        },
        &hinted);
    ASSERT_TRUE(hinted) << "the takeover shows no \"esc\":\n" << describe(texts);

    // A click on the backdrop, away from every button; the takeover checks half a second later
    // where the keyboard went. Openbox gives it the keyboard: it is handed back to the user's
    // window at once, where a window manager that refuses the takeover the keyboard keeps it.
    desktop().click(QPoint(screen.width() / 2, screen.height() - 12));
    waitUntil([&] { return desktop().activeWindow() == takeover; }, 2000);
    desktop().activate(editor);
    ASSERT_TRUE(waitUntil([&] { return desktop().activeWindow() == editor; }, 2000))
        << "the keyboard did not go back to the user's window";
    QElapsedTimer checked;
    checked.start();
    waitUntil([&] { return checked.elapsed() > 1500; });
    texts = shownTexts(run());
    const QImage shot = desktop().screenshot();
    keepPicture(shot, QStringLiteral("takeover-after-click"));
    EXPECT_TRUE(shownText(texts, QStringLiteral("esc")).has_value())
        << "the \"esc\" hint went after the click (the keyboard is in " << desktop().activeWindow()
        << ", the takeover is " << takeover << ")";

    desktop().pressKey(0xff1b); // Escape
    EXPECT_TRUE(
        waitUntil([&] { return !desktop().windowsOf(run().processId()).contains(takeover); },
                  showBoundMilliseconds))
        << "Escape did not close the takeover";
}

} // namespace
