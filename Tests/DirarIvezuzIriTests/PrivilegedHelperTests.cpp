/*
 * Exercises how a privileged removal is granted and carried out: a user asks for a path to be
 * authorised, gets a one-time token, and hands token and path back to have the item removed. The
 * tests climb from the token list and the message encoding, through path resolution, to the
 * service working on real temporary folders and over a connected socket pair. The order matters
 * throughout: a removal needs a token issued earlier for the same resolved path and the same user,
 * and an attempted removal spends it. The last test looks from the other side, at which deletion
 * modes let the engine call on the helper.
 */
#include "ForceDeleteFakes.h"

#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "DirarIvezuzIri/PrivilegedHelperService.h"
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "Platform/FileSystem/InodeFlags.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace orvel;

namespace {

// A function, not a constant: the library's table may not be initialised before this file's.
QStringList protectedRoots() {
    // The added root plays another account's home, so paths under /home/other can be tested
    // without such an account on the machine.
    return sipProtectedRoots + QStringList{QStringLiteral("/home/other")};
}
// A made-up user id for tests that only compare ids. The service fixture hides it with a member of
// the same name that holds the real id, because there files are really removed.
constexpr std::uint32_t me = 1000;

// Creates missing parent folders first, so a test can name a deep path in one call. A failed
// ASSERT_TRUE leaves this helper only; the calling test runs on with the failure recorded.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// QFileInfo::exists() follows links and is false for a dangling one, so the link test is needed to
// see a link whose target is gone.
bool exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

TEST(PrivilegedPathAllowlist, TokensAreOneTimeAndBoundToTheStandardizedPathAndUser) {
    PrivilegedPathAllowlist allowlist;
    const auto token = allowlist.authorize(QStringLiteral("/home/me/locked"), me, protectedRoots());
    ASSERT_TRUE(token);
    // The token is a UUID in upper-case hexadecimal: 8 digits, three groups of 4, then 12.
    // Lower-case digits or surrounding braces would fail the anchored pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(*token)
                    .hasMatch());
    // The second row is spelled differently but cleans up to /home/me/locked, so it matches the
    // token. The last two change one thing each, the path or the user, and either is enough to
    // lose the authorisation. Asking does not use the token up: the first row's success does not
    // stop the second.
    const struct {
        const char* path;
        std::uint32_t user;
        bool authorized;
    } cases[] = {
        {"/home/me/locked", me, true},
        {"/home//me/./locked/", me, true},
        {"/home/me/other", me, false},
        {"/home/me/locked", me + 1, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(allowlist.isAuthorized(QString::fromUtf8(testCase.path), *token, testCase.user,
                                         protectedRoots()),
                  testCase.authorized)
            << testCase.path;
    }
    // The path and user are right here, so the unknown token alone must cause the refusal.
    EXPECT_FALSE(allowlist.isAuthorized(QStringLiteral("/home/me/locked"),
                                        QStringLiteral("never-issued"), me, protectedRoots()));

    // Authorising the same path again adds a second, independent token instead of returning or
    // replacing the first.
    const auto second =
        allowlist.authorize(QStringLiteral("/home/me/locked"), me, protectedRoots());
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *token);
    EXPECT_EQ(allowlist.count(), 2);
    allowlist.consume(*token);
    // Consuming an unknown token must do nothing: the count falls from 2 to 1 through the line
    // above alone.
    allowlist.consume(QStringLiteral("not there"));
    EXPECT_EQ(allowlist.count(), 1);
    EXPECT_FALSE(
        allowlist.isAuthorized(QStringLiteral("/home/me/locked"), *token, me, protectedRoots()));
    // The twin token for the same path survives, so consuming goes by token and not by path.
    EXPECT_TRUE(
        allowlist.isAuthorized(QStringLiteral("/home/me/locked"), *second, me, protectedRoots()));
}

