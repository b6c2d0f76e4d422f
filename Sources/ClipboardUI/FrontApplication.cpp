#include "ClipboardUI/FrontApplication.h"

#include "Platform/Accessibility/X11Windows.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Workspace/ApplicationIdentity.h"
#include "Platform/Workspace/DesktopApplications.h"
#include "Platform/Workspace/DesktopEntries.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace orvel {

namespace {

// The environment's display, connected on first use and again after the connection broke.
const x11windows::DisplayConnection* sharedConnection() {
    static std::unique_ptr<x11windows::DisplayConnection> shared;
    if (shared && xcb_connection_has_error(shared->connection) != 0) {
        shared.reset();
    }
    if (!shared) {
        auto made = std::make_unique<x11windows::DisplayConnection>(QByteArray());
        if (!made->isUsable()) {
            return nullptr;
        }
        shared = std::move(made);
    }
    return shared.get();
}

xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window,
                            xcb_atom_t property) {
    if (property == XCB_NONE) {
        return XCB_NONE;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t found = XCB_NONE;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        found = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return found;
}

xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t parent = reply != nullptr ? reply->parent : XCB_NONE;
    std::free(reply);
    return parent;
}

// The process of the client that made `window`, as the X server knows it (X-Resource); none for
// a client on another machine or a server without the extension.
qint64 serverKnownProcess(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) {
        return 0;
    }
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(
        connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr);
    if (reply == nullptr) {
        return 0;
    }
    qint64 processID = 0;
    for (xcb_res_client_id_value_iterator_t ids = xcb_res_query_client_ids_ids_iterator(reply);
         ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            processID = *xcb_res_client_id_value_value(ids.data);
            break;
        }
    }
    std::free(reply);
    return processID;
}

// Whether an installed desktop entry has this id; the entry found is kept in `entry`. Each way
// of naming a copy's application tries its candidates through one such lookup, so that the
// first entry found names it.
auto entryLookup(std::optional<desktopentries::DesktopEntry>& entry,
                 const desktopentries::XdgDirectories& directories) {
    return [&entry, &directories](const QString& candidate) {
        if (candidate.isEmpty()) {
            return false;
        }
        const auto path =
            desktopentries::findDesktopEntry(candidate + QStringLiteral(".desktop"), directories);
        if (path) {
            entry = desktopentries::readDesktopEntry(*path);
        }
        return path.has_value();
    };
}

