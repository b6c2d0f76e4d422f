/*
 * Takes a screenshot, puts it on the clipboard as PNG and saves it when a folder is set. A request
 * for an area or the whole screen goes one of two ways: pixels grabbed in this process, after the
 * overlay for an area, or a picture file from the desktop's own service. Both ways meet in
 * deliver(), which encodes and writes in the background, and finish() or fail() then records the
 * outcome. The outcome is stored in m_lastFailure before the event is raised, since the band's row
 * and the tile's text both read it there.
 */
#include "NotchModules/Capture/CaptureModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchKit/NotchPanel.h"
#include "NotchModules/Capture/CaptureFileWriter.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/ScreenCapture/PortalScreenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

namespace orvel {

namespace {
const QString captureModuleID = QStringLiteral("capture");

// The outcome row of the hint band: what went wrong with the last capture, or that it was taken.
class CaptureEventRow final : public QWidget {
public:
    // `failure` is the last capture's failure message; none for a capture taken.
    CaptureEventRow(const std::optional<QString>& failure, QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->setAlignment(Qt::AlignVCenter);
        m_symbol = new NotchSymbol(QStringLiteral("checkmark.circle.fill"), 13, OvOn::green(),
                                   OvSymbolWeight::regular, this);
        layout->addWidget(m_symbol);
        m_taken = new NotchText(localized(module, QStringLiteral("Ekran görüntüsü alındı")),
                                Ov::UI::control(), Ov::Ink::c100(), 1, 1.0, this);
        layout->addWidget(m_taken, 1);
        m_failure = new NotchText(QString(), Ov::UI::control(), Ov::Ink::c100(), 2, 1.0, this);
        layout->addWidget(m_failure, 1);
        setSnapshot(failure);
    }

    // Both texts are children from the start and this only switches between them, so one row can
    // go from one outcome to the next without being rebuilt. Without a failure the tick is green
    // and m_taken shows; with one the triangle is amber and m_failure shows its message.
    void setSnapshot(const std::optional<QString>& failure) {
        m_symbol->setName(failure ? QStringLiteral("exclamationmark.triangle.fill")
                                  : QStringLiteral("checkmark.circle.fill"));
        m_symbol->setColor(failure ? OvOn::amber() : OvOn::green());
        m_failure->setText(failure.value_or(QString()));
        setShown({{m_taken, !failure}, {m_failure, failure.has_value()}});
    }

private:
    NotchSymbol* m_symbol;
    NotchText* m_taken;
    NotchText* m_failure;
};

} // namespace

CaptureModule::CaptureModule(Services services, Scheduler& scheduler, std::function<Date()> now,
                             QObject* parent)
    : NotchModule(true, parent)
    , m_pasteboard(std::move(services.pasteboard))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_displayName(localized(module, QStringLiteral("Ekran görüntüsü")))
    , m_capturer(std::move(services.screenCapture), std::move(services.desktopScreenshots))
    , m_overlay(std::make_unique<CaptureOverlayController>(services.screens))
    , m_directory(defaultDirectory())
    , m_background(scheduler, std::move(services.background)) {}

CaptureModule::~CaptureModule() = default;

QString CaptureModule::id() const {
    return captureModuleID;
}

void CaptureModule::deactivate() {
    m_overlay->dismiss();
}

std::optional<QString> CaptureModule::defaultDirectory() {
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation,
          QStandardPaths::HomeLocation}) {
        // writableLocation() can return an empty path or one that was never created, so the folder
        // must exist to be chosen. With no Desktop folder on disk but a Pictures folder present,
        // the second round returns Pictures.
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            return path;
        }
    }
    return std::nullopt;
}

// Takes effect with the next capture: deliver() copies the folder, so one already being encoded
// keeps the old one. Setting the same folder again, as repeated settings passes do, notifies
// nobody.
void CaptureModule::setDirectory(std::optional<QString> directory) {
    if (directory == m_directory) {
        return;
    }
    m_directory = std::move(directory);
    notifyChanged();
}

void CaptureModule::activateTool(NotchController& controller) {
    controller.setState(NotchState::calm);
    // The tile was clicked in the notch's window: the desktop's dialog belongs in front of it.
    const QWindow* window =
        controller.panel() != nullptr ? controller.panel()->windowHandle() : nullptr;
    selectArea(window != nullptr
                   ? portalParentWindow(QGuiApplication::platformName(), window->winId())
                   : QString());
}