TEST(PrivilegedPathAllowlist, ProtectedPathsGetNoTokenAndFailAtUse) {
    PrivilegedPathAllowlist allowlist;
    // The second path cleans up to /etc/passwd, which shows that the check runs on the cleaned
    // path: as written it begins with /tmp. The relative and the empty path cannot be judged
    // against absolute roots and are refused too.
    for (const char* path :
         {"/etc/passwd", "/tmp/../etc/passwd", "/home/other/notes", "/", "relative/path", ""}) {
        EXPECT_EQ(allowlist.authorize(QString::fromUtf8(path), me, protectedRoots()), std::nullopt)
            << path;
    }
    // A refusal must leave no entry behind, or refused requests would use up the bounded list.
    EXPECT_EQ(allowlist.count(), 0);
    // A root that became protected since the token was issued is checked again at use.
    const auto token = allowlist.authorize(QStringLiteral("/srv2/x"), me, protectedRoots());
    ASSERT_TRUE(token);
    EXPECT_FALSE(allowlist.isAuthorized(QStringLiteral("/srv2/x"), *token, me,
                                        protectedRoots() + QStringList{QStringLiteral("/srv2")}));
}

TEST(PrivilegedPathAllowlist, UnusedTokensAreBoundedPerIssuerAndInAllOldestFirst) {
    // At most 2 unused tokens for one issuer and 3 in the whole list. Both limits are small enough
    // to be reached with five tokens.
    PrivilegedPathAllowlist allowlist(2, 3);
    // Dereferences the result unchecked, so it may be given only paths that are sure to be
    // authorised.
    const auto issue = [&](const char* path, std::uint64_t issuer) {
        return *allowlist.authorize(QString::fromUtf8(path), me, protectedRoots(), issuer);
    };
    // The issuer is not passed when a token is checked: it counts towards the limits but is no
    // part of what the token is bound to.
    const auto valid = [&](const char* path, const QString& token) {
        return allowlist.isAuthorized(QString::fromUtf8(path), token, me, protectedRoots());
    };
    // Traced: a1, a2, b1 fill the list. Adding a3 drops a1 by the limit per issuer, leaving a2,
    // b1, a3. Adding c1 from issuer 3, which holds none yet, hits the limit of three and drops a2,
    // the oldest left, although it belongs to another issuer.
    const QString a1 = issue("/home/me/a1", 1);
    const QString a2 = issue("/home/me/a2", 1);
    const QString b1 = issue("/home/me/b1", 2);
    const QString a3 = issue("/home/me/a3", 1); // issuer 1 had two: its oldest goes
    EXPECT_FALSE(valid("/home/me/a1", a1));
    EXPECT_TRUE(valid("/home/me/a2", a2));
    EXPECT_EQ(allowlist.count(), 3);
    const QString c1 = issue("/home/me/c1", 3); // three in all: the oldest of all goes
    EXPECT_FALSE(valid("/home/me/a2", a2));
    EXPECT_TRUE(valid("/home/me/b1", b1));
    EXPECT_TRUE(valid("/home/me/a3", a3));
    EXPECT_TRUE(valid("/home/me/c1", c1));
    EXPECT_EQ(allowlist.count(), 3);
    // Consuming frees a place at once, so a spent token no longer counts towards the limits.
    allowlist.consume(b1);
    EXPECT_EQ(allowlist.count(), 2);
}

