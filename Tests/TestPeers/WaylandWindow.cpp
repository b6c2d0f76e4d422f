// Another application's window for the tests in a Wayland session: a plain grey top-level window
// titled by its first argument, of the size its second and third give, on whatever platform
// QT_QPA_PLATFORM names (wayland: a Wayland client that X11 cannot see); a fourth argument
// "maximized" opens it maximised. It prints "shown" once the compositor has shown it, "pressed"
// with the point in the window at every press of a mouse button that reaches it, and ends on
// SIGTERM; "active" once it is the active window. ORVEL_TEST_WINDOW_APPLICATION names the
// application (its X11 window class and its Wayland app id); with ORVEL_TEST_WINDOW_COPY it copies
// that text once active, and prints "copied"; with ORVEL_TEST_WINDOW_HIDE_AFTER_COPY as well it
// hides its window in the same moment.
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class PressReporter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            std::printf("pressed %d %d\n", point.x(), point.y());
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (const QString name = qEnvironmentVariable("ORVEL_TEST_WINDOW_APPLICATION");
        !name.isEmpty()) {
        QApplication::setApplicationName(name);
        QGuiApplication::setDesktopFileName(name);
    }
    const QString copy = qEnvironmentVariable("ORVEL_TEST_WINDOW_COPY");
    const bool hidesAfterCopy = qEnvironmentVariableIsSet("ORVEL_TEST_WINDOW_HIDE_AFTER_COPY");
    const QStringList arguments = QApplication::arguments();
    QWidget window;
    window.setWindowTitle(arguments.value(1, QStringLiteral("Düzenleyici")));
    window.resize(arguments.value(2, QStringLiteral("640")).toInt(),
                  arguments.value(3, QStringLiteral("400")).toInt());
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    PressReporter presses;
    window.installEventFilter(&presses);
    if (arguments.value(4) == QLatin1String("maximized-frameless")) {
        // Its client area up to the screen's top edge, as an application that draws its own
        // title bar has it.
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.showMaximized();
    } else if (arguments.value(4) == QLatin1String("maximized")) {
        window.showMaximized();
    } else {
        window.show();
    }
    QTimer poll;
    bool shown = false;
    bool active = false;
    bool copied = copy.isEmpty();
    int waitedForFocus = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!shown && window.windowHandle() != nullptr && window.windowHandle()->isExposed()) {
            shown = true;
            std::puts("shown");
            std::fflush(stdout);
        }
        if (!shown) {
            return;
        }
        if (!active && window.isActiveWindow()) {
            active = true;
            std::puts("active");
            std::fflush(stdout);
        }
        // The copy is made in the active window, as a user makes it (a compositor may hand a
        // copy made elsewhere on no further); after 2 s it is made all the same.
        ++waitedForFocus;
        if (!copied && (active || waitedForFocus > 100)) {
            copied = true;
            QGuiApplication::clipboard()->setText(copy);
            // As an application that hides its window once it has copied (the process stays and
            // serves the copy).
            if (hidesAfterCopy) {
                window.hide();
            }
            std::puts("copied");
            std::fflush(stdout);
        }
        // Nothing more to tell after 10 s.
        if ((active && copied) || waitedForFocus > 500) {
            poll.stop();
        }
    });
    poll.start(20);
    return QApplication::exec();
}
