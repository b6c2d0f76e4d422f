/*
 * Turns a mount table entry into a URL and runs a command line tool with it to get the volume
 * mounted again. The file system type selects how the source text is split into host and path, and
 * one shared builder lets QUrl escape the parts and reject bad ones. The reconnect closure returns
 * nothing, so its failures show only in the log.
 */
#include "DirarIvezuzIri/NetworkVolumes.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"

#include <QProcess>
#include <QUrl>

namespace orvel {

namespace {

// Drops the five characters of "fuse.", so "fuse.sshfs" and "sshfs" take the same branch later.
QString kindOf(const MountInfo& mount) {
    QString kind = mount.fileSystemType;
    if (kind.startsWith(QLatin1String("fuse."))) {
        kind = kind.mid(5);
    }
    return kind;
}

std::optional<QString> address(const QString& scheme, const QString& userAndHost,
                               const QString& path) {
    if (userAndHost.isEmpty()) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(scheme);
    // The last '@' splits, so a user name may hold one itself: "a@b@host" gives user "a@b" and
    // host "host".
    const qsizetype at = userAndHost.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        url.setUserName(userAndHost.left(at));
    }
    url.setHost(at >= 0 ? userAndHost.mid(at + 1) : userAndHost);
    QString folder = path;
    // A URL with a host is invalid if its path starts without a slash; an empty path becomes "/".
    if (!folder.startsWith(QLatin1Char('/'))) {
        folder.prepend(QLatin1Char('/'));
    }
    url.setPath(folder);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<QString> networkVolumeAddress(const MountInfo& mount) {
    const QString kind = kindOf(mount);
    QString source = mount.source.trimmed();
    if (kind == QLatin1String("cifs") || kind == QLatin1String("smb3") ||
        kind == QLatin1String("smbfs")) {
        source.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!source.startsWith(QLatin1String("//"))) {
            return std::nullopt;
        }
        const QString rest = source.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // Rejects both a missing share ("//server", -1) and a missing server ("///share", 0).
        // "//server/share" gives 6: host "server", path "/share".
        if (slash <= 0) {
            return std::nullopt;
        }
        return address(QStringLiteral("smb"), rest.left(slash), rest.mid(slash));
    }
    const bool isNfs = kind == QLatin1String("nfs") || kind == QLatin1String("nfs4");
    if (isNfs || kind == QLatin1String("sshfs")) {
        if (kind == QLatin1String("sshfs") && source.startsWith(QLatin1String("sshfs#"))) {
            source = source.mid(6);
        }
        // "host:/path"; a bracketed IPv6 host keeps its colons.
        const qsizetype hostEnd = source.startsWith(QLatin1Char('['))
                                      ? source.indexOf(QLatin1String("]:")) + 1
                                      : source.indexOf(QLatin1Char(':'));
        // hostEnd is the index of the colon after the host: 5 for "[::1]:/data". A missing "]:"
        // gives -1 + 1 = 0 and a missing colon -1, so one test covers both.
        if (hostEnd <= 0) {
            return std::nullopt;
        }
        QString host = source.left(hostEnd);
        // setHost takes an IPv6 address without brackets; the URL text gets them back.
        host.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return address(isNfs ? QStringLiteral("nfs") : QStringLiteral("sftp"), host,
                       source.mid(hostEnd + 1));
    }
    return std::nullopt;
}

std::function<void(const MountInfo&)>
networkVolumeReconnect(NetworkVolumeReconnectOptions options) {
    return [options = std::move(options)](const MountInfo& mount) {
        assertOffInterfaceThread();
        const auto location = networkVolumeAddress(mount);
        if (!location) {
            qCInfo(lcForceDeleteOperations, "ağ diskinin adresi bilinmiyor; yeniden bağlanmadı: %s",
                   qPrintable(mount.mountPoint.toLocalFile()));
            return;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(options.program, options.argumentsBefore + QStringList{*location});
        if (!process.waitForStarted()) {
            qCWarning(lcForceDeleteOperations, "ağ diski yeniden bağlanamadı: %s: %s",
                      qPrintable(*location), qPrintable(process.errorString()));
            return;
        }
        // The tool sees end of input at once instead of waiting for an answer.
        process.closeWriteChannel();
        if (!process.waitForFinished(options.timeoutMilliseconds)) {
            // After the kill, the second wait collects the process, so that the QProcess is not
            // destroyed while it still runs.
            process.kill();
            process.waitForFinished();
            qCWarning(lcForceDeleteOperations, "ağ diski yeniden bağlanamadı: %s: zaman aşımı",
                      qPrintable(*location));
            return;
        }
        // The exit code means something only after a normal exit, so a crash is tested for first.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qCWarning(lcForceDeleteOperations, "ağ diski yeniden bağlanamadı: %s: çıkış %d",
                      qPrintable(*location), process.exitCode());
        }
    };
}

} // namespace orvel
