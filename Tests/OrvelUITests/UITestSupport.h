#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QImage;
class QWidget;

namespace orvel {
class UsageReporting;
}

namespace orvel::testsupport {

// Shows the widget at its preferred size, writes its picture next to the test executable for a
// person to look at and returns it for pixel probes. Suites run side by side write the same
// names: each writes its own file and renames it into place, and probes use the returned image,
// never the shared file.
QImage savePicture(QWidget& widget, const QString& name);

// Collects the log messages of one logging category while it lives (and keeps them out of the
// test output).
class LogCapture final {
public:
    struct Entry {
        QtMsgType type;
        QString message;
    };

    // `category` is the full category name, e.g. "com.qelvoran.Orvel.loginitem".
    explicit LogCapture(QString category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QList<Entry> entries() const;
    [[nodiscard]] QStringList messages() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QString m_category;
    QList<Entry> m_entries;
    QtMessageHandler m_previous;
};

// Records the usage events sent while it lives, by their names, in order: it is the
// process-wide usage reporter until it goes, then the previous one is back.
class UsageRecorder final {
public:
    UsageRecorder();
    ~UsageRecorder();
    UsageRecorder(const UsageRecorder&) = delete;
    UsageRecorder& operator=(const UsageRecorder&) = delete;

    [[nodiscard]] QStringList events() const;
    [[nodiscard]] qsizetype count(const QString& name) const { return events().count(name); }
    void clear();

private:
    class Reporter;
    std::shared_ptr<Reporter> m_reporter;
    std::shared_ptr<UsageReporting> m_previous;
};

} // namespace orvel::testsupport
