#pragma once

#include "CalendarProviders/RedirectListener.h"
#include "CalendarProviders/RedirectWait.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace orvel {

class Scheduler;

// A redirect listener made when the sign-in starts it rather than up front: the loopback
// listener lives in the network module (OrvelBase/NetworkModule.h), which is opened only then.
// Until then it answers as a listener not yet started does (a wait waits; a stop ends it with
// `userCancelled`); once made it hands every call to the made listener. When the listener cannot
// be made (the module or a library it needs missing), it answers as a listener that could not
// open its port: `loopbackUnavailable` for the start and for the wait. Completions run later on
// the interface thread, never from inside the call. Used on the interface thread only.
class LazyRedirectListener final : public RedirectListener {
public:
    // The listener, or why there is none.
    using Make = std::function<std::expected<std::unique_ptr<RedirectListener>, QString>()>;

    LazyRedirectListener(Scheduler& scheduler, Make make);
    ~LazyRedirectListener() override;
    LazyRedirectListener(const LazyRedirectListener&) = delete;
    LazyRedirectListener& operator=(const LazyRedirectListener&) = delete;

    // The network module's loopback listener for `expectedPath`, the module looked for in
    // `folders`.
    [[nodiscard]] static std::unique_ptr<LazyRedirectListener>
    fromModule(QString expectedPath, Scheduler& scheduler, const QStringList& folders);
    [[nodiscard]] static std::unique_ptr<LazyRedirectListener> fromModule(QString expectedPath,
                                                                          Scheduler& scheduler);

    // Whether the start has come (and `make` has run).
    [[nodiscard]] bool isMade() const { return m_tried; }

    void start(StartCompletion completion) override;
    void waitForCallback(CallbackCompletion completion) override;
    void stop() override;
    void expectState(const QString& state) override;

private:
    Scheduler& m_scheduler;
    Make m_make;
    bool m_tried = false;
    std::unique_ptr<RedirectListener> m_listener;
    // What is kept for the listener until it is made, and the wait's ending when none will be.
    std::optional<QString> m_expectedState;
    RedirectWait m_wait;
};

} // namespace orvel