void CaptureModule::captureArea() {
    selectArea(QString());
}

void CaptureModule::selectArea(const QString& parentWindow) {
    if (m_capturer.capturesThroughDesktop()) {
        performThroughDesktop(true, parentWindow);
        return;
    }
    // The selection ends at some later time, perhaps after the module is destroyed; the QPointer
    // is then null and the callback does nothing.
    QPointer<CaptureModule> self(this);
    m_overlay->beginSelection([self](std::optional<QRectF> rect) {
        if (!self) {
            return;
        }
        // Escape, or a rectangle too small to be one: said as the desktop's dialog says a
        // cancelled capture, so that the user sees that nothing was taken.
        if (!rect) {
            self->fail(CaptureFailure::cancelled());
            return;
        }
        const CaptureTarget target = CaptureTarget::area(*rect);
        // Handles of tasks that have run are dropped before the new one is added, so the list does
        // not grow with every capture.
        std::erase_if(self->m_tasks, [](const TaskHandle& task) { return !task.isPending(); });
        self->m_tasks.push_back(self->m_scheduler.after(overlaySettleDelay, [self, target] {
            if (self) {
                self->perform(target);
            }
        }));
    });
}

void CaptureModule::captureScreen() {
    if (m_capturer.capturesThroughDesktop()) {
        performThroughDesktop(false, QString());
        return;
    }
    const std::optional<DisplayID> display = m_capturer.service().mainDisplayID();
    const CaptureTarget target = CaptureTarget::screen(display.value_or(0));
    QPointer<CaptureModule> self(this);
    // No overlay was put up for this capture, so there is no settle delay, unlike after an area
    // selection.
    m_scheduler.post([self, target] {
        if (self) {
            self->perform(target);
        }
    });
}

void CaptureModule::perform(const CaptureTarget& target) {
    std::expected<QImage, CaptureFailure> image = m_capturer.grab(target);
    if (!image) {
        fail(image.error());
        return;
    }
    deliver(std::move(*image));
}

// `interactive` is true for an area and false for the whole screen. The answer is only a file's
// address; the file is opened later, in deliver()'s background work, so an unreadable one surfaces
// in finish().
void CaptureModule::performThroughDesktop(bool interactive, const QString& parentWindow) {
    QPointer<CaptureModule> self(this);
    m_capturer.captureThroughDesktop(interactive, parentWindow,
                                     [self](std::expected<QUrl, CaptureFailure> file) {
                                         if (!self) {
                                             return;
                                         }
                                         if (!file) {
                                             self->fail(file.error());
                                             return;
                                         }
                                         self->deliver(*file);
                                     });
}

void CaptureModule::deliver(std::variant<QImage, QUrl> picture) {
    // The name is taken now, from the moment of the capture; the file is made in the background,
    // so that a large screen neither freezes the interface while it is decoded or encoded nor
    // while it is written to a slow disk.
    const std::optional<QString> folder = m_directory;
    const QString fileName = folder ? captureFileName(m_now(), Calendar::current()) : QString();
    // The work holds its own copies of the picture, folder and name and touches no member, since
    // the module may change on the interface thread meanwhile.
    m_background.run(
        [picture = std::move(picture), folder, fileName] {
            const std::expected<QImage, CaptureFailure> image =
                std::holds_alternative<QImage>(picture)
                    ? std::expected<QImage, CaptureFailure>(std::get<QImage>(picture))
                    : ScreenCapturer::readPicture(std::get<QUrl>(picture));
            // A picture that could not be read passes its error on in place of the PNG, so
            // finish() has one place to look for both reading and encoding failures. The file
            // starts as nullopt, which means that no write was tried.
            Encoded encoded{
                image ? ScreenCapturer::encode(*image)
                      : std::expected<QByteArray, CaptureFailure>(std::unexpected(image.error())),
                std::nullopt, folder.value_or(QString())};
            // Only a finished PNG is written. The returned path must be used from here on, since a
            // taken name gets a number: with shot.png there, the file becomes "shot 2.png".
            if (encoded.png && folder) {
                encoded.file = writeNewFile(*folder, fileName, *encoded.png);
            }
            return encoded;
        },
        [this](const Encoded& encoded) { finish(encoded); });
}

