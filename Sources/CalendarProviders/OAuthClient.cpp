#include "CalendarProviders/OAuthClient.h"

#include "CalendarProviders/LazyRedirectListener.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Workspace/Workspace.h"

#include <QPointer>

namespace orvel {

using namespace Qt::StringLiterals;

struct OAuthClient::RefreshFlight {
    std::uint64_t generation = 0;
    std::unique_ptr<HTTPTransfer> transfer;
    std::vector<std::function<void(Result<StoredCredentials>)>> waiters;
};

struct OAuthClient::SignIn {
    std::unique_ptr<RedirectListener> listener;
    QString redirectURI;
    PKCEPair pkce;
    QString state;
    std::unique_ptr<HTTPTransfer> transfer;
    std::function<void(Result<StoredCredentials>)> completion;
};

namespace {

// The message of a failed token reply: the API's own, else "HTTP <status>".
QString failureMessage(const HTTPResponse& response) {
    return apiErrorMessage(response.body).value_or(u"HTTP %1"_s.arg(response.statusCode));
}

} // namespace

OAuthClient::OAuthClient(OAuthConfiguration configuration, QString account, HTTPClient& http,
                         TokenStore& tokenStore, Scheduler& scheduler, std::function<Date()> now,
                         OpenURL openURL, MakeListener makeListener, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_account(std::move(account))
    , m_http(http)
    , m_tokenStore(tokenStore)
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_openURL(std::move(openURL))
    , m_makeListener(std::move(makeListener)) {}

OAuthClient::~OAuthClient() {
    if (m_refreshInFlight && m_refreshInFlight->transfer) {
        m_refreshInFlight->transfer->cancel();
    }
    for (const auto& signIn : m_signIns) {
        if (signIn->transfer) {
            signIn->transfer->cancel();
        }
        if (signIn->listener) {
            signIn->listener->stop();
        }
    }
}

OAuthClient::OpenURL OAuthClient::openInSystemBrowser(Workspace& workspace) {
    return [&workspace](const QUrl& url) { workspace.open(url, OpenConfiguration{}, [](bool) {}); };
}

OAuthClient::MakeListener OAuthClient::loopbackListeners(Scheduler& scheduler) {
    return [&scheduler](const QString& path) {
        return LazyRedirectListener::fromModule(path, scheduler);
    };
}

template <typename T> void OAuthClient::later(std::function<void(T)> completion, T value) {
    m_scheduler.post(
        [completion = std::move(completion), value = std::move(value)] { completion(value); });
}

// MARK: loading

void OAuthClient::loadedCredentials(
    std::function<void(std::optional<StoredCredentials>)> completion) {
    if (m_didLoadFromStore) {
        // Read when the answer is given, not when asked: a sign-out or sign-in made in between
        // comes later than this call and decides what it sees. An invalidation or token request
        // posted just before a sign-out must not act on the credentials the sign-out removed.
        m_scheduler.post([self = QPointer(this), completion = std::move(completion)] {
            completion(self ? self->m_cached : std::nullopt);
        });
        return;
    }
    m_loadWaiters.push_back(std::move(completion));
    if (m_loadWaiters.size() > 1) {
        return;
    }
    m_tokenStore.load(m_account, [self = QPointer(this)](auto loaded) {
        if (!self) {
            return;
        }
        auto waiters = std::exchange(self->m_loadWaiters, {});
        // A sign-in or sign-out while loading wins over what the store held. A failed load (a
        // keyring still locked at login) decides nothing: this caller sees no credentials and the
        // next one asks the store again.
        if (!self->m_didLoadFromStore && loaded) {
            self->m_cached = *loaded;
            self->m_didLoadFromStore = true;
        } else if (!loaded) {
            qCWarning(lcOAuth) << "kimlik bilgileri okunamadı";
        }
        const auto value = self->m_didLoadFromStore ? self->m_cached : std::nullopt;
        for (const auto& waiter : waiters) {
            waiter(value);
        }
    });
}

void OAuthClient::hasCredentials(std::function<void(bool)> completion) {
    loadedCredentials([completion = std::move(completion)](auto credentials) {
        completion(credentials.has_value());
    });
}

// MARK: tokens

void OAuthClient::accessToken(std::function<void(Result<QString>)> completion) {
    loadedCredentials([self = QPointer(this),
                       completion = std::move(completion)](auto credentials) mutable {
        if (!self) {
            return;
        }
        if (!credentials) {
            completion(std::unexpected(OAuthError::notAuthenticated()));
            return;
        }
        if (credentials->isValid(self->m_now(), expiryMargin)) {
            completion(credentials->accessToken);
            return;
        }
        self->refresh([completion = std::move(completion)](Result<StoredCredentials> refreshed) {
            if (!refreshed) {
                completion(std::unexpected(refreshed.error()));
                return;
            }
            completion(refreshed->accessToken);
        });
    });
}

void OAuthClient::invalidateAccessToken(std::function<void()> completion) {
    loadedCredentials(
        [self = QPointer(this), completion = std::move(completion)](auto credentials) {
            if (self && credentials) {
                credentials->expiresAt = self->m_now() - 1;
                self->m_cached = credentials;
                self->m_tokenStore.save(*credentials, self->m_account, [](auto) {});
            }
            if (completion) {
                completion();
            }
        });
}

void OAuthClient::refresh(std::function<void(Result<StoredCredentials>)> completion) {
    loadedCredentials(
        [self = QPointer(this), completion = std::move(completion)](auto credentials) mutable {
            if (!self) {
                return;
            }
            if (self->m_refreshInFlight) {
                self->m_refreshInFlight->waiters.push_back(std::move(completion));
                return;
            }
            if (!credentials || !credentials->refreshToken) {
                completion(std::unexpected(OAuthError::notAuthenticated()));
                return;
            }
            auto flight = std::make_shared<RefreshFlight>();
            flight->generation = self->m_generation;
            flight->waiters.push_back(std::move(completion));
            self->m_refreshInFlight = flight;
            // The flight stays alive until its reply arrives, also once a sign-out has let go of
            // it, so that a reply already on its way is recognised as stale.
            flight->transfer = self->m_http.send(
                tokenRefreshRequest(self->m_configuration, *credentials->refreshToken),
                [self, flight](HTTPClient::Result reply) {
                    if (!self) {
                        return;
                    }
                    Result<StoredCredentials> outcome;
                    if (!reply) {
                        outcome = std::unexpected(reply.error());
                    } else if (!reply->isSuccess()) {
                        const QString message = failureMessage(*reply);
                        // The provider no longer accepts the refresh token (revoked, expired).
                        if (message.toLower().contains(u"invalid_grant"_s) ||
                            reply->statusCode == 400) {
                            outcome = std::unexpected(OAuthError::notAuthenticated());
                        } else {
                            outcome = std::unexpected(OAuthError::server(message));
                        }
                    } else if (auto parsed = parseTokenResponse(reply->body, self->m_now())) {
                        outcome = std::move(*parsed);
                    } else {
                        outcome = std::unexpected(parsed.error());
                    }
                    self->finishRefresh(flight, std::move(outcome));
                });
        });
}

void OAuthClient::finishRefresh(const std::shared_ptr<RefreshFlight>& flight,
                                Result<StoredCredentials> outcome) {
    // A newer refresh may hold the slot by now; only this flight's own entry is cleared.
    if (m_refreshInFlight == flight) {
        m_refreshInFlight.reset();
    }
    auto waiters = std::exchange(flight->waiters, {});
    if (flight->generation != m_generation) {
        // A sign-out or a new sign-in happened meanwhile: the result belongs to credentials that
        // are gone and must not come back. Its callers were answered then.
        return;
    }
    if (outcome) {
        const StoredCredentials merged = m_cached ? m_cached->merging(*outcome) : *outcome;
        m_cached = merged;
        m_tokenStore.save(merged, m_account, [](auto) {});
        qCDebug(lcOAuth) << "erişim belirteci yenilendi";
        outcome = merged;
    } else if (const auto* error = std::get_if<OAuthError>(&outcome.error());
               error != nullptr && error->kind == OAuthError::Kind::notAuthenticated) {
        m_cached.reset();
        m_tokenStore.remove(m_account, [](auto) {});
    }
    for (const auto& waiter : waiters) {
        waiter(outcome);
    }
}

void OAuthClient::abandonRefresh(const Result<StoredCredentials>& answer) {
    auto flight = std::exchange(m_refreshInFlight, nullptr);
    if (!flight) {
        return;
    }
    for (auto& waiter : std::exchange(flight->waiters, {})) {
        later(std::move(waiter), answer);
    }
    if (flight->transfer) {
        flight->transfer->cancel();
    }
}

// MARK: signing in and out

void OAuthClient::authorize(std::function<void(Result<StoredCredentials>)> completion) {
    auto signIn = std::make_shared<SignIn>();
    signIn->completion = std::move(completion);
    signIn->listener = m_makeListener(m_configuration.redirectPath);
    m_signIns.push_back(signIn);
    if (!signIn->listener) {
        m_scheduler.post([self = QPointer(this), signIn] {
            if (self) {
                self->endSignIn(signIn, std::unexpected(OAuthError::loopbackUnavailable()));
            }
        });
        return;
    }
    signIn->listener->start([self = QPointer(this), weak = std::weak_ptr(signIn)](auto port) {
        const auto signIn = weak.lock();
        if (!self || !signIn || !signIn->completion) {
            return;
        }
        if (!port) {
            self->endSignIn(signIn, std::unexpected(port.error()));
            return;
        }
        self->continueSignIn(signIn, *port);
    });
}

void OAuthClient::continueSignIn(const std::shared_ptr<SignIn>& signIn, std::uint16_t port) {
    signIn->redirectURI = u"http://127.0.0.1:%1%2"_s.arg(port).arg(m_configuration.redirectPath);
    signIn->pkce = PKCEPair::random();
    signIn->state = base64URL(randomBytes(16));
    signIn->listener->expectState(signIn->state);
    m_openURL(authorizationURL(m_configuration, signIn->redirectURI, signIn->pkce, signIn->state));
    signIn->listener->waitForCallback(
        [self = QPointer(this), weak = std::weak_ptr(signIn)](auto parameters) {
            const auto signIn = weak.lock();
            if (!self || !signIn || !signIn->completion) {
                return;
            }
            signIn->listener->stop();
            if (!parameters) {
                self->endSignIn(signIn, std::unexpected(parameters.error()));
                return;
            }
            const auto state = parameters->constFind(u"state"_s);
            if (state == parameters->constEnd() || *state != signIn->state) {
                self->endSignIn(signIn, std::unexpected(OAuthError::stateMismatch()));
                return;
            }
            const QString code = parameters->value(u"code"_s);
            if (code.isEmpty()) {
                self->endSignIn(signIn, std::unexpected(OAuthError::userCancelled()));
                return;
            }
            self->exchange(signIn, code);
        });
}

void OAuthClient::exchange(const std::shared_ptr<SignIn>& signIn, const QString& code) {
    const HTTPRequest request =
        tokenExchangeRequest(m_configuration, code, signIn->redirectURI, signIn->pkce.verifier);
    signIn->transfer = m_http.send(request, [self = QPointer(this), weak = std::weak_ptr(signIn)](
                                                HTTPClient::Result reply) {
        const auto signIn = weak.lock();
        if (!self || !signIn || !signIn->completion) {
            return;
        }
        if (!reply) {
            self->endSignIn(signIn, std::unexpected(reply.error()));
            return;
        }
        if (!reply->isSuccess()) {
            // A refused exchange is the provider's error, never "not signed in".
            self->endSignIn(signIn, std::unexpected(OAuthError::server(failureMessage(*reply))));
            return;
        }
        auto credentials = parseTokenResponse(reply->body, self->m_now());
        if (!credentials) {
            self->endSignIn(signIn, std::unexpected(credentials.error()));
            return;
        }
        // The new credentials replace the old ones entirely; a refresh of the old ones that is
        // still running is answered with them and its result dropped.
        self->m_cached = *credentials;
        self->m_didLoadFromStore = true;
        ++self->m_generation;
        self->abandonRefresh(*credentials);
        self->m_tokenStore.save(
            *credentials, self->m_account,
            [self, weak = std::weak_ptr(signIn), credentials = *credentials](auto saved) {
                const auto signIn = weak.lock();
                if (!self || !signIn || !signIn->completion) {
                    return;
                }
                if (!saved) {
                    self->endSignIn(signIn, std::unexpected(saved.error()));
                    return;
                }
                qCInfo(lcOAuth) << "hesap bağlandı";
                self->endSignIn(signIn, credentials);
            });
    });
}

void OAuthClient::endSignIn(const std::shared_ptr<SignIn>& signIn,
                            Result<StoredCredentials> outcome) {
    std::erase(m_signIns, signIn);
    // The listener and the transfer may be the ones calling: they go once this call is over.
    m_scheduler.post([keep = signIn] {});
    if (auto completion = std::exchange(signIn->completion, nullptr)) {
        completion(std::move(outcome));
    }
}

void OAuthClient::signOut(std::function<void(Result<void>)> completion) {
    m_cached.reset();
    m_didLoadFromStore = true;
    ++m_generation;
    abandonRefresh(std::unexpected(OAuthError::notAuthenticated()));
    // A sign-in still waiting for the browser or its code exchange would sign the account back
    // in once it is answered; the user chose otherwise since.
    for (const auto& signIn : std::exchange(m_signIns, {})) {
        if (signIn->transfer) {
            signIn->transfer->cancel();
        }
        if (signIn->listener) {
            signIn->listener->stop();
        }
        // Answered later like every sign-in; from now on its listener and transfer are ignored.
        m_scheduler.post([signIn, completion = std::exchange(signIn->completion, nullptr)] {
            if (completion) {
                completion(std::unexpected(OAuthError::userCancelled()));
            }
        });
    }
    m_tokenStore.remove(m_account, [completion = std::move(completion)](auto removed) {
        if (!completion) {
            return;
        }
        if (!removed) {
            completion(std::unexpected(removed.error()));
            return;
        }
        completion({});
    });
}

} // namespace orvel
