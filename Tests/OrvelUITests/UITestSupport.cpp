/*
 * Helpers for UI tests that save pictures and watch process-wide channels. The log capture and the
 * usage recorder each put themselves in place of the current receiver when built and restore it
 * when destroyed, so their lifetime in a test marks the span that is recorded.
 */
#include "UITestSupport.h"

#include "OrvelCore/Usage.h"

#include <QLoggingCategory>
#include <QStringList>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <mutex>

namespace orvel::testsupport {

QImage savePicture(QWidget& widget, const QString& name) {
    widget.adjustSize();
    widget.show();
    QCoreApplication::processEvents();
    const QImage picture = widget.grab().toImage();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // The process id keeps suites apart, and the name still ends in .png because save() takes the
    // format from the suffix: A.png becomes A.png.4711.png in process 4711.
    const QString partial =
        path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(picture.save(partial)) << partial.toStdString();
    // QFile::rename() does not overwrite an existing file, so the old picture has to go first.
    QFile::remove(path);
    QFile::rename(partial, path);
    return picture;
}

namespace {
// A Qt message handler is a plain function and carries no state, so it finds its capture here.
// There is room for one, so captures must not overlap.
LogCapture* activeCapture = nullptr;
} // namespace

LogCapture::LogCapture(QString category)
    : m_category(std::move(category)) {
    activeCapture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    // Information messages are off by default; a capture wants every level of its category.
    QLoggingCategory::setFilterRules(m_category + QStringLiteral(".debug=true"));
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    activeCapture = nullptr;
}

QList<LogCapture::Entry> LogCapture::entries() const {
    return m_entries;
}

QStringList LogCapture::messages() const {
    QStringList messages;
    for (const Entry& entry : m_entries) {
        messages.append(entry.message);
    }
    return messages;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    LogCapture* capture = activeCapture;
    if (capture == nullptr) {
        return;
    }
    if (context.category != nullptr && capture->m_category == QLatin1String(context.category)) {
        capture->m_entries.append({type, text});
        return;
    }
    if (capture->m_previous != nullptr) {
        capture->m_previous(type, context, text);
    }
}

// The mutex lets events arrive from another thread while the test reads or clears the list.
class UsageRecorder::Reporter final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        std::lock_guard lock(mutex);
        events.append(rawText(event));
    }

    std::mutex mutex;
    QStringList events;
};

UsageRecorder::UsageRecorder()
    : m_reporter(std::make_shared<Reporter>())
    , m_previous(Usage::reporter()) {
    Usage::setReporter(m_reporter);
}

UsageRecorder::~UsageRecorder() {
    Usage::setReporter(m_previous);
}

QStringList UsageRecorder::events() const {
    std::lock_guard lock(m_reporter->mutex);
    return m_reporter->events;
}

void UsageRecorder::clear() {
    std::lock_guard lock(m_reporter->mutex);
    m_reporter->events.clear();
}

} // namespace orvel::testsupport
