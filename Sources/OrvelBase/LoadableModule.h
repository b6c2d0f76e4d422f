#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <utility>

namespace orvel {

// A part of the application built as a shared module of its own and opened on first use, so that
// the libraries it needs (the desktop calendar service's, the speech engine's) cost the process
// nothing until something asks for them. A module once open stays open for the process's life:
// what it makes may live until the end.
//
// Modules are looked for in the installed tree (<libdir>/orvel, found from the program's own
// folder, so that the tree may move) and, for a program run from the build tree (the
// application, the tests, the benchmarks), in the build tree's module folder.
class LoadableModule {
public:
    // The folders searched for this process, in order.
    [[nodiscard]] static QStringList searchFolders();
    // The same for a program at `program` (a canonical path), with the build tree at
    // `buildTree` (canonical; empty when it is gone).
    [[nodiscard]] static QStringList searchFolders(const QString& program,
                                                   const QString& buildTree);

    // The module's file in the first folder that has it; empty when none has.
    [[nodiscard]] static QString locate(const QString& name,
                                        const QStringList& folders = searchFolders());

    // The entry point `symbol` of the module `name` (its file's name without ".so"), opening the
    // module on first use; why not, for the log, when the module is missing, will not open (a
    // library it needs is not installed) or lacks the entry.
    [[nodiscard]] static std::expected<void*, QString>
    entry(const QString& name, const char* symbol, const QStringList& folders = searchFolders());
};

// What a stand-in makes from a module at its first use rather than up front: `make` runs once, at
// the first `get`. A thing that could not be made stays missing for good, as the module would
// (it is not opened again), and `missing` says why.
template <typename T> class MadeOnFirstUse final {
public:
    // The thing, or why there is none.
    using Make = std::function<std::expected<std::unique_ptr<T>, QString>()>;

    explicit MadeOnFirstUse(Make make)
        : m_make(std::move(make)) {}

    // Whether the first use has come (and `make` has run).
    [[nodiscard]] bool hasRun() const { return m_hasRun; }
    // The thing, made now at the first call; null when it could not be made.
    [[nodiscard]] T* get() {
        if (!std::exchange(m_hasRun, true)) {
            const Make make = std::exchange(m_make, nullptr);
            if (auto made = make ? make() : std::unexpected(QString()); made) {
                m_made = std::move(*made);
            } else {
                m_missing = made.error();
            }
        }
        return m_made.get();
    }
    [[nodiscard]] const QString& missing() const { return m_missing; }

private:
    Make m_make;
    bool m_hasRun = false;
    std::unique_ptr<T> m_made;
    QString m_missing;
};

} // namespace orvel
