/*
 * Stores, reads and deletes secrets through asynchronous D-Bus calls to the Secret Service, with
 * each operation written as a chain of callbacks. A lookup searches by attributes, unlocks a
 * locked match if there is no open one, and reads it through a session opened for that read. A
 * store finds the default collection, unlocks it, opens a session and creates the item, while a
 * removal unlocks the locked matches before it deletes anything. A failed step, other than closing
 * a session, ends the chain and reaches the caller's completion as a SecretStoreError. When the
 * service answers with a prompt path, the chain pauses until that prompt's Completed signal
 * arrives.
 */
#include "Platform/Secrets/FreedesktopSecretStore.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QMap>

#include <memory>

namespace orvel {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString sessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
// The root path is how the service says "no object". It means no prompt in the replies to Unlock
// and CreateItem, and the same value is checked for a missing session or default collection.
const QString noPrompt = QStringLiteral("/");

using StringMap = QMap<QString, QString>;

// The Secret Service's secret, (oayays): session, parameters, value, content type.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace
} // namespace orvel

// The macro has to stand at global scope and needs the complete type, so the namespace is closed
// above and reopened below.
Q_DECLARE_METATYPE(orvel::Secret)

namespace orvel {
namespace {

// The order of the fields is the wire format: it yields the signature (oayays), and the reading
// operator below must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// QtDBus can marshal these types inside a QVariant only once they are registered. The static
// initialiser makes that happen once per process, however many stores are created.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Errors that QtDBus raises itself, such as a timeout or an absent service, arrive as error
// messages too, so they take this same route.
SecretStoreError errorOf(const QDBusMessage& reply) {
    return {SecretStoreError::Kind::service, reply.errorName(), reply.errorMessage()};
}

SecretStoreError malformed(const QString& what) {
    return {SecretStoreError::Kind::service, QStringLiteral("org.freedesktop.DBus.Error.Failed"),
            QStringLiteral("unexpected reply to %1").arg(what)};
}

// Built locally, since no error reply exists for these cases: the user dismissed the prompt, or
// the unlock succeeded as a call but opened less than was needed.
SecretStoreError lockedError() {
    return {SecretStoreError::Kind::locked, QStringLiteral("org.freedesktop.Secret.Error.IsLocked"),
            QStringLiteral("the user did not unlock the keyring")};
}

// Reads one reply argument as T. An index past the end gives a default T, so callers see a short
// reply as an empty list or empty path. Structures and containers may arrive still packed in a
// QDBusArgument and are then demarshalled here; simple types such as an object path come as plain
// values.
template <typename T> T argumentAt(const QDBusMessage& reply, int index) {
    const QList<QVariant> arguments = reply.arguments();
    if (index >= arguments.size()) {
        return T{};
    }
    const QVariant& value = arguments.at(index);
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        return qdbus_cast<T>(value.value<QDBusArgument>());
    }
    return value.value<T>();
}

// The one definition of how a pair maps to item attributes. Searching and creating must both use
// it, or stored items would not be found again.
StringMap attributesFor(const QString& service, const QString& account) {
    return {{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
}

} // namespace

void SecretServicePrompt::completed(bool dismissed, const QDBusVariant& result,
                                    const QDBusMessage& message) {
    // A signal from another sender is dropped without touching the waiter, which goes on waiting
    // for the right one. With no known sender name, nothing is accepted.
    if (m_service.isEmpty() || message.service() != m_service) {
        return;
    }
    // The callback is taken out before it runs, so a second Completed that arrives before the
    // deferred deletion finds nothing to call.
    if (auto onCompleted = std::exchange(m_onCompleted, nullptr)) {
        onCompleted(dismissed, result.variant());
    }
    // Deferred, because the object is still inside its own slot.
    deleteLater();
}

FreedesktopSecretStore::FreedesktopSecretStore(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    registerTypes();
}

FreedesktopSecretStore::~FreedesktopSecretStore() = default;

// The base of every request here. The watcher is a child of the store and the store is the
// connection's context, so destroying the store drops pending replies and their callbacks do not
// run. Error replies are passed on like any other; each caller checks the type itself.
void FreedesktopSecretStore::call(const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& arguments,
                                  std::function<void(const QDBusMessage&)> onReply) {
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [onReply = std::move(onReply)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                onReply(finished->reply());
            });
}

void FreedesktopSecretStore::search(const QString& service, const QString& account,
                                    std::function<void(Result<std::pair<Paths, Paths>>)> done) {
    call(servicePath, serviceInterface, QStringLiteral("SearchItems"),
         {QVariant::fromValue(attributesFor(service, account))},
         [done = std::move(done)](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 done(std::unexpected(errorOf(reply)));
                 return;
             }
             // SearchItems returns the unlocked matches first and the locked ones second, and the
             // pair keeps that order.
             done(std::pair{argumentAt<Paths>(reply, 0), argumentAt<Paths>(reply, 1)});
         });
}