// The entry id of each installed application by its StartupWMClass (letter case aside), for
// windows whose class is not their entry's id; read again at most once a minute. Interface
// thread only.
std::optional<QString> entryForStartupClass(const QString& windowClass,
                                            const desktopentries::XdgDirectories& directories) {
    static QHash<QString, QString> ids;
    static QStringList indexedRoots;
    static QElapsedTimer age;
    QStringList roots{directories.dataHome};
    roots += directories.dataDirs;
    if (roots != indexedRoots || !age.isValid() || age.hasExpired(60'000)) {
        ids.clear();
        for (const QString& root : roots) {
            const QString folder = root + QStringLiteral("/applications");
            QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                const auto entry = desktopentries::readDesktopEntry(path);
                if (!entry || entry->startupWMClass.isEmpty()) {
                    continue;
                }
                QString id = path.mid(folder.size() + 1);
                id.chop(int(sizeof(".desktop") - 1));
                id.replace(u'/', u'-');
                // The first folder that has a class wins, as with every XDG lookup.
                if (!ids.contains(entry->startupWMClass.toLower())) {
                    ids.insert(entry->startupWMClass.toLower(), id);
                }
            }
        }
        indexedRoots = roots;
        age.start();
    }
    const auto found = ids.constFind(windowClass.toLower());
    if (windowClass.isEmpty() || found == ids.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// The installed applications, for the process of a clipboard owner that no window names; read
// again at most once a minute.
desktopapplications::InstalledApplications
knownApplications(const desktopentries::XdgDirectories& directories) {
    static desktopapplications::InstalledApplicationIndex index;
    return index.installed(directories);
}

// The name a process goes by without a desktop entry: its program's file name, or for a script
// the script's (the interpreter names every script alike).
QString programName(const applicationidentity::Process& process) {
    QStringList arguments = applicationidentity::withoutEnv(process.arguments);
    if (!arguments.isEmpty() && applicationidentity::isInterpreter(arguments.first())) {
        arguments.removeFirst();
        while (!arguments.isEmpty() && arguments.first().startsWith(u'-')) {
            arguments.removeFirst();
        }
        if (!arguments.isEmpty()) {
            return arguments.first().section(u'/', -1);
        }
    }
    if (!process.executable.isEmpty()) {
        return process.executable.section(u'/', -1);
    }
    return arguments.isEmpty() ? QString() : arguments.first().section(u'/', -1);
}

// A process of the process group `group` other than its leader, the lowest id first; 0 when
// none is there. A command run from a shell leads a group of its own, and a process that forks to
// serve its copy in the background (xclip) leaves its child in that group when it ends.
qint64 processOfGroup(qint64 group) {
    qint64 found = 0;
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        bool isProcess = false;
        const qint64 processID = entries.next().section(u'/', -1).toLongLong(&isProcess);
        if (!isProcess || processID == group || (found != 0 && processID > found)) {
            continue;
        }
        QFile stat(entries.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // After the command's name (in parentheses, which may hold anything): state, parent,
        // process group.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group) {
            found = processID;
        }
    }
    return found;
}

// What a window says about the application that made it.
struct Hints {
    qint64 processID = 0;
    std::optional<x11windows::WindowClass> windowClass;
    QString applicationID; // _GTK_APPLICATION_ID
};

void readHints(xcb_connection_t* connection, xcb_window_t window, const x11windows::Atoms& atoms,
               xcb_atom_t applicationIDAtom, Hints& hints) {
    if (hints.processID == 0) {
        hints.processID = x11windows::processID(connection, window, atoms).value_or(0);
    }
    if (!hints.windowClass) {
        hints.windowClass = x11windows::windowClass(connection, window);
    }
    if (hints.applicationID.isEmpty()) {
        hints.applicationID = x11windows::textProperty(connection, window, applicationIDAtom);
    }
}

// Whether `owner` is the compositor's own window on XWayland: the compositor is XWayland's window
// manager, and holds the X11 clipboard itself for every copy made in a Wayland window (its
// bridge), so that X11 windows can paste it. Such a copy is no copy of the compositor's. The
// server is XWayland in a Wayland session (`inWaylandSession`), or where it says so (the XWAYLAND
// extension of Xwayland 23.1 and later).
bool isCompositorsBridge(xcb_connection_t* connection, xcb_window_t root, xcb_window_t owner,
                         bool inWaylandSession) {
    bool isXWayland = inWaylandSession;
    if (!isXWayland) {
        static constexpr char xwayland[] = "XWAYLAND";
        xcb_query_extension_reply_t* extension = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof(xwayland) - 1, xwayland), nullptr);
        isXWayland = extension != nullptr && extension->present != 0;
        std::free(extension);
    }
    if (!isXWayland) {
        return false;
    }
    const xcb_window_t manager = windowProperty(
        connection, root,
        x11windows::internAtom(connection, QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK")));
    if (manager == XCB_NONE) {
        return false;
    }
    // The same X client (window ids share the client's base), or another connection of the
    // same process (KWin keeps one for its bridge).
    const std::uint32_t clientBits = ~xcb_get_setup(connection)->resource_id_mask;
    if ((manager & clientBits) == (owner & clientBits)) {
        return true;
    }
    const qint64 managerProcess = serverKnownProcess(connection, manager);
    return managerProcess > 0 && serverKnownProcess(connection, owner) == managerProcess;
}

std::optional<FrontApplication> clipboardOwner(xcb_connection_t* connection, xcb_window_t root,
                                               const x11windows::Atoms& atoms,
                                               const desktopentries::XdgDirectories& directories,
                                               bool inWaylandSession = false,
                                               bool* heldForWayland = nullptr) {
    const xcb_atom_t clipboard = x11windows::internAtom(connection, QByteArrayLiteral("CLIPBOARD"));
    if (clipboard == XCB_NONE) {
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t* ownerReply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const xcb_window_t owner = ownerReply != nullptr ? ownerReply->owner : XCB_NONE;
    std::free(ownerReply);
    if (owner == XCB_NONE) {
        return std::nullopt;
    }
    if (isCompositorsBridge(connection, root, owner, inWaylandSession)) {
        if (heldForWayland != nullptr) {
            *heldForWayland = true;
        }
        return std::nullopt;
    }
    const xcb_atom_t applicationIDAtom =
        x11windows::internAtom(connection, QByteArrayLiteral("_GTK_APPLICATION_ID"));
    // Toolkits own the clipboard with a hidden window of their own or a child of the client
    // window (a terminal's text area): the owner, the client leader it names, then the windows
    // it sits in, up to the first that announces its process.
    Hints hints;
    readHints(connection, owner, atoms, applicationIDAtom, hints);
    if (hints.processID == 0) {
        const xcb_window_t leader = windowProperty(
            connection, owner,
            x11windows::internAtom(connection, QByteArrayLiteral("WM_CLIENT_LEADER")));
        if (leader != XCB_NONE && leader != owner) {
            readHints(connection, leader, atoms, applicationIDAtom, hints);
        }
    }
    xcb_window_t ancestor = parentOf(connection, owner);
    for (int depth = 0;
         hints.processID == 0 && ancestor != XCB_NONE && ancestor != root && depth < 8; ++depth) {
        readHints(connection, ancestor, atoms, applicationIDAtom, hints);
        ancestor = parentOf(connection, ancestor);
    }
    if (hints.processID == 0) {
        hints.processID = serverKnownProcess(connection, owner);
    }
    // A hidden owner window names nothing; the client window of the same program does. Some
    // toolkits (Tk) announce no process on any window: their client window is known as the same
    // X client's (window ids share the client's base), else as the same process's.
    if (!hints.windowClass && hints.applicationID.isEmpty()) {
        const std::uint32_t clientBits = ~xcb_get_setup(connection)->resource_id_mask;
        const auto sameClient = [&](xcb_window_t window) {
            return (window & clientBits) == (owner & clientBits);
        };
        // A window that announces another process is another program's, whoever made it.
        const auto isOfOwner = [&](xcb_window_t window) {
            const qint64 announced = x11windows::processID(connection, window, atoms).value_or(0);
            if (announced != 0 && hints.processID > 0 && announced != hints.processID) {
                return false;
            }
            if (sameClient(window)) {
                return true;
            }
            return hints.processID > 0 &&
                   (announced == hints.processID ||
                    (announced == 0 && serverKnownProcess(connection, window) == hints.processID));
        };
        QList<xcb_window_t> candidates = x11windows::clientWindows(connection, root, atoms);
        if (candidates.isEmpty()) {
            // No window manager lists its clients: the top-level windows are theirs.
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
            if (tree != nullptr) {
                const xcb_window_t* children = xcb_query_tree_children(tree);
                for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
                    candidates.append(children[index]);
                }
            }
            std::free(tree);
        }
        std::stable_partition(candidates.begin(), candidates.end(), sameClient);
        for (const xcb_window_t window : candidates) {
            if (window == owner || !isOfOwner(window)) {
                continue;
            }
            Hints found;
            readHints(connection, window, atoms, applicationIDAtom, found);
            if (found.windowClass || !found.applicationID.isEmpty()) {
                hints.windowClass = found.windowClass;
                hints.applicationID = found.applicationID;
                if (hints.processID == 0) {
                    hints.processID = found.processID != 0 ? found.processID
                                                           : serverKnownProcess(connection, window);
                }
                break;
            }
        }
    }
    if (hints.processID <= 0 && !hints.windowClass && hints.applicationID.isEmpty()) {
        return std::nullopt;
    }
    std::optional<desktopentries::DesktopEntry> entry;
    const auto entryExists = entryLookup(entry, directories);
    FrontApplication source;
    source.processID = hints.processID;
    std::optional<applicationidentity::Process> process =
        hints.processID > 0
            ? applicationidentity::readProcess(QStringLiteral("/proc"), hints.processID)
            : std::nullopt;
    // The process that took the clipboard has ended (it may linger a moment as a zombie, whose
    // program cannot be read), and a child it left behind serves the copy.
    if (!process && hints.processID > 0) {
        if (const qint64 child = processOfGroup(hints.processID); child > 0) {
            process = applicationidentity::readProcess(QStringLiteral("/proc"), child);
        }
    }
    // The application id a window or a sandbox gives is the entry's own id.
    const QString sandboxID = process ? process->sandboxID : QString();
    // The entry the window class names, if one is installed under that name.
    const auto entryOfClass = [&]() -> std::optional<QString> {
        if (!hints.windowClass) {
            return std::nullopt;
        }
        const QString id = bundleIDForWindowClass(hints.windowClass->instance,
                                                  hints.windowClass->className, entryExists);
        return entry ? std::optional<QString>(id) : std::nullopt;
    };
    // The entry whose command line the owner's process runs: a program whose windows name no
    // entry, or that has shown none yet (a Tk program copies before its window is mapped).
    const auto entryOfProcess = [&]() -> std::optional<QString> {
        if (!process) {
            return std::nullopt;
        }
        applicationidentity::Window window;
        window.processID = process->processID;
        const std::optional<QString> id = desktopapplications::applicationOfWindow(
            knownApplications(directories).applications, window, QStringLiteral("/proc"),
            directories.path);
        return id && entryExists(*id) ? id : std::nullopt;
    };
    if (entryExists(hints.applicationID)) {
        source.bundleID = hints.applicationID;
    } else if (entryExists(sandboxID)) {
        source.bundleID = sandboxID;
    } else if (const auto byClass =
                   hints.windowClass
                       ? entryForStartupClass(hints.windowClass->className, directories)
                       : std::nullopt;
               byClass && entryExists(*byClass)) {
        source.bundleID = *byClass;
    } else if (const std::optional<QString> byClassName = entryOfClass()) {
        source.bundleID = byClassName;
    } else if (const std::optional<QString> byProcess = entryOfProcess()) {
        source.bundleID = byProcess;
    } else if (hints.windowClass) {
        // No entry at all: the class stands in for its id.
        const QString id = bundleIDForWindowClass(hints.windowClass->instance,
                                                  hints.windowClass->className, entryExists);
        if (!id.isEmpty()) {
            source.bundleID = id;
        }
    }
    // The entry's name is the one the user knows the application by; a window class is a
    // toolkit's guess at it, and a program's file name the last resort.
    if (entry && !entry->name.isEmpty()) {
        source.name = entry->name;
    } else if (hints.windowClass && !hints.windowClass->className.isEmpty()) {
        source.name = hints.windowClass->className;
    } else if (process) {
        if (const QString name = programName(*process); !name.isEmpty()) {
            source.name = name;
        }
    }
    if (!source.bundleID && !source.name) {
        return std::nullopt;
    }
    return source;
}

} // namespace