TEST(PrivilegedHelperMessages, PathsTheChecksCouldReadOtherwiseAreNoRequest) {
    // The limit is on encoded bytes, not characters: a slash and 4094 letters make 4095 bytes and
    // pass, while 2048 two-byte letters and a slash make 4097 and fail. Linux's PATH_MAX of 4096
    // includes the ending NUL, which leaves 4095. A lone surrogate has no valid UTF-8 form, so the
    // bytes checked could differ from the characters given.
    const struct {
        QString path;
        bool judgeable;
    } cases[] = {
        {QStringLiteral("/home/me/ğ ş"), true},
        {QStringLiteral("/boot") + QChar(u'\0'), false},
        {QStringLiteral("/mnt/other") + QChar(u'\0') + QStringLiteral("/x"), false},
        {QString(), false},
        {QStringLiteral("home/me"), false},
        {QStringLiteral("./x"), false},
        {QLatin1Char('/') + QString(4094, QLatin1Char('a')), true}, // 4095 bytes
        {QLatin1Char('/') + QString(4095, QLatin1Char('a')), false},
        {QLatin1Char('/') + QString(2048, QChar(u'ş')), false}, // 2,049 characters, 4,097 bytes
        {QStringLiteral("/x") + QChar(0xD800), false},          // a lone surrogate
    };
    for (const auto& testCase : cases) {
        // Works on a copy, since replace() changes the string in place. A raw NUL would be
        // invisible in the failure text, and the longest paths are cut to 40 characters.
        const std::string shown = QString(testCase.path)
                                      .replace(QChar(u'\0'), QStringLiteral("\\0"))
                                      .left(40)
                                      .toStdString();
        EXPECT_EQ(isJudgeablePath(testCase.path), testCase.judgeable) << shown;
        // Both kinds that carry a path are tried, so the rule must hold in the decoder itself. A
        // request with an unjudgeable path never becomes a HelperRequest on the receiving side.
        for (const HelperRequest& request :
             {HelperRequest{HelperRequest::Kind::authorize, testCase.path, {}},
              HelperRequest{HelperRequest::Kind::remove, testCase.path, QStringLiteral("T")}}) {
            EXPECT_EQ(HelperRequest::decoded(request.encoded()).has_value(), testCase.judgeable)
                << shown;
        }
    }
}

TEST(PrivilegedHelperMessages, RequestsAndRepliesSurviveTheWireAndJunkIsRefused) {
    // The version request has an empty path and must still decode, although the same empty path is
    // refused for authorize and remove.
    const HelperRequest requests[] = {
        {HelperRequest::Kind::version, {}, {}},
        {HelperRequest::Kind::authorize, QStringLiteral("/home/me/ğ ş"), {}},
        {HelperRequest::Kind::remove, QStringLiteral("/x"), QStringLiteral("T")},
    };
    for (const HelperRequest& request : requests) {
        EXPECT_EQ(HelperRequest::decoded(request.encoded()), request);
    }
    // The last row carries an error text and a refusal together: one field must not displace the
    // other on the wire.
    const HelperReply replies[] = {
        {QStringLiteral("1"), {}, false, {}},
        {{}, QStringLiteral("TOKEN"), false, {}},
        {{}, {}, true, {}},
        {{}, {}, false, QStringLiteral("Yetkisiz yol")},
        {{}, {}, false, {}, PrivilegedRefusal::homeFolder},
        {{},
         {},
         false,
         QStringLiteral("unlinkat /x/y: izin yok"),
         PrivilegedRefusal::holdsOtherUsersEntries},
    };
    for (const HelperReply& reply : replies) {
        EXPECT_EQ(HelperReply::decoded(reply.encoded()), reply);
    }
    // A reason this side does not know is none.
    EXPECT_EQ(HelperReply::decoded(R"({"token":null,"refusal":"tomorrow"})")->refusal,
              std::nullopt);
    // The rows fail for different reasons: no JSON object at all, a removal without its token, a
    // path that is a number, and a request kind that does not exist. Each must give nothing, not a
    // request with default values filled in.
    for (const char* junk : {"", "[]", "{", R"({"request":"remove","path":"/x"})",
                             R"({"request":"authorize","path":7})", R"({"request":"format"})"}) {
        EXPECT_EQ(HelperRequest::decoded(QByteArray(junk)), std::nullopt) << junk;
    }
}

TEST(PrivilegedHelperStatus, OnlyReadyMayDeleteAndFailuresExplainThemselves) {
    EXPECT_TRUE(PrivilegedHelperStatus::ready().canDelete());
    EXPECT_FALSE(PrivilegedHelperStatus::awaitingApproval().canDelete());
    EXPECT_FALSE(PrivilegedHelperStatus().canDelete());
    // A default-constructed status means "not registered", so a status nobody has set yet cannot
    // permit a deletion.
    EXPECT_EQ(PrivilegedHelperStatus(), PrivilegedHelperStatus::notRegistered());
    // Equality reaches into the failure's reason. Comparing the kind alone would hide a change
    // from one registration error to another.
    EXPECT_NE(PrivilegedHelperStatus::unavailable(PrivilegedHelperFailure::registration("a")),
              PrivilegedHelperStatus::unavailable(PrivilegedHelperFailure::registration("b")));
    EXPECT_EQ(PrivilegedHelperFailure::registration(QStringLiteral("kapalı")).message(),
              QStringLiteral("Yardımcı servis kaydedilemedi: kapalı"));
    EXPECT_FALSE(PrivilegedHelperFailure::notInstalled().message().isEmpty());
    EXPECT_FALSE(PrivilegedHelperFailure::deniedByUser().message().isEmpty());
}