// Ends in one of two ways: the service opens the objects at once and lists them, or it hands out a
// prompt whose result is the list. Success does not mean that everything was opened, so callers
// must compare the list with what they asked for.
void FreedesktopSecretStore::unlock(const Paths& objects, std::function<void(Result<Paths>)> done) {
    call(servicePath, serviceInterface, QStringLiteral("Unlock"), {QVariant::fromValue(objects)},
         [this, done = std::move(done)](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 done(std::unexpected(errorOf(reply)));
                 return;
             }
             const auto unlocked = argumentAt<Paths>(reply, 0);
             const auto promptPath = argumentAt<QDBusObjectPath>(reply, 1);
             if (promptPath.path().isEmpty() || promptPath.path() == noPrompt) {
                 done(unlocked);
                 return;
             }
             prompt(promptPath, reply.service(), [done](Result<QVariant> result) {
                 if (!result) {
                     done(std::unexpected(result.error()));
                     return;
                 }
                 const QVariant& value = *result;
                 // The prompt's result is a bare variant, so the list is unpacked here in the same
                 // two ways as in argumentAt.
                 done(value.userType() == qMetaTypeId<QDBusArgument>()
                          ? qdbus_cast<Paths>(value.value<QDBusArgument>())
                          : value.value<Paths>());
             });
         });
}

void FreedesktopSecretStore::prompt(const QDBusObjectPath& promptPath, const QString& service,
                                    std::function<void(Result<QVariant>)> done) {
    // Listening before asking: the service may complete the prompt before it answers the call.
    auto shared = std::make_shared<std::function<void(Result<QVariant>)>>(std::move(done));
    // Two callbacks can end the wait: the Completed signal and a failed Prompt call. They share
    // one function object and whichever comes first empties it, so `done` runs at most once.
    auto* waiter = new SecretServicePrompt(
        service,
        [shared](bool dismissed, const QVariant& result) {
            if (auto finish = std::exchange(*shared, nullptr)) {
                if (dismissed) {
                    finish(std::unexpected(lockedError()));
                } else {
                    finish(result);
                }
            }
        },
        this);
    m_bus.connect(QString(), promptPath.path(), promptInterface, QStringLiteral("Completed"),
                  waiter, SLOT(completed(bool, QDBusVariant, QDBusMessage)));
    // No parent window to attach the prompt to: the service shows it on its own.
    call(promptPath.path(), promptInterface, QStringLiteral("Prompt"), {QString()},
         [shared, waiter](const QDBusMessage& reply) {
             // A successful reply only says that the prompt was started; the outcome comes with
             // the signal. On an error no signal is expected, so the waiter is discarded and the
             // error reported here.
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 waiter->deleteLater();
                 if (auto finish = std::exchange(*shared, nullptr)) {
                     finish(std::unexpected(errorOf(reply)));
                 }
             }
         });
}