QString bundleIDForWindowClass(const QString& instance, const QString& className,
                               const std::function<bool(const QString&)>& entryExists) {
    for (const QString& candidate : {instance, className, className.toLower()}) {
        if (!candidate.isEmpty() && entryExists(candidate)) {
            return candidate;
        }
    }
    return className.isEmpty() ? instance : className;
}

std::optional<FrontApplication> waylandWindowApplication(const QString& desktopFileName,
                                                         const QString& resourceClass,
                                                         const QString& resourceName,
                                                         qint64 processID) {
    return waylandWindowApplication(desktopFileName, resourceClass, resourceName, processID,
                                    desktopentries::XdgDirectories::fromEnvironment());
}

std::optional<FrontApplication>
waylandWindowApplication(const QString& desktopFileName, const QString& resourceClass,
                         const QString& resourceName, qint64 processID,
                         const desktopentries::XdgDirectories& directories) {
    std::optional<desktopentries::DesktopEntry> entry;
    const auto entryExists = entryLookup(entry, directories);
    QString id = desktopFileName;
    if (id.endsWith(QLatin1String(".desktop"))) {
        id.chop(int(sizeof(".desktop") - 1));
    }
    if (id.isEmpty() || !entryExists(id)) {
        // As on the X11 route: the entry that claims the class, then the entry named by it.
        const std::optional<QString> byStartupClass =
            entryForStartupClass(resourceClass, directories);
        if (byStartupClass && entryExists(*byStartupClass)) {
            id = *byStartupClass;
        } else {
            const QString byClass =
                bundleIDForWindowClass(resourceName, resourceClass, entryExists);
            if (!byClass.isEmpty() && (entry || id.isEmpty())) {
                id = byClass;
            }
        }
    }
    if (id.isEmpty()) {
        return std::nullopt;
    }
    FrontApplication application;
    application.bundleID = id;
    application.name = entry && !entry->name.isEmpty() ? entry->name : id;
    application.processID = processID;
    return application;
}

