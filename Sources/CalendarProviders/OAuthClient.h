#pragma once

#include "CalendarProviders/HTTPClient.h"
#include "CalendarProviders/OAuthRequests.h"
#include "CalendarProviders/RedirectListener.h"
#include "CalendarProviders/TokenStore.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace orvel {

class Scheduler;
class Workspace;

// What a sign-in or a token request can fail with: the sign-in's own error, the HTTP client's
// transport error, or the token store's error.
using OAuthFailure = std::variant<OAuthError, CalendarProviderError, TokenStoreError>;

// Signs one account in with the system browser (authorization code with PKCE, the redirect on a
// loopback listener) and hands out access tokens valid for at least another minute, refreshing
// them once for all callers at a time. Credentials live in memory and in the token store under
// `account`. Lives on the interface thread; every operation returns at once and completes later.
class OAuthClient final : public QObject {
    Q_OBJECT

public:
    using OpenURL = std::function<void(const QUrl&)>;
    using MakeListener = std::function<std::unique_ptr<RedirectListener>(const QString& path)>;
    template <typename T> using Result = std::expected<T, OAuthFailure>;

    // How long before its expiry a token counts as expired.
    static constexpr TimeInterval expiryMargin = 60;

    OAuthClient(OAuthConfiguration configuration, QString account, HTTPClient& http,
                TokenStore& tokenStore, Scheduler& scheduler, std::function<Date()> now,
                OpenURL openURL, MakeListener makeListener, QObject* parent = nullptr);
    ~OAuthClient() override;

    // Opens URLs with the desktop's default browser.
    [[nodiscard]] static OpenURL openInSystemBrowser(Workspace& workspace);
    // Listeners on the loopback address, answering through `scheduler`. They live in the network
    // module, opened when a sign-in first starts one (LazyRedirectListener).
    [[nodiscard]] static MakeListener loopbackListeners(Scheduler& scheduler);

    // Whether credentials are held (expiry not examined).
    void hasCredentials(std::function<void(bool)> completion);
    // A token valid for at least `expiryMargin` more seconds.
    void accessToken(std::function<void(Result<QString>)> completion);
    // Marks the held token as expired, so the next accessToken() refreshes.
    void invalidateAccessToken(std::function<void()> completion = {});
    // The whole browser sign-in; replaces and stores the credentials.
    void authorize(std::function<void(Result<StoredCredentials>)> completion);
    // Forgets the credentials in memory and in the store, and ends sign-ins still under way as
    // cancelled. The store's error is reported; the memory is cleared regardless.
    void signOut(std::function<void(Result<void>)> completion = {});

private:
    struct RefreshFlight;
    struct SignIn;

    void loadedCredentials(std::function<void(std::optional<StoredCredentials>)> completion);
    void refresh(std::function<void(Result<StoredCredentials>)> completion);
    void finishRefresh(const std::shared_ptr<RefreshFlight>& flight,
                       Result<StoredCredentials> outcome);
    void abandonRefresh(const Result<StoredCredentials>& answer);
    void continueSignIn(const std::shared_ptr<SignIn>& signIn, std::uint16_t port);
    void exchange(const std::shared_ptr<SignIn>& signIn, const QString& code);
    void endSignIn(const std::shared_ptr<SignIn>& signIn, Result<StoredCredentials> outcome);
    template <typename T> void later(std::function<void(T)> completion, T value);

    OAuthConfiguration m_configuration;
    QString m_account;
    HTTPClient& m_http;
    TokenStore& m_tokenStore;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    OpenURL m_openURL;
    MakeListener m_makeListener;

    std::optional<StoredCredentials> m_cached;
    bool m_didLoadFromStore = false;
    // Callers waiting for the one running store load; empty when none runs.
    std::vector<std::function<void(std::optional<StoredCredentials>)>> m_loadWaiters;
    std::shared_ptr<RefreshFlight> m_refreshInFlight;
    // Bumped by every sign-in and sign-out: a refresh started in an older generation is stale.
    std::uint64_t m_generation = 0;
    std::vector<std::shared_ptr<SignIn>> m_signIns;
};

} // namespace orvel
