// The clipboard history on a real X server, in two roles that the suite starts under Xvfb:
//
//   --editor   one window with a text field; prints "window <id>" once shown and
//              "text <text>" whenever the field changes; reads "copy <text>" from its input
//              (puts the text in the field, selects it and copies it, as a user would).
//   --module   the clipboard module over the desktop's clipboard, its store in the folder given
//              by "--store <folder>" (the test's: it kills the probe, which never cleans up),
//              switched on (with --later: made, printing "made", and switched on at the
//              command "start"); prints "captured <preview>" and "clips <count>" for each
//              recorded clip and "changed" for each copy the desktop announces (after the
//              module has seen it); reads "paste <pid>" (opens the pane with that process's
//              window in front and pastes the newest clip into it) and
//              "paste-window <window id>" (the same for a window known only by its id). With
//              --desktop-front the desktop's active window is the application in front; each
//              recorded clip is also printed as "from <source id>|<source name>" ("-" for none).
//              With --no-poll the module's poll never comes round: only the copies the
//              desktop announces are read.
//              As the application does, it counts the clipboard's changes from the moment it
//              reaches the display. With --held-launch it prints "launched" before it reaches
//              the display and waits for the line "go"; with --made-on-command it prints
//              "connected" once it has reached the display, "seen" for each copy the desktop
//              announces, and makes the module only at the command "make". At the command
//              "wait-idle" it prints "idle" once no copy is being read; at "looks" it prints
//              "looking yes" while a look at the clipboard is due (a poll or a second read),
//              else "looking no".
//   --owner    another application that copies: reads "offer <tag> <type>=<base64> ..." and
//              puts those formats on the clipboard at once, then prints "offered <tag>".

#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "ClipboardUI/X11ClipboardDesktop.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Pasteboard/QtPasteboard.h"
#include "Platform/Pasteboard/X11SelectionReader.h"
#include "Platform/Screens/ScreenList.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QEventLoop>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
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
    // Another client's copy, as this editor hears of it. X ignores a claim on the clipboard whose
    // time is older than the owner's, and the editor's clock is the time of the last event it
    // has seen: a copy commanded before it has heard of another client's copy can be refused.
    QObject::connect(QApplication::clipboard(), &QClipboard::changed, &field,
                     [](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard) {
                             say(QStringLiteral("heard a copy"));
                         }
                     });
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

// The X11 desktop, with the application in front given by the probe's commands unless it is
// asked to read the desktop's.
class ProbeDesktop final : public orvel::ClipboardDesktop {
public:
    std::optional<orvel::FrontApplication> frontApplication() override {
        return front != nullptr ? *front : m_desktop.frontApplication();
    }
    std::optional<orvel::FrontApplication> copySource() override { return m_desktop.copySource(); }
    bool isTrusted() override { return m_desktop.isTrusted(); }
    bool sendPaste(const orvel::FrontApplication& target, PasteDone done = {}) override {
        return m_desktop.sendPaste(target, std::move(done));
    }

    const std::optional<orvel::FrontApplication>* front = nullptr;

private:
    orvel::X11ClipboardDesktop m_desktop{orvel::Accessibility::shared(),
                                         orvel::RunningApplications::shared()};
};

// The interface thread's scheduler, except that the module's poll never comes round (it stays
// pending, so the module still counts as switched on).
class PollHoldingScheduler final : public orvel::Scheduler {
public:
    explicit PollHoldingScheduler(orvel::Scheduler& inner)
        : m_inner(inner) {}
    [[nodiscard]] orvel::TimeInterval monotonicNow() const override {
        return m_inner.monotonicNow();
    }
    [[nodiscard]] orvel::TaskHandle schedule(orvel::TimeInterval delay,
                                             orvel::TimeInterval tolerance,
                                             std::function<void()> work) override {
        if (delay == orvel::ClipboardModule::pollInterval) {
            delay = std::numeric_limits<orvel::TimeInterval>::infinity();
        }
        return m_inner.schedule(delay, tolerance, std::move(work));
    }
    void post(std::function<void()> work) override { m_inner.post(std::move(work)); }

private:
    orvel::Scheduler& m_inner;
};

