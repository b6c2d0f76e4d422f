// Shows one shortcut recorder on the X server named by DISPLAY (Qt's xcb platform) and answers a
// test that types on that server, one command a line on its standard input:
//   record   starts recording, prints "recording"
//   state    prints "recording <0|1>"
//   notice   prints "notice <the recorder's notice>"
//   text     prints "text <the recorder's button text>"
// It prints "shown <window id>" once its window is mapped, "binding <key code> <modifiers>" for
// every recorded combination, and quits when its input closes.
#include "SettingsUI/ShortcutRecorder.h"

#include <QApplication>
#include <QPushButton>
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
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    ShortcutRecorder* recorder = nullptr;
    recorder =
        new ShortcutRecorder(std::nullopt, [&recorder](std::optional<ShortcutBinding> binding) {
            recorder->setBinding(binding);
            if (binding) {
                printLine("binding " + QByteArray::number(binding->keyCode) + ' ' +
                          QByteArray::number(binding->modifiers));
            }
        });
    layout->addWidget(recorder);
    window.resize(200, 60);
    window.show();

    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (!shown && isMapped(connection, id)) {
            shown = true;
            // No window manager gives the focus: take it, as a click on the window would.
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
            xcb_flush(connection);
            printLine("shown " + QByteArray::number(id));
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
            QApplication::quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "record") {
                recorder->startRecording();
                printLine("recording");
            } else if (command == "text") {
                printLine("text " + recorder->recordButton()->text().toUtf8());
            } else if (command == "notice") {
                printLine("notice " + recorder->notice().toUtf8());
            } else if (command == "state") {
                printLine(QByteArray("recording ") + (recorder->isRecording() ? "1" : "0"));
            }
        }
    });
    const int status = QApplication::exec();
    xcb_disconnect(connection);
    return status;
}