TEST(RemovalTarget, TheParentIsResolvedAndTheFinalNameIsNot) {
    QTemporaryDir root;
    // The temporary folder may itself lie behind a link. The expected parents are resolved paths,
    // so the comparison has to start from a resolved one.
    const QString real = QDir(root.path()).canonicalPath();
    QDir().mkpath(real + QStringLiteral("/folder"));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/folder"), real + QStringLiteral("/link")));
    // Doubled and trailing slashes are tolerated, but a "." or ".." component is refused, not
    // cleaned away: once links are involved, "folder/.." need not be the folder that the text
    // suggests. A parent that does not exist cannot be resolved, and "/" has no final name to
    // remove.
    const struct {
        QString requested;
        std::optional<RemovalTarget> expected;
    } cases[] = {
        {real + QStringLiteral("/link/item"),
         RemovalTarget{real + QStringLiteral("/folder"), "item"}},
        {real + QStringLiteral("//folder/item/"),
         RemovalTarget{real + QStringLiteral("/folder"), "item"}},
        {real + QStringLiteral("/link"), RemovalTarget{real, "link"}},
        {QStringLiteral("/etc"), RemovalTarget{"/", "etc"}},
        {real + QStringLiteral("/folder/../item"), std::nullopt},
        {real + QStringLiteral("/folder/./item"), std::nullopt},
        {real + QStringLiteral("/folder/.."), std::nullopt},
        {real + QStringLiteral("/missing/item"), std::nullopt},
        {QStringLiteral("folder/item"), std::nullopt},
        {QStringLiteral("/"), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(resolveRemovalTarget(testCase.requested), testCase.expected)
            << testCase.requested.toStdString();
    }
}

// Runs the service in-process against a fresh temporary folder. Tests talk to it through handle(),
// as a decoded message would, and choose the user id themselves, so a request from somebody else
// needs no second account.
class HelperServiceFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Initialised from root, so it must stay declared after it. It is resolved because the service
    // reports and compares resolved paths.
    QString base = QDir(root.path()).canonicalPath();
    // The folder's owner: what lies in another user's folder in /tmp is not one's to remove.
    std::uint32_t me = ::geteuid();
    // Built with the callback for protected roots alone. Tests that need an answer about consent,
    // or further roots, make their own service.
    PrivilegedHelperService service{[](std::uint32_t) { return protectedRoots(); }};

    std::optional<QString> authorize(const QString& path) { return authorize(path, me); }
    // Keeps the token alone and drops the reason for a refusal. A test that needs the reason calls
    // handle() itself.
    std::optional<QString> authorize(const QString& path, std::uint32_t user) {
        return service.handle({HelperRequest::Kind::authorize, path, {}}, user).token;
    }
    HelperReply remove(const QString& path, const QString& token) {
        return remove(path, token, me);
    }
    // The user is passed separately from the token, so a token can be presented under an id it was
    // not issued to.
    HelperReply remove(const QString& path, const QString& token, std::uint32_t user) {
        return service.handle({HelperRequest::Kind::remove, path, token}, user);
    }
};

TEST_F(HelperServiceFixture, ATokenRemovesExactlyItsPathOnce) {
    const QString item = base + QStringLiteral("/item");
    touch(item + QStringLiteral("/inner/file"));
    touch(base + QStringLiteral("/keep"));
    const auto token = authorize(item);
    ASSERT_TRUE(token);

    // Another way of writing the same path is the same path.
    EXPECT_EQ(remove(base + QStringLiteral("//item/"), *token), (HelperReply{{}, {}, true, {}}));
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(base + QStringLiteral("/keep")));

    // The item is made again before the second try. Otherwise the refusal could not be told from a
    // removal that failed because nothing was there.
    touch(item);
    EXPECT_EQ(remove(item, *token), (HelperReply{{}, {}, false, QStringLiteral("Yetkisiz yol")}));
    EXPECT_TRUE(exists(item));
    EXPECT_EQ(service.pendingTokens(), 0);
}