int module(const QString& folder) {
    orvel::QtScheduler interfaceScheduler;
    PollHoldingScheduler pollHolding(interfaceScheduler);
    orvel::Scheduler& scheduler = QApplication::arguments().contains(QStringLiteral("--no-poll"))
                                      ? static_cast<orvel::Scheduler&>(pollHolding)
                                      : interfaceScheduler;
    orvel::QtPasteboard pasteboard;
    std::optional<orvel::FrontApplication> front;
    auto desktop = std::make_shared<ProbeDesktop>();
    if (!QApplication::arguments().contains(QStringLiteral("--desktop-front"))) {
        desktop->front = &front;
    }
    orvel::ClipboardModule module(
        orvel::clipboardStoreOpening(folder, true), pasteboard,
        std::make_shared<orvel::X11SelectionReader>(), scheduler,
        [] { return orvel::Date::fromQDateTime(QDateTime::currentDateTimeUtc()); }, desktop);
    orvel::NotchController controller(scheduler, orvel::ScreenList::system());
    QObject::connect(&module.viewModel(), &orvel::ClipboardViewModel::itemsChanged, &module,
                     [&module] {
                         if (!module.viewModel().items().isEmpty()) {
                             const orvel::ClipItem& newest = module.viewModel().items().first();
                             say(QStringLiteral("from %1|%2")
                                     .arg(newest.sourceBundleID.value_or(QStringLiteral("-")),
                                          newest.sourceAppName.value_or(QStringLiteral("-"))));
                             say(QStringLiteral("captured ") + newest.preview);
                         }
                         say(QStringLiteral("clips %1").arg(module.viewModel().items().size()));
                     });
    QObject::connect(&pasteboard, &orvel::Pasteboard::changed, &module,
                     [] { say(QStringLiteral("changed")); });
    std::function<void()> readStart;
    readCommands(&module, [&](const QString& line) {
        if (line == QStringLiteral("start") && readStart) {
            readStart();
            return;
        }
        if (line == QStringLiteral("wait-idle")) {
            auto* check = new QTimer(&module);
            QObject::connect(check, &QTimer::timeout, &module, [&module, check] {
                if (!module.isReading()) {
                    say(QStringLiteral("idle"));
                    check->deleteLater();
                }
            });
            check->start(20);
            return;
        }
        if (line == QStringLiteral("looks")) {
            say(module.recorder().hasLookScheduled() ? QStringLiteral("looking yes")
                                                     : QStringLiteral("looking no"));
            return;
        }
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
    const auto start = [&module] {
        module.setEnabled(true);
        module.activate();
        say(QStringLiteral("ready"));
    };
    // As the application does, the module may be made first and switched on a moment later.
    if (QApplication::arguments().contains(QStringLiteral("--later"))) {
        say(QStringLiteral("made"));
    } else {
        start();
    }
    readStart = start;
    return QApplication::exec();
}

int owner() {
    QObject owner;
    readCommands(&owner, [](const QString& line) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 2 || words.first() != QStringLiteral("offer")) {
            return;
        }
        auto* copy = new QMimeData;
        for (const QString& format : words.mid(2)) {
            const qsizetype equals = format.indexOf(u'=');
            copy->setData(format.left(equals),
                          QByteArray::fromBase64(format.mid(equals + 1).toLatin1()));
        }
        QGuiApplication::clipboard()->setMimeData(copy, QClipboard::Clipboard);
        say(QStringLiteral("offered ") + words[1]);
    });
    return QApplication::exec();
}

// Whether `argument` is among the program's arguments, before the application object is made.
bool given(int argc, char** argv, const char* argument) {
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], argument) == 0) {
            return true;
        }
    }
    return false;
}

// Blocks until a whole line arrives on standard input, read a byte at a time so that nothing
// after it is taken from the commands read later.
void awaitLine() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
    }
}

} // namespace

int main(int argc, char** argv) {
    if (given(argc, argv, "--held-launch")) {
        say(QStringLiteral("launched"));
        awaitLine();
    }
    QApplication application(argc, argv);
    orvel::QtPasteboard::countChangesFromNow();
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--editor"))) {
        return editor();
    }
    if (arguments.contains(QStringLiteral("--module"))) {
        const qsizetype store = arguments.indexOf(QStringLiteral("--store"));
        if (store < 0 || store + 1 >= arguments.size()) {
            std::fputs("--module needs --store <folder>\n", stderr);
            return 2;
        }
        if (arguments.contains(QStringLiteral("--made-on-command"))) {
            QEventLoop waiting;
            QObject commands;
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &commands,
                             [] { say(QStringLiteral("seen")); });
            readCommands(&commands, [&waiting](const QString& line) {
                if (line == QStringLiteral("make")) {
                    waiting.quit();
                }
            });
            say(QStringLiteral("connected"));
            waiting.exec();
        }
        return module(arguments.at(store + 1));
    }
    if (arguments.contains(QStringLiteral("--owner"))) {
        return owner();
    }
    return 1;
}
