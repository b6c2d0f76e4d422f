#pragma once

#include "CalendarProviders/OAuthRequests.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>

namespace orvel {

// Receives the browser's redirect at the end of a sign-in. One listener serves one sign-in.
// Completions run later on the interface thread, never from inside the call.
class RedirectListener {
public:
    using Parameters = QMap<QString, QString>;
    using StartCompletion = std::function<void(std::expected<std::uint16_t, OAuthError>)>;
    using CallbackCompletion = std::function<void(std::expected<Parameters, OAuthError>)>;

    virtual ~RedirectListener() = default;
    // Opens the listener; gives its port. A second call gives the same port.
    virtual void start(StartCompletion completion) = 0;
    // The query parameters of the redirect, once one arrives. One waiting caller at a time.
    virtual void waitForCallback(CallbackCompletion completion) = 0;
    // Closes the listener; with no result yet, the wait ends with `userCancelled`.
    virtual void stop() = 0;
    // The state the sign-in sent with the authorization request. Any local process can reach the
    // listener; only a redirect that carries this state ends the wait.
    virtual void expectState(const QString& state) = 0;
};

} // namespace orvel
