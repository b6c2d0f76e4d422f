// Installs the notch on the X server named by DISPLAY (Qt's xcb platform) with a manual
// scheduler, and answers a test that drives it through its standard input, one command a line:
//   state           prints "state <state> hovering <0|1> handle <opacity>"
//   advance <s>     advances the scheduler by s seconds, prints "advanced"
//   present <s>     presents an event lasting s seconds, prints "presented"
//   focus           focuses the notch on a module's pane, prints "focused"
//   clear           leaves the module's pane, prints "cleared"
//   size            prints "size <width> <height>", the panel's size as the program has it
// It prints "shown <window id>" once the panel is mapped and quits when its input closes. With
// the argument "content" the notch holds a label in a plain widget, as the application's calm
// notch does (widgets that do not track the pointer); without it, nothing.
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPanel.h"
#include "NotchKit/NotchRootView.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/ScreenList.h"

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace orvel;

namespace {

void printLine(const QByteArray& text) {
    const QByteArray line = text + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return 2;
    }
    ManualScheduler scheduler;
    NotchController controller(scheduler, ScreenList::system());
    NotchRootView* root = nullptr;
    NotchRootView::Content content;
    if (application.arguments().contains(QStringLiteral("content"))) {
        content = [](const NotchPresentation&) {
            auto* holder = new QWidget;
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new QLabel(QStringLiteral("09:41")));
            return holder;
        };
    }
    controller.install([&](NotchController& owner) {
        root = new NotchRootView(owner, scheduler, content);
        return root;
    });
    if (controller.panel() == nullptr) {
        return 3;
    }

    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        const auto window = static_cast<xcb_window_t>(controller.panel()->winId());
        if (!shown && isMapped(connection, window)) {
            shown = true;
            printLine("shown " + QByteArray::number(window));
        }
    });
    poll.start(20);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            application.quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            const QByteArray& command = words.constFirst();
            if (command == "state") {
                printLine("state " + QByteArray::number(static_cast<int>(controller.state())) +
                          " hovering " + QByteArray::number(controller.isHovering() ? 1 : 0) +
                          " handle " + QByteArray::number(root->handleOpacity()));
            } else if (command == "advance" && words.size() > 1) {
                scheduler.advance(words.at(1).toDouble());
                printLine("advanced");
            } else if (command == "present" && words.size() > 1) {
                controller.present(
                    {QStringLiteral("probe.event"), NotchPriority::system, words.at(1).toDouble()});
                printLine("presented");
            } else if (command == "focus") {
                controller.focus(QStringLiteral("probe"), QSizeF(400, 200));
                printLine("focused");
            } else if (command == "bandrow" && words.size() > 1) {
                controller.setBandRowHeight(words.at(1).toInt());
                printLine("bandrow");
            } else if (command == "clear") {
                controller.clearFocus();
                printLine("cleared");
            } else if (command == "size") {
                const QSize size = controller.panel()->size();
                printLine("size " + QByteArray::number(size.width()) + ' ' +
                          QByteArray::number(size.height()));
            }
        }
    });
    const int status = application.exec();
    controller.remove();
    xcb_disconnect(connection);
    return status;
}
