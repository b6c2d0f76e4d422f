// The test services' file-manager mode: org.freedesktop.FileManager1.

#include "Modes.h"

#include <QDBusContext>

#include <utility>

namespace {

// The file manager's org.freedesktop.FileManager1: ShowItems records its URIs (one entry per
// call, the URIs joined by line breaks). Option "failing": every call fails.
class FileManagerObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    bool failing = false;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId)
        if (failing) {
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                           QStringLiteral("cannot show the items"));
            return;
        }
        shown.append(uris.join(u'\n'));
    }
};

class FileManagerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    FileManagerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_manager.failing = hasOption("failing");
        exportObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_manager,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.FileManager1")};
    }

public slots:
    // Every ShowItems received, oldest first.
    QStringList ShownItems() { return m_manager.shown; }

private:
    FileManagerObject m_manager;
};

} // namespace

std::unique_ptr<Mode> makeFileManagerMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<FileManagerMode>(std::move(bus), std::move(options));
}

#include "FileManagerMode.moc"