std::optional<FrontApplication> x11FrontApplication() {
    const x11windows::DisplayConnection* x = sharedConnection();
    if (x == nullptr) {
        return std::nullopt;
    }
    const std::optional<xcb_window_t> window =
        x11windows::activeWindow(x->connection, x->root, *x->atoms);
    if (!window || *window == XCB_NONE) {
        return std::nullopt;
    }
    FrontApplication front;
    front.windowID = *window;
    front.processID = x11windows::processID(x->connection, *window, *x->atoms).value_or(0);
    if (const auto windowClass = x11windows::windowClass(x->connection, *window)) {
        const auto directories = desktopentries::XdgDirectories::fromEnvironment();
        std::optional<desktopentries::DesktopEntry> entry;
        const QString id = bundleIDForWindowClass(
            windowClass->instance, windowClass->className, [&](const QString& candidate) {
                const auto path = desktopentries::findDesktopEntry(
                    candidate + QStringLiteral(".desktop"), directories);
                if (path) {
                    entry = desktopentries::readDesktopEntry(*path);
                }
                return path.has_value();
            });
        if (!id.isEmpty()) {
            front.bundleID = id;
        }
        const QString name = entry && !entry->name.isEmpty() ? entry->name : windowClass->className;
        if (!name.isEmpty()) {
            front.name = name;
        }
    }
    if (!front.bundleID && front.processID == 0) {
        return std::nullopt;
    }
    return front;
}

