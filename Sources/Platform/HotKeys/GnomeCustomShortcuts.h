#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

namespace orvel {

// One entry of GNOME's custom keyboard shortcuts: GNOME runs `command` when `accelerator` is
// pressed, whatever window is in front.
struct GnomeCustomShortcut {
    // Names the entry for good: adding it again replaces it instead of adding a second one.
    QString id;
    QString name;
    QString command;
    // As GNOME writes them, e.g. "<Shift><Super>j" (keycodes::gnomeAccelerator).
    QString accelerator;

    friend bool operator==(const GnomeCustomShortcut&, const GnomeCustomShortcut&) = default;
};

// GNOME's custom keyboard shortcuts (the settings daemon's media-keys plugin), written through
// the gsettings program so that no GLib is loaded into the application: the entry's name,
// command and binding under a path of its own, and the path added to the plugin's list. Runs the
// program without waiting on the interface thread; only ever called because the user asked.
class GnomeCustomShortcuts final : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(std::optional<QString> error)>;

    static constexpr const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* entrySchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

    // Runs `program` ("gsettings") with `environment`.
    explicit GnomeCustomShortcuts(
        QString program = QStringLiteral("gsettings"),
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
        QObject* parent = nullptr);
    ~GnomeCustomShortcuts() override;

    // The settings path of an entry.
    [[nodiscard]] static QString entryPath(const QString& id);
    // The paths of a GVariant text of an array of strings, as gsettings prints one.
    [[nodiscard]] static QStringList parsePathList(const QString& text);
    // A text as a GVariant string literal.
    [[nodiscard]] static QString quoted(const QString& text);

    // Writes `shortcut` and calls `completion` with nothing, or with why it could not; one write
    // at a time (a second waits for the first).
    void add(const GnomeCustomShortcut& shortcut, Completion completion);

private:
    struct Job;
    void runNext();
    void run(QStringList arguments, std::function<void(std::optional<QString> output)> then);
    void finishJob(std::optional<QString> error);

    QString m_program;
    QProcessEnvironment m_environment;
    QList<std::shared_ptr<Job>> m_jobs;
    QProcess* m_process = nullptr;
};

} // namespace orvel