void FreedesktopSecretStore::openSession(std::function<void(Result<QDBusObjectPath>)> done) {
    call(servicePath, serviceInterface, QStringLiteral("OpenSession"),
         {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))},
         [done = std::move(done)](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 done(std::unexpected(errorOf(reply)));
                 return;
             }
             // The first output belongs to the algorithm negotiation and is not used with "plain";
             // the session path is the second.
             const auto session = argumentAt<QDBusObjectPath>(reply, 1);
             if (session.path().isEmpty() || session.path() == noPrompt) {
                 done(std::unexpected(malformed(QStringLiteral("OpenSession"))));
                 return;
             }
             done(session);
         });
}

// The reply is ignored: by then the caller has its result, and a failed close would not change it.
void FreedesktopSecretStore::closeSession(const QDBusObjectPath& session) {
    call(session.path(), sessionInterface, QStringLiteral("Close"), {}, [](const QDBusMessage&) {});
}

// The lambda is mutable so that the completion can be moved on into the inner callback.
void FreedesktopSecretStore::readSecret(const QDBusObjectPath& item, ReadCompletion completion) {
    openSession(
        [this, item, completion = std::move(completion)](Result<QDBusObjectPath> session) mutable {
            if (!session) {
                completion(std::unexpected(session.error()));
                return;
            }
            call(item.path(), itemInterface, QStringLiteral("GetSecret"),
                 {QVariant::fromValue(*session)},
                 [this, session = *session,
                  completion = std::move(completion)](const QDBusMessage& reply) {
                     // Closed before the reply is examined, so the session does not stay open when
                     // GetSecret fails.
                     closeSession(session);
                     if (reply.type() != QDBusMessage::ReplyMessage) {
                         completion(std::unexpected(errorOf(reply)));
                         return;
                     }
                     completion(std::optional<QByteArray>(argumentAt<Secret>(reply, 0).value));
                 });
        });
}

void FreedesktopSecretStore::lookup(const QString& service, const QString& account,
                                    ReadCompletion completion) {
    search(service, account,
           [this, completion = std::move(completion)](Result<std::pair<Paths, Paths>> found) {
               if (!found) {
                   completion(std::unexpected(found.error()));
                   return;
               }
               const auto& [unlocked, locked] = *found;
               // An open match is preferred, as it can be read without asking the user. If several
               // items match, only the first is read.
               if (!unlocked.isEmpty()) {
                   readSecret(unlocked.first(), completion);
                   return;
               }
               if (locked.isEmpty()) {
                   // No match is a successful lookup with no value, not an error.
                   completion(std::optional<QByteArray>());
                   return;
               }
               // Only one item is unlocked, since one is enough. With no open match and locked
               // matches a and b, Unlock is asked for a alone.
               unlock({locked.first()}, [this, completion](Result<Paths> opened) {
                   if (!opened) {
                       completion(std::unexpected(opened.error()));
                   } else if (opened->isEmpty()) {
                       completion(std::unexpected(lockedError()));
                   } else {
                       readSecret(opened->first(), completion);
                   }
               });
           });
}