void CaptureModule::fail(const CaptureFailure& failure) {
    // The user's own cancel is no error.
    if (failure.kind == CaptureFailure::Kind::cancelled) {
        qCInfo(lcCaptureModule).noquote()
            << QStringLiteral("yakalama başarısız: %1").arg(failure.message());
    } else {
        qCCritical(lcCaptureModule).noquote()
            << QStringLiteral("yakalama başarısız: %1").arg(failure.message());
    }
    // A cancel is recorded and announced like a failure; only the log level differs. The failure
    // is set first, so that whatever is drawn for the event finds the new message.
    setLastFailure(failure);
    emitEvent(QStringLiteral("capture.failed"));
}

void CaptureModule::finish(const Encoded& encoded) {
    if (!encoded.png) {
        fail(encoded.png.error());
        return;
    }
    Usage::send(UsageEvent::captureTaken);
    PasteboardContents contents;
    contents.set(QStringLiteral("image/png"), *encoded.png);
    m_pasteboard->write(contents);
    // A file that could not be written is reported as such: the picture is on the clipboard,
    // but it was not saved.
    std::optional<CaptureFailure> writeFailure;
    // Two layers: the optional says whether a write was tried, the expected inside it how it went.
    // No folder gives nullopt and is no failure; a failed write gives an error and is one.
    if (encoded.file && !*encoded.file) {
        qCCritical(lcCaptureModule).noquote()
            << QStringLiteral("görüntü yazılamadı: %1").arg(encoded.file->error());
        writeFailure = CaptureFailure::system(localizedFormat(
            module, QStringLiteral("%@ klasörüne kaydedilemedi (%@); görüntü panoda."),
            {QDir::toNativeSeparators(encoded.folder), encoded.file->error()}));
    }
    setLastFailure(writeFailure);
    const Date now = m_now();
    if (m_lastCapturedAt != now) {
        m_lastCapturedAt = now;
        notifyChanged();
    }
    emitEvent(writeFailure ? QStringLiteral("capture.failed") : QStringLiteral("capture.done"));
    // Runs last, with the outcome already recorded, and only for a file that was written: the
    // first star opens the optional, the second gives the path.
    if (encoded.file && *encoded.file && m_onCaptured) {
        m_onCaptured(QUrl::fromLocalFile(**encoded.file));
    }
}

void CaptureModule::emitEvent(const QString& eventID) {
    // The user has just closed the notch on the tile (or the desktop's dialog): the outcome
    // shows where they look, over a meeting's band too.
    setPendingEvent(NotchEvent{eventID, NotchPriority::userInitiated, eventDuration, true});
    std::erase_if(m_tasks, [](const TaskHandle& task) { return !task.isPending(); });
    QPointer<CaptureModule> self(this);
    m_tasks.push_back(m_scheduler.after(eventDuration, [self] {
        if (self) {
            self->setPendingEvent(std::nullopt);
        }
    }));
}

void CaptureModule::setLastFailure(std::optional<CaptureFailure> failure) {
    // An equal failure is not announced as a change, but the caller still raises its event, so a
    // second cancel in a row is announced again.
    if (failure == m_lastFailure) {
        return;
    }
    m_lastFailure = std::move(failure);
    notifyChanged();
}

QWidget* CaptureModule::eventView(QWidget* parent) {
    const auto failure = [this] {
        return m_lastFailure ? std::optional<QString>(m_lastFailure->message()) : std::nullopt;
    };
    return following(new CaptureEventRow(failure(), parent), failure);
}

std::optional<NotchToolDescriptor> CaptureModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("camera.viewfinder");
    descriptor.tint = NotchToolTint::cobalt;
    descriptor.order = 60;
    return descriptor;
}

// m_lastFailure stays until the next outcome replaces it, so the pending event must be checked as
// well; otherwise the tile would repeat an old message long after the band had dropped it. A
// picture that was copied but not saved counts as failed here too.
QString CaptureModule::toolMeta() const {
    // The last attempt's failure, for as long as the band says it: the tile is where the user
    // looks when the notch is opened again.
    if (m_lastFailure && pendingEvent() && pendingEvent()->id == QStringLiteral("capture.failed")) {
        return m_lastFailure->message();
    }
    return localized(module, QStringLiteral("Alan seç · rafa ve panoya düşer"));
}

} // namespace orvel
