// A Qt application on the X server in DISPLAY whose hot keys sit on Qt's own connection, as the
// application's do. Reads "register <key code> <modifiers> <id>" lines, answers "registered <id>"
// or "failed <id> <status>", and prints "pressed <id>" for each press and "keyboard changed" when
// the grabs have followed another layout; prints "ready" first.

#include "Platform/HotKeys/X11HotKeyCenter.h"

#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>

using namespace orvel;

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    std::unique_ptr<X11HotKeyCenter> center = X11HotKeyCenter::onApplicationConnection();
    if (!center) {
        std::puts("no-display");
        return 1;
    }
    center->setHandler([](HotKeyID id) {
        std::printf("pressed %u\n", id.id);
        std::fflush(stdout);
    });
    center->setKeyboardChangeHandler([] {
        std::puts("keyboard changed");
        std::fflush(stdout);
    });
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        return 1;
    }
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        const QByteArray line = input.readLine().trimmed();
        if (line.isEmpty() && input.atEnd()) {
            QCoreApplication::quit();
            return;
        }
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 4 || words.at(0) != "register") {
            return;
        }
        const std::uint32_t id = words.at(3).toUInt();
        const auto registered =
            center->registerHotKey(words.at(1).toUInt(), words.at(2).toUInt(), {0x4F52564C, id});
        if (registered) {
            std::printf("registered %u\n", id);
        } else {
            std::printf("failed %u %d\n", id, registered.error().status);
        }
        std::fflush(stdout);
    });
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