TEST_F(HelperServiceFixture, TokensForAnotherPathOrUserAndGoneItemsAreRefusedOrFail) {
    const QString item = base + QStringLiteral("/item");
    const QString other = base + QStringLiteral("/other");
    touch(item);
    touch(other);
    const auto token = authorize(item);
    ASSERT_TRUE(token);
    // None of these three refusals may spend the token. The removal further down depends on that:
    // it gets past the authorisation and fails at the file system.
    EXPECT_EQ(remove(other, *token).error, QStringLiteral("Yetkisiz yol"));
    EXPECT_EQ(remove(item, *token, me + 1).error, QStringLiteral("Yetkisiz yol"));
    EXPECT_EQ(remove(item, QStringLiteral("never-issued")).error, QStringLiteral("Yetkisiz yol"));
    EXPECT_TRUE(exists(item));
    EXPECT_TRUE(exists(other));

    // An item gone meanwhile: the removal fails with the system's reason, and the token is spent.
    QFile::remove(item);
    const HelperReply gone = remove(item, *token);
    EXPECT_FALSE(gone.removed);
    ASSERT_TRUE(gone.error);
    // The path in the text tells a failed system call from the fixed refusal text, which names no
    // path.
    EXPECT_TRUE(gone.error->contains(item)) << gone.error->toStdString();
    // The token is spent although nothing was removed, so a failed attempt cannot be repeated
    // without a new authorisation.
    EXPECT_EQ(service.pendingTokens(), 0);
}

TEST_F(HelperServiceFixture, AFolderSwappedForALinkAfterAuthorisingLeadsNowhere) {
    // The user authorises a path in a folder of their own, then replaces that folder with a link
    // into a place they must not touch.
    const QString precious = base + QStringLiteral("/precious");
    touch(precious + QStringLiteral("/victim"));
    const QString folder = base + QStringLiteral("/mine");
    // Both folders hold an item called "victim", so the path still leads to an existing file after
    // the swap, and only the binding to the resolved place can stop the removal.
    touch(folder + QStringLiteral("/victim"));
    const auto token = authorize(folder + QStringLiteral("/victim"));
    ASSERT_TRUE(token);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(precious, folder));

    // The token belongs to <base>/mine/victim. With the link in place the same text resolves to
    // <base>/precious/victim, for which no token was issued.
    EXPECT_EQ(remove(folder + QStringLiteral("/victim"), *token).error,
              QStringLiteral("Yetkisiz yol"));
    EXPECT_TRUE(exists(precious + QStringLiteral("/victim")));
}

TEST_F(HelperServiceFixture, ALinkIsRemovedNeverWhatItPointsTo) {
    touch(base + QStringLiteral("/target/file"));
    const QString link = base + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/target"), link));
    // The parent is resolved but the final name is not, so the token is for the link itself.
    // Resolving it fully would authorise the target folder.
    const auto token = authorize(link);
    ASSERT_TRUE(token);
    EXPECT_TRUE(remove(link, *token).removed);
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(exists(base + QStringLiteral("/target/file")));
}

TEST_F(HelperServiceFixture, ProtectedAndClimbingPathsGetNoToken) {
    // These fail for different reasons: a protected root, another user's home, a path that climbs
    // with "..", and one that is not absolute.
    for (const QString& path : {QStringLiteral("/etc/passwd"), QStringLiteral("/home/other/notes"),
                                base + QStringLiteral("/../../etc/passwd"),
                                QStringLiteral("/tmp/../etc"), QStringLiteral("relative")}) {
        EXPECT_EQ(authorize(path), std::nullopt) << path.toStdString();
    }
    // A link to a protected folder is resolved: what lies "in" it is protected.
    const QString link = base + QStringLiteral("/etc-link");
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), link));
    EXPECT_EQ(authorize(link + QStringLiteral("/passwd")), std::nullopt);
    EXPECT_EQ(service.pendingTokens(), 0);
}

