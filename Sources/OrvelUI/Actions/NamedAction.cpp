/*
 * Provides the readers that turn an environment variable's text into an action's parameter, and
 * the context the actions share. A reader has three outcomes: a value, success without a value, or
 * a refusal with its reason. The context keeps the handles of delayed work, a guarded pointer to
 * the tray item and the target of the debug lines. Its methods check for the interface thread,
 * while the line writer it hands out is independent of both context and thread.
 */
#include "OrvelUI/Actions/NamedAction.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace orvel {

std::unexpected<ApplicationActions::Failure> actionUnavailable(const QString& message) {
    return std::unexpected(
        ApplicationActions::Failure{ApplicationActions::Failure::Kind::unavailable, message});
}

// MARK: start variables

StartVariable::Reader StartVariable::presence() {
    return [](const QByteArray&) -> std::expected<std::optional<QVariant>, QString> {
        // Success without a parameter; a refusal would be std::unexpected instead.
        return std::nullopt;
    };
}

StartVariable::Reader StartVariable::exactly(const char* word) {
    // Only the pointer is captured, here and in the readers below, so the word has to outlive the
    // reader, as a string literal does.
    return [word](const QByteArray& text) -> std::expected<std::optional<QVariant>, QString> {
        // The whole text is compared, case included: for "demo", both "Demo" and "demo " are
        // refused.
        if (text != word) {
            return std::unexpected(
                QStringLiteral("takes only \"%1\"").arg(QLatin1StringView(word)));
        }
        return std::nullopt;
    };
}

StartVariable::Reader StartVariable::paths(const char* noneWord) {
    return [noneWord](const QByteArray& text) -> std::expected<std::optional<QVariant>, QString> {
        QStringList paths;
        // With noneWord "1", the text "1" gives an empty list and "/a::/b" gives "/a" and "/b".
        // Without a noneWord, "1" is a path like any other. A path that itself contains ":" cannot
        // be passed, as it would be split.
        if (noneWord == nullptr || text != noneWord) {
            for (const QByteArray& piece : text.split(':')) {
                if (!piece.isEmpty()) {
                    paths.append(QString::fromLocal8Bit(piece));
                }
            }
        }
        return QVariant(paths);
    };
}

StartVariable::Reader StartVariable::text(const char* emptyWord) {
    return [emptyWord](const QByteArray& text) -> std::expected<std::optional<QVariant>, QString> {
        if (emptyWord != nullptr && text == emptyWord) {
            return QVariant(QString());
        }
        return QVariant(QString::fromUtf8(text));
    };
}

StartVariable::Reader StartVariable::flag(const char* word) {
    return [word](const QByteArray& text) -> std::expected<std::optional<QVariant>, QString> {
        // Never refuses: a misspelt word counts as false.
        return QVariant(text == word);
    };
}

// MARK: context

ActionContext::ActionContext(Scheduler& scheduler, std::function<Date()> now,
                             std::function<void(const QByteArray& line)> writeDebugLine)
    : m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_writeDebugLine(std::move(writeDebugLine)) {}

ActionContext::~ActionContext() = default;

void ActionContext::after(TimeInterval delay, std::function<void()> work) {
    assertInterfaceThread();
    // Drops the handles of finished waits first, so the list does not grow with every call over a
    // long run.
    std::erase_if(m_waits, [](const TaskHandle& wait) { return !wait.isPending(); });
    m_waits.push_back(m_scheduler.after(delay, std::move(work)));
}

StatusItemController* ActionContext::statusItem() const {
    assertInterfaceThread();
    // The QPointer turns null when the tray item is destroyed, so callers have to test the result
    // each time and not keep it.
    return m_statusItem.data();
}

void ActionContext::setStatusItem(StatusItemController* statusItem) {
    assertInterfaceThread();
    m_statusItem = statusItem;
}

std::function<void(const QString& line)> ActionContext::debugLineWriter() const {
    assertInterfaceThread();
    // Captures a copy of the sink and not `this`, so the writer stays usable after the context is
    // gone. A custom sink is called on the writer's thread and has to cope with that.
    return [sink = m_writeDebugLine](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (sink) {
            sink(bytes);
            return;
        }
        // One write per line, so that lines of several threads never interleave.
        ssize_t written = -1;
        // Repeats only when a signal interrupted the call before anything was written; any other
        // error drops the line, as there is nowhere left to report it.
        do {
            written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
        } while (written < 0 && errno == EINTR);
    };
}

} // namespace orvel