std::optional<FrontApplication> x11ClipboardOwner() {
    const x11windows::DisplayConnection* x = sharedConnection();
    if (x == nullptr) {
        return std::nullopt;
    }
    return clipboardOwner(x->connection, x->root, *x->atoms,
                          desktopentries::XdgDirectories::fromEnvironment());
}

std::optional<FrontApplication>
x11ClipboardOwner(const QByteArray& displayName,
                  const desktopentries::XdgDirectories& directories) {
    const x11windows::DisplayConnection display(displayName);
    if (!display.isUsable()) {
        return std::nullopt;
    }
    return clipboardOwner(display.connection, display.root, *display.atoms, directories);
}

X11ClipboardOwnership x11ClipboardOwnership() {
    X11ClipboardOwnership ownership;
    const x11windows::DisplayConnection* x = sharedConnection();
    if (x == nullptr) {
        return ownership;
    }
    ownership.application = clipboardOwner(
        x->connection, x->root, *x->atoms, desktopentries::XdgDirectories::fromEnvironment(),
        DesktopSession::current().isWayland(), &ownership.heldForWayland);
    return ownership;
}

std::optional<FrontApplication> accessibleApplication(const QString& name, qint64 processID) {
    const auto directories = desktopentries::XdgDirectories::fromEnvironment();
    std::optional<desktopentries::DesktopEntry> entry;
    const auto entryExists = entryLookup(entry, directories);
    const std::optional<applicationidentity::Process> process =
        processID > 0 ? applicationidentity::readProcess(QStringLiteral("/proc"), processID)
                      : std::nullopt;
    FrontApplication application;
    application.processID = processID;
    // As for an X11 window: the sandbox's id, the name taken as an entry's id (a GTK program
    // goes by its application id), an entry that names it as its window class, the entry whose
    // command line the process runs.
    if (process && entryExists(process->sandboxID)) {
        application.bundleID = process->sandboxID;
    } else if (entryExists(name)) {
        application.bundleID = name;
    } else if (const auto byClass = entryForStartupClass(name, directories);
               byClass && entryExists(*byClass)) {
        application.bundleID = *byClass;
    } else if (process) {
        applicationidentity::Window window;
        window.processID = process->processID;
        const std::optional<QString> id = desktopapplications::applicationOfWindow(
            knownApplications(directories).applications, window, QStringLiteral("/proc"),
            directories.path);
        if (id && entryExists(*id)) {
            application.bundleID = id;
        }
    }
    if (!application.bundleID && !name.isEmpty()) {
        // No entry at all: the name it gives itself stands in for its id.
        application.bundleID = name;
    }
    if (entry && !entry->name.isEmpty()) {
        application.name = entry->name;
    } else if (!name.isEmpty()) {
        application.name = name;
    } else if (process) {
        if (const QString program = programName(*process); !program.isEmpty()) {
            application.name = program;
        }
    }
    if (!application.bundleID && !application.name) {
        return std::nullopt;
    }
    return application;
}

} // namespace orvel