TEST_F(HelperServiceFixture, ANulCutsNoProtectedPlaceOutOfItsPath) {
    // The checks must see the bytes the system calls see: "<protected>\0" is not another path.
    const QString guarded = base + QStringLiteral("/guarded");
    touch(guarded + QStringLiteral("/inner"));
    // A service of its own, because the fixture's does not know the guarded folder as a root. The
    // callback captures by reference, so the local folder name must outlive the service.
    PrivilegedHelperService guarding{
        [&](std::uint32_t) { return protectedRoots() + QStringList{guarded}; }};
    // The appended NUL makes this a different QString from the guarded path, while a system call
    // would stop reading at the NUL and see the guarded folder itself.
    const QString sneaky = guarded + QChar(u'\0');
    EXPECT_EQ(guarding.handle({HelperRequest::Kind::authorize, sneaky, {}}, me).token,
              std::nullopt);
    // A valid token is fetched for a harmless path first. The removal is then refused because of
    // the path it names, not for want of a real token.
    touch(base + QStringLiteral("/x"));
    const auto honest = guarding.handle({HelperRequest::Kind::authorize, base + "/x", {}}, me);
    ASSERT_TRUE(honest.token);
    EXPECT_EQ(guarding.handle({HelperRequest::Kind::remove, sneaky, *honest.token}, me).error,
              QStringLiteral("Yetkisiz yol"));
    EXPECT_TRUE(exists(guarded + QStringLiteral("/inner")));
}

TEST_F(HelperServiceFixture, OnlyTheAuthoritysYesGivesAToken) {
    touch(base + QStringLiteral("/item"));
    // Captured by reference, so flipping it later changes the answer of the service already built.
    bool agrees = false;
    std::vector<std::pair<HelperPeer, QString>> asked;
    PrivilegedHelperService asking{[](std::uint32_t) { return protectedRoots(); },
                                   [&](const HelperPeer& peer, const QString& path,
                                       const ItemContents&) -> std::optional<PrivilegedRefusal> {
                                       asked.emplace_back(peer, path);
                                       // An empty result is the yes here: the callback returns the
                                       // reason to refuse, or nothing if there is none.
                                       return agrees ? std::nullopt
                                                     : std::optional(PrivilegedRefusal::notAllowed);
                                   }};
    const HelperPeer peer{me, 4321, 99, 7};
    // Written with a doubled and a trailing slash, so the recorded path shows whether the
    // authority is asked about the raw or the resolved form.
    const HelperRequest request{
        HelperRequest::Kind::authorize, base + QStringLiteral("//item/"), {}};
    const HelperReply refused = asking.handle(request, peer);
    EXPECT_EQ(refused.token, std::nullopt);
    EXPECT_EQ(refused.refusal, PrivilegedRefusal::notAllowed);
    agrees = true;
    EXPECT_TRUE(asking.handle(request, peer).token);
    // Two requests, two questions: the earlier no was not remembered, and the later yes was not
    // assumed.
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_EQ(asked.front().first.pid, 4321);
    EXPECT_EQ(asked.front().first.startTime, 99U);
    EXPECT_EQ(asked.front().first.uid, me);
    EXPECT_EQ(asked.front().second, base + QStringLiteral("/item")) << "the path as resolved";
    // A path that is refused anyway is not put to the administrator.
    const HelperReply system =
        asking.handle({HelperRequest::Kind::authorize, QStringLiteral("/etc/passwd"), {}}, peer);
    EXPECT_EQ(system.token, std::nullopt);
    EXPECT_EQ(system.refusal, PrivilegedRefusal::protectedPlace);
    // Still two, so the protected place was refused before the authority was reached.
    EXPECT_EQ(asked.size(), 2U);
    // The single token comes from the request that was agreed to. Neither refusal left one behind.
    EXPECT_EQ(asking.pendingTokens(), 1);
}

