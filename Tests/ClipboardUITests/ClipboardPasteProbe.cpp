// The clipboard history on a real X server, in two roles that the suite starts under Xvfb:
//
//   --editor   one window with a text field; prints "window <id>" once shown and
//              "text <text>" whenever the field changes; reads "copy <text>" from its input
//              (puts the text in the field, selects it and copies it, as a user would).
//   --module   the clipboard module over the desktop's clipboard, switched on; prints
//              "captured <preview>" for each recorded clip; reads "paste <pid>" (opens the
//              pane with that process's window in front and pastes the newest clip into it)
//              and "paste-window <window id>" (the same for a window known only by its id).

#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/Pasteboard/QtPasteboard.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Calls `handle` with each line arriving on standard input.
void readCommands(QObject* owner, std::function<void(const QString&)> handle) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, handle] {
        char buffer[1024];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (count <= 0) {
            notifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        for (const QString& line :
             QString::fromUtf8(buffer, count).split(u'\n', Qt::SkipEmptyParts)) {
            handle(line);
        }
    });
}

int editor() {
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("editor"));
    field.resize(300, 40);
    QObject::connect(&field, &QLineEdit::textChanged, &field,
                     [](const QString& text) { say(QStringLiteral("text ") + text); });
    readCommands(&field, [&field](const QString& line) {
        if (line.startsWith(QStringLiteral("copy "))) {
            field.setText(line.mid(5));
            field.selectAll();
            field.copy();
            field.clear();
            say(QStringLiteral("copied"));
        }
    });
    field.show();
    field.activateWindow();
    say(QStringLiteral("window %1").arg(field.winId()));
    return QApplication::exec();
}

int module() {
    QTemporaryDir folder;
    auto opened = orvel::ClipboardStore::open(folder.path(), true);
    if (!opened) {
        return 2;
    }
    orvel::QtScheduler scheduler;
    orvel::QtPasteboard pasteboard;
    std::optional<orvel::FrontApplication> front;
    orvel::ClipboardModule::Services services;
    services.frontApplication = [&front] { return front; };
    orvel::ClipboardModule module(
        **opened, pasteboard, scheduler,
        [] { return orvel::Date::fromQDateTime(QDateTime::currentDateTimeUtc()); }, services);
    orvel::NotchController controller(scheduler);
    QObject::connect(
        &module.viewModel(), &orvel::ClipboardViewModel::itemsChanged, &module, [&module] {
            if (!module.viewModel().items().isEmpty()) {
                say(QStringLiteral("captured ") + module.viewModel().items().first().preview);
            }
        });
    readCommands(&module, [&](const QString& line) {
        if (line.startsWith(QStringLiteral("paste "))) {
            front = orvel::FrontApplication{std::nullopt, std::nullopt, line.mid(6).toLongLong()};
            module.activateTool(controller);
            if (!module.viewModel().items().isEmpty()) {
                module.paste(module.viewModel().items().first());
                say(QStringLiteral("pasted"));
            }
        } else if (line.startsWith(QStringLiteral("paste-window "))) {
            // A window known only by its id: no process, no desktop entry.
            front =
                orvel::FrontApplication{std::nullopt, std::nullopt, 0, line.mid(13).toULongLong()};
            module.activateTool(controller);
            if (!module.viewModel().items().isEmpty()) {
                module.paste(module.viewModel().items().first());
                say(QStringLiteral("pasted"));
            }
        }
    });
    module.setEnabled(true);
    module.activate();
    say(QStringLiteral("ready"));
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--editor"))) {
        return editor();
    }
    if (arguments.contains(QStringLiteral("--module"))) {
        return module();
    }
    return 1;
}
