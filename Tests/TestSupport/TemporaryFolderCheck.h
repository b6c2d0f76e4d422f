#pragma once

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace orvel::testsupport {

// Points TMPDIR, for this process and every program it starts while the guard lives, at a folder
// of the guard's own, so that a test can tell what the code it runs leaves behind in the
// temporary folder (`leftovers`): a fixture's folder that stays after the fixture ends, or one
// that a killed peer made and nobody removes. Folders that other tests make in /tmp meanwhile are
// not counted.
class TemporaryFolderCheck final {
public:
    TemporaryFolderCheck()
        : m_variable("TMPDIR", QFile::encodeName(m_folder.path())) {}

    [[nodiscard]] bool isValid() const { return m_folder.isValid(); }
    [[nodiscard]] QString path() const { return m_folder.path(); }
    // The names of what lies in the folder now. Qt's fallback for a missing XDG_RUNTIME_DIR
    // ("runtime-<user>" in the temporary folder, shared and kept by design) is not counted.
    [[nodiscard]] QStringList leftovers() const {
        QStringList names =
            QDir(m_folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        names.removeIf([](const QString& name) { return name.startsWith(u"runtime-"); });
        return names;
    }

private:
    QTemporaryDir m_folder;
    EnvironmentGuard m_variable;
};

} // namespace orvel::testsupport