TEST_F(HelperServiceFixture, LockedInnerEntriesAreUnlockedAndTheFolderRemovedWhole) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attribute needs root";
    }
    const QString item = base + QStringLiteral("/item");
    touch(item + QStringLiteral("/inner/locked"));
    // Setting the attribute can fail even for root, since not each file system supports it. That
    // is a reason to skip the test, not to fail it.
    if (!addImmutableAttributes(item + QStringLiteral("/inner/locked"), {true, false})) {
        GTEST_SKIP() << "this file system keeps no immutable attribute";
    }
    const auto token = authorize(item);
    ASSERT_TRUE(token);
    // Linux refuses to unlink an immutable file even for root, so success here means the attribute
    // was cleared two levels below the path that was authorised.
    EXPECT_TRUE(remove(item, *token).removed);
    EXPECT_FALSE(exists(item));
}

TEST_F(HelperServiceFixture, AConnectionIsServedUntilItBreaksTheFraming) {
    auto [client, server] = ipc::connectedPair();
    ASSERT_TRUE(client && server);
    // serve() blocks for as long as the connection lasts, so it needs its own thread while the
    // test plays the client. The server end is moved into the closure, which then owns it.
    std::thread serving([&, connection = std::move(server)] { service.serve(connection, me); });

    // A default-constructed request is the version request, the one kind that needs neither path
    // nor token.
    ASSERT_TRUE(ipc::writeFrame(client.get(), HelperRequest{}.encoded()));
    const auto reply = ipc::readFrame(client.get(), privilegedhelper::maximumMessageSize);
    ASSERT_TRUE(reply);
    EXPECT_EQ(HelperReply::decoded(*reply)->version, QStringLiteral("1"));

    // Junk ends the connection: no reply, the peer sees it closed.
    ASSERT_TRUE(ipc::writeFrame(client.get(), QByteArray("not json")));
    EXPECT_EQ(ipc::readFrame(client.get(), privilegedhelper::maximumMessageSize).error(),
              ipc::FrameError::closed);
    // The thread can be joined because the junk frame made serve() return. A std::thread destroyed
    // while still joinable would end the process.
    serving.join();
}

// In the trash and secure modes the helper's outright removal would turn a reversible or
// overwriting run into a plain delete: a blocker that needs it ends the item instead.
TEST(DeletionEngine, TheHelperIsUsedOnlyWhenRemovingOutright) {
    using testsupport::describe;
    const QUrl item = QUrl::fromLocalFile(QStringLiteral("/home/u/item"));
    const DeletionBlocker locked = DeletionBlocker::locked({false, true});
    const DeletionBlocker privilege = DeletionBlocker::needsPrivilege({0, false});
    // Unlocking is made to fail below, which turns a locked item into one that needs the helper.
    // Forced deletion then goes on to removePrivileged, while trash and secure stop and report the
    // blocker they started with: "Kilitli" for the lock, not the missing privilege.
    const struct {
        DeletionMode mode;
        DeletionBlocker blocker;
        QStringList calls;
        QString last;
    } cases[] = {
        {DeletionMode::force, privilege, {"removePrivileged", "remove:1"}, "finished"},
        {DeletionMode::trash,
         privilege,
         {},
         "failed(Engel kaldırılamadı: Yönetici izni gerekiyor)"},
        {DeletionMode::secure,
         privilege,
         {},
         "failed(Engel kaldırılamadı: Yönetici izni gerekiyor)"},
        {DeletionMode::force, locked, {"unlock", "removePrivileged", "remove:1"}, "finished"},
        {DeletionMode::trash, locked, {"unlock"}, "failed(Engel kaldırılamadı: Kilitli)"},
        {DeletionMode::secure, locked, {"unlock"}, "failed(Engel kaldırılamadı: Kilitli)"},
    };
    for (const auto& testCase : cases) {
        auto environment = std::make_shared<testsupport::SequenceEnvironment>(
            std::vector<std::optional<DeletionBlocker>>{testCase.blocker});
        auto operations = std::make_shared<testsupport::RecordingOperations>();
        operations->unlockSucceeds = false;
        const auto events = testsupport::runEngine(environment, operations, item, testCase.mode);
        // The whole list of calls is compared, so a call to the helper in trash or secure mode
        // fails the test even if the final event looks right.
        EXPECT_EQ(operations->calls, testCase.calls) << static_cast<int>(testCase.mode);
        EXPECT_EQ(describe(events).last(), testCase.last) << static_cast<int>(testCase.mode);
    }
}
