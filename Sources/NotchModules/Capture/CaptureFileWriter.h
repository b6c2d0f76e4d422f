#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace orvel {

// Writes `data` into `folder` under `fileName`, never over a file that is there: the name is
// taken only when the file can be created anew (O_EXCL), else " 2" goes before the extension,
// then " 3", and so on. A file left half written by a failure is removed. Returns the path
// written, or the system's description of why nothing was.
[[nodiscard]] std::expected<QString, QString>
writeNewFile(const QString& folder, const QString& fileName, const QByteArray& data);

} // namespace orvel
