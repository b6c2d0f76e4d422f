#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace orvel {

// Writes `data` into `folder` under `fileName`, never over a file that is there: the name is
// taken only while it is free, else " 2" goes before the extension, then " 3", and so on. The
// file appears under its name only once it is whole (written under a hidden name first), and
// nothing is left behind by a failure. Returns the path written, or the system's description of
// why nothing was.
[[nodiscard]] std::expected<QString, QString>
writeNewFile(const QString& folder, const QString& fileName, const QByteArray& data);

} // namespace orvel
