// The test services' hold mode: a file kept open.

#include "Modes.h"

#include <QFile>

#include <utility>

namespace {

// Keeps a file open for as long as it runs: another process holding a device. The option is the
// file's path.
class HoldMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    HoldMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_file(m_options.join(QLatin1Char(','))) {
        if (!m_file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot open %1").arg(m_file.fileName()));
        }
    }
    QStringList serviceNames() const override { return {}; }
    bool needsBus() const override { return false; }

private:
    QFile m_file;
};

} // namespace

std::unique_ptr<Mode> makeHoldMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<HoldMode>(std::move(bus), std::move(options));
}

#include "HoldMode.moc"