// `create` is defined first but runs last, after the default collection has been found and
// unlocked. Its captures are copies, because store() returns long before the replies come in.
void FreedesktopSecretStore::store(const QString& service, const QString& account,
                                   const QByteArray& secret, const QString& label,
                                   WriteCompletion completion) {
    auto create = [this, service, account, secret, label,
                   completion](const QDBusObjectPath& collection) {
        openSession([this, service, account, secret, label, completion,
                     collection](Result<QDBusObjectPath> session) {
            if (!session) {
                completion(std::unexpected(session.error()));
                return;
            }
            // The property names carry the item interface as a prefix. The attributes identify the
            // item in later searches; the label plays no part in them.
            const QVariantMap properties{
                {QStringLiteral("org.freedesktop.Secret.Item.Label"), label},
                {QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                 QVariant::fromValue(attributesFor(service, account))}};
            // The secret names the session it is sent through, so it can be built only after
            // OpenSession has answered. The content type is the same for every secret.
            const Secret value{*session, {}, secret, QStringLiteral("application/json")};
            // `replace`: an item with the same attributes is overwritten, never duplicated.
            call(collection.path(), collectionInterface, QStringLiteral("CreateItem"),
                 {properties, QVariant::fromValue(value), true},
                 [this, session = *session, completion](const QDBusMessage& reply) {
                     closeSession(session);
                     if (reply.type() != QDBusMessage::ReplyMessage) {
                         completion(std::unexpected(errorOf(reply)));
                         return;
                     }
                     // CreateItem returns the item path first and a prompt path second. With a
                     // prompt the item is not yet confirmed, so completion waits for it; the
                     // session is already closed by then.
                     const auto promptPath = argumentAt<QDBusObjectPath>(reply, 1);
                     if (promptPath.path().isEmpty() || promptPath.path() == noPrompt) {
                         completion({});
                         return;
                     }
                     prompt(promptPath, reply.service(), [completion](Result<QVariant> result) {
                         if (!result) {
                             completion(std::unexpected(result.error()));
                         } else {
                             completion({});
                         }
                     });
                 });
        });
    };
    call(servicePath, serviceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")},
         [this, create, completion](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 completion(std::unexpected(errorOf(reply)));
                 return;
             }
             const auto collection = argumentAt<QDBusObjectPath>(reply, 0);
             // Without a default collection the store fails; it does not create one.
             if (collection.path().isEmpty() || collection.path() == noPrompt) {
                 completion(std::unexpected(
                     SecretStoreError{SecretStoreError::Kind::service,
                                      QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"),
                                      QStringLiteral("the keyring has no default collection")}));
                 return;
             }
             // Unlock is called without checking whether the collection is locked. The collection
             // must appear in the returned list, otherwise it counts as locked and nothing is
             // written.
             unlock({collection}, [create, collection, completion](Result<Paths> opened) {
                 if (!opened) {
                     completion(std::unexpected(opened.error()));
                 } else if (!opened->contains(collection)) {
                     completion(std::unexpected(lockedError()));
                 } else {
                     create(collection);
                 }
             });
         });
}

// Deletes every item that matches the pair, not just the first, so that a later lookup does not
// turn up a leftover duplicate.
void FreedesktopSecretStore::remove(const QString& service, const QString& account,
                                    WriteCompletion completion) {
    search(service, account,
           [this, completion = std::move(completion)](Result<std::pair<Paths, Paths>> found) {
               if (!found) {
                   completion(std::unexpected(found.error()));
                   return;
               }
               const auto& [unlocked, locked] = *found;
               if (locked.isEmpty()) {
                   deleteItems(unlocked, completion);
                   return;
               }
               unlock(locked, [this, unlocked, locked, completion](Result<Paths> opened) {
                   if (!opened) {
                       completion(std::unexpected(opened.error()));
                   } else if (opened->size() < locked.size()) {
                       completion(std::unexpected(lockedError()));
                   } else {
                       deleteItems(unlocked + *opened, completion);
                   }
               });
           });
}

// Deletes one item per round and calls itself from the reply with the rest, so the stack does not
// grow with the list. An empty list is success, which also makes removing an unknown pair succeed.
// The first error stops the rounds, and items already deleted stay deleted.
void FreedesktopSecretStore::deleteItems(Paths items, WriteCompletion completion) {
    if (items.isEmpty()) {
        completion({});
        return;
    }
    const QDBusObjectPath item = items.takeFirst();
    call(item.path(), itemInterface, QStringLiteral("Delete"), {},
         [this, items, completion](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 completion(std::unexpected(errorOf(reply)));
                 return;
             }
             deleteItems(items, completion);
         });
}

} // namespace orvel
