/*
 * Gives shelf tests a usage recorder, real files in a temporary folder, a module on a manual
 * clock, and a renderer to an image. The lane runs jobs inline, but answers wait in the scheduler,
 * which is why add and prune both finish with runPosted().
 */
#include "ShelfTestSupport.h"

#include "NotchModules/Shelf/LocalShelfDesktop.h"

#include <QCoreApplication>
#include <QPainter>

namespace orvel::shelftest {

struct UsageEvents::Reporter final : UsageReporting {
    void send(UsageEvent event) override {
        std::lock_guard lock(mutex);
        names << QString::fromLatin1(
            EnumCases<UsageEvent>::raw(event).data(),
            static_cast<qsizetype>(EnumCases<UsageEvent>::raw(event).size()));
    }
    // Guards `names`, so an event may arrive from another thread while a test reads the list.
    std::mutex mutex;
    QStringList names;
};

UsageEvents::UsageEvents()
    : m_reporter(std::make_shared<Reporter>())
    , m_previous(Usage::reporter()) {
    Usage::setReporter(m_reporter);
}

UsageEvents::~UsageEvents() {
    Usage::setReporter(m_previous);
}

QStringList UsageEvents::names() const {
    std::lock_guard lock(m_reporter->mutex);
    return m_reporter->names;
}

void UsageEvents::mark(const QString& label) {
    std::lock_guard lock(m_reporter->mutex);
    m_reporter->names << label;
}

QUrl ShelfFolder::file(const QString& name) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("shelf");
    return QUrl::fromLocalFile(path);
}

QUrl ShelfFolder::link(const QString& name, const QString& target) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::link(m_dir.filePath(target), path);
    return QUrl::fromLocalFile(path);
}

ShelfHarness::ShelfHarness() = default;

std::unique_ptr<ShelfModule> ShelfHarness::make() {
    ShelfModule::Services services;
    services.workspace = workspace;
    services.revealer = revealer;
    services.desktop = std::make_shared<LocalShelfDesktop>();
    services.lane = [](std::function<void()> job) { job(); };
    // Wall time is the fixed origin plus the scheduler's time, so advancing the scheduler moves
    // both together. The lambda captures the harness, which must outlive the module.
    return std::make_unique<ShelfModule>(
        scheduler, [this] { return origin + scheduler.monotonicNow(); }, services);
}

int ShelfHarness::add(ShelfModule& shelf, const QList<QUrl>& urls) {
    // Stays −1 if no answer arrives. The callback writes to this local by reference, so it has to
    // run before the function returns.
    int made = -1;
    shelf.add(urls, [&made](ShelfModule::Drop drop) { made = drop.made; });
    scheduler.runPosted();
    return made;
}

void ShelfHarness::prune(ShelfModule& shelf) {
    shelf.pruneMissing();
    scheduler.runPosted();
}

QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    // Layout requests run as the event loop would run them before the next paint.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Sized again after the layout passes, since the image below takes its dimensions from the
    // view.
    view.resize(size);
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // DrawChildren without the window background flag leaves the black fill showing behind the
    // view.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/shelf-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

} // namespace orvel::shelftest
