/*
 * Puts the force-delete view in a fixed-size window and lets one controller open, raise and close
 * it over a model that outlasts each window. present feeds local files to the model, then raises
 * the open window or builds a new one. However a window closes, its closing signal reaches
 * windowWillClose, which cancels the model and moves the window from m_window to m_closedWindows.
 * The destructor depends on that list to delete windows before the model they refer to.
 */
#include "ForceDeleteUI/ForceDeleteWindow.h"

#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "ForceDeleteUI/ForceDeleteModel.h"
#include "ForceDeleteUI/ForceDeleteView.h"
#include "ForceDeleteUI/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace orvel {

ForceDeleteWindow::ForceDeleteWindow(ForceDeleteModel& model, std::function<void()> onClose)
    : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized(textModule, QStringLiteral("Zorla Sil")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ForceDeleteView(model, std::move(onClose), this);
    layout->addWidget(m_view);
    setFixedSize(ForceDeleteView::contentWidth, ForceDeleteView::contentHeight);
}

// The signal goes out before the base class handles the event, so the controller cancels the
// deletion and lets go of the window while it still exists.
void ForceDeleteWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QWidget::closeEvent(event);
}

ForceDeleteWindowController::ForceDeleteWindowController(std::unique_ptr<ForceDeleteModel> model,
                                                         QObject* parent)
    : QObject(parent)
    , m_model(std::move(model)) {}

ForceDeleteWindowController::ForceDeleteWindowController(
    std::unique_ptr<PrivilegedHelperClient> helper, std::unique_ptr<ForceDeleteModel> model,
    QObject* parent)
    : QObject(parent)
    , m_helper(std::move(helper))
    , m_model(std::move(model)) {}

ForceDeleteWindowController::~ForceDeleteWindowController() {
    // A closed window is deleted only at the event loop's next turn, and a refresh its view
    // queued would run before that against the model that goes here: every window goes now.
    m_closedWindows.append(m_window);
    for (const QPointer<ForceDeleteWindow>& window : std::as_const(m_closedWindows)) {
        if (window) {
            // Without this, a closing signal during the delete would run windowWillClose, and
            // forgetWindow would change the list this loop is walking.
            disconnect(window, nullptr, this, nullptr);
            delete window.data();
        }
    }
    // The model's engine may still use the helper's remover: the model goes first.
    m_model.reset();
}

void ForceDeleteWindowController::present(const QList<QUrl>& items) {
    Usage::send(UsageEvent::forceDeleteOpened);
    // Only files on this machine can be diagnosed and deleted here.
    QList<QUrl> files;
    for (const QUrl& item : items) {
        if (item.isLocalFile()) {
            files.append(item);
        }
    }
    // With no local file among the items the list stays as it was, but the window still opens.
    if (!files.isEmpty()) {
        m_model->add(files);
    }
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // The callback is stored in the view, so it holds a guarded pointer and does nothing once the
    // controller is gone.
    QPointer<ForceDeleteWindowController> self(this);
    auto* window = new ForceDeleteWindow(*m_model, [self] {
        if (self) {
            self->close();
        }
    });
    connect(window, &ForceDeleteWindow::closing, this,
            &ForceDeleteWindowController::windowWillClose);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
    qCInfo(lcForceDeleteWindow, "zorla sil penceresi açıldı: no=%lld",
           static_cast<long long>(window->winId()));
}

// Closing the window emits closing, which runs windowWillClose at once on the same thread. The
// forgetWindow below then usually finds m_window already clear and just sweeps the list; calling
// it twice does no harm.
void ForceDeleteWindowController::close() {
    m_model->cancel();
    if (m_window) {
        m_window->close();
    }
    forgetWindow();
}

void ForceDeleteWindowController::windowWillClose() {
    m_model->cancel();
    forgetWindow();
}

// Clearing m_window here, before the window is really deleted, makes a present right after a close
// build a new window instead of raising the dying one. Entries whose window has since been deleted
// are dropped first, so the list does not grow with each opening.
void ForceDeleteWindowController::forgetWindow() {
    m_closedWindows.removeIf(
        [](const QPointer<ForceDeleteWindow>& window) { return window.isNull(); });
    if (m_window) {
        m_closedWindows.append(m_window);
    }
    m_window.clear();
}

} // namespace orvel
