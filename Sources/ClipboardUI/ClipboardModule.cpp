#include "ClipboardUI/ClipboardModule.h"

#include "AXKit/Keystroke.h"
#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardKit/PastePayload.h"
#include "ClipboardUI/ClipboardFocusedView.h"
#include "ClipboardUI/ClipboardPaneView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/Usage.h"
#include "Platform/Pasteboard/Pasteboard.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvel {

namespace {

constexpr const char* texts = "ClipboardUI";

} // namespace

ClipboardViewModel::TrustQuery
ClipboardModule::trustOf(const std::shared_ptr<ClipboardDesktop>& desktop) {
    return [desktop] { return desktop->isTrusted(); };
}

ClipboardViewModel::KeystrokeSending
ClipboardModule::pastesOf(const std::shared_ptr<ClipboardDesktop>& desktop) {
    // The model types only the paste shortcut, into an application named by its desktop entry.
    return [desktop](const Keystroke& keystroke, const QString& target) {
        FrontApplication application;
        application.bundleID = target;
        return keystroke == Keystroke::paste && desktop->sendPaste(application);
    };
}

ClipboardModule::ClipboardModule(ClipboardStoreOpening openStore, Pasteboard& pasteboard,
                                 std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                                 std::function<Date()> now,
                                 std::shared_ptr<ClipboardDesktop> desktop,
                                 BackgroundExecutor readLane, BackgroundExecutor storeThread,
                                 QObject* parent)
    : NotchModule(false, parent)
    , m_pasteboard(pasteboard)
    , m_scheduler(scheduler)
    , m_now(now)
    , m_desktop(std::move(desktop))
    , m_displayName(localized(texts, QStringLiteral("Pano geçmişi")))
    , m_recorder(
          std::move(openStore), pasteboard, std::move(reader), scheduler, std::move(now),
          [this](ClipSourceAnswer answer) {
              const auto named =
                  [answer = std::move(answer)](const std::optional<FrontApplication>& application) {
                      answer(application ? std::optional<ClipSource>(
                                               ClipSource{application->bundleID, application->name})
                                         : std::nullopt);
                  };
              // A copy made in a Wayland window is not the X11 clipboard owner's (an X11
              // application's copy, often long before): it is the application's whose Wayland
              // window was active as the copy was offered, and of no known source when an X11
              // window was. Otherwise the source is the application that
              // owns the clipboard, whatever window has the focus: a copy made by a terminal
              // command or a password manager in the background comes from them.
              if (m_pasteboard.copyOrigin() == Pasteboard::CopyOrigin::wayland) {
                  m_desktop->waylandCopySource(m_pasteboard.copyOfferedAt(), named);
              } else {
                  named(m_desktop->copySource());
              }
          },
          std::move(readLane), std::move(storeThread))
    , m_viewModel(std::make_unique<ClipboardViewModel>(m_recorder, pasteboard, trustOf(m_desktop),
                                                       pastesOf(m_desktop))) {
    assertInterfaceThread();
    connect(m_viewModel.get(), &ClipboardViewModel::saveProblemChanged, this,
            [this] { followSaveProblem(); });
    connect(m_viewModel.get(), &ClipboardViewModel::itemsChanged, this,
            [this] { notifyChanged(); });
    // Who is in front still matters to the paste target while the notch has the keyboard.
    connect(&m_pasteboard, &Pasteboard::changed, this, [this] {
        if (isPolling()) {
            static_cast<void>(frontApplication());
        }
    });
    // The way copies arrive changed (the compositor's clipboard ended, or serves again): the
    // panes say what holds now.
    connect(&m_pasteboard, &Pasteboard::routeChanged, this, [this] {
        emit captureNoteChanged();
        notifyChanged();
    });
}

ClipboardModule::~ClipboardModule() = default;

std::optional<FrontApplication> ClipboardModule::frontApplication() {
    std::optional<FrontApplication> front = m_desktop->frontApplication();
    // While the notch itself has the keyboard (its search field), the application the user
    // came from is the last other one seen in front.
    if (front && front->processID == QCoreApplication::applicationPid()) {
        return m_lastOtherFront;
    }
    if (front) {
        m_lastOtherFront = front;
    }
    return front;
}

void ClipboardModule::activate() {
    assertInterfaceThread();
    m_desktop->followWaylandCopies(true);
    m_recorder.start();
}

void ClipboardModule::deactivate() {
    assertInterfaceThread();
    m_recorder.stop();
    m_desktop->followWaylandCopies(false);
}

void ClipboardModule::setExcludedBundleIDs(const QSet<QString>& ids) {
    assertInterfaceThread();
    if (m_recorder.excludedBundleIDs() != ids) {
        m_recorder.setExcludedBundleIDs(ids);
        emit excludedBundleIDsChanged();
    }
}

void ClipboardModule::applySettings(const Settings& settings) {
    assertInterfaceThread();
    setExcludedBundleIDs(QSet<QString>(settings.clipboardExcludedBundleIDs.begin(),
                                       settings.clipboardExcludedBundleIDs.end()));
    // The limit belongs to the store, which prunes to it at the next copy.
    m_recorder.setBudget(ClipboardBudget::forMaximumItems(settings.clipboardMaximumItems));
}

void ClipboardModule::followSaveProblem() {
    // Said when saving stops working, with why (the store logs the details), and cleared when it
    // works again. Without a store at all there is no reason to give but that.
    const std::optional<QString>& problem = m_viewModel->saveProblem();
    std::optional<QString> said;
    if (problem) {
        said = m_viewModel->isStoreUnavailable()
                   ? localized(texts, QStringLiteral("Yeni kopyalar kaydedilemiyor"))
                   : localizedFormat(texts, QStringLiteral("Yeni kopyalar kaydedilemiyor: %@"),
                                     {*problem});
    }
    if (said != m_storeProblem) {
        m_storeProblem = said;
        emit storeProblemChanged();
        notifyChanged();
    }
}

ClipboardPaneSnapshot ClipboardModule::paneSnapshot() const {
    ClipboardPaneSnapshot snapshot;
    snapshot.title = m_displayName;
    for (const std::optional<QString>& problem :
         {m_storeProblem, captureProblem(), m_pasteProblem, m_viewModel->sizeNote(), captureNote(),
          lateNote()}) {
        if (problem && !snapshot.notices.contains(*problem)) {
            snapshot.notices.append(*problem);
        }
    }
    snapshot.clips = m_viewModel->items().mid(0, ClipboardPaneView::shownClips);
    return snapshot;
}

QWidget* ClipboardModule::expandedView(QWidget* parent) {
    assertInterfaceThread();
    QPointer<ClipboardModule> self(this);
    auto* view = new ClipboardPaneView(
        paneSnapshot(),
        [self](const ClipItem& clip) {
            if (self) {
                self->m_viewModel->copyToPasteboard(clip);
            }
        },
        parent);
    const auto follow = [this, view] { view->apply(paneSnapshot()); };
    connect(m_viewModel.get(), &ClipboardViewModel::itemsChanged, view, follow);
    connect(this, &ClipboardModule::storeProblemChanged, view, follow);
    connect(this, &ClipboardModule::pasteProblemChanged, view, follow);
    connect(this, &ClipboardModule::captureNoteChanged, view, follow);
    connect(m_viewModel.get(), &ClipboardViewModel::sizeNoteChanged, view, follow);
    return view;
}

QWidget* ClipboardModule::focusedView(QWidget* parent) {
    assertInterfaceThread();
    QPointer<ClipboardModule> self(this);
    auto* view = new ClipboardFocusedView(
        *m_viewModel,
        [self](const ClipItem& clip) {
            if (self) {
                self->paste(clip);
            }
        },
        m_now, parent);
    view->setCaptureUnavailable(captureProblem().has_value());
    view->setNotice(paneNotice());
    for (const auto changed :
         {&ClipboardModule::pasteProblemChanged, &ClipboardModule::captureNoteChanged}) {
        connect(this, changed, view, [this, view] { view->setNotice(paneNotice()); });
    }
    connect(m_viewModel.get(), &ClipboardViewModel::sizeNoteChanged, view,
            [this, view] { view->setNotice(paneNotice()); });
    return view;
}

std::optional<QString> ClipboardModule::captureProblem() const {
    if (m_pasteboard.seesOtherApplicationsCopies()) {
        return std::nullopt;
    }
    return localized(texts, QStringLiteral("Pano okunamıyor: bu oturumda başka uygulamaların "
                                           "kopyaları görülmüyor"));
}

std::optional<QString> ClipboardModule::captureNote() const {
    if (captureProblem()) {
        return std::nullopt;
    }
    if (m_pasteboard.lostCompositorClipboard()) {
        return localized(texts,
                         QStringLiteral("Wayland panosuyla bağlantı koptu: kopyalar "
                                        "XWayland üzerinden okunuyor, yeniden bağlanılıyor"));
    }
    return lateNote();
}

std::optional<QString> ClipboardModule::lateNote() const {
    if (captureProblem() || !m_pasteboard.hearsWaylandCopiesLate()) {
        return std::nullopt;
    }
    return localized(texts, QStringLiteral("Wayland pencerelerindeki kopyalar geç gelir: ancak bir "
                                           "X11 penceresi klavyeyi alınca"));
}

std::optional<QString> ClipboardModule::paneNotice() const {
    if (std::optional<QString> capture = captureProblem()) {
        return capture;
    }
    if (m_pasteProblem) {
        return m_pasteProblem;
    }
    if (const std::optional<QString>& sizeNote = m_viewModel->sizeNote()) {
        return sizeNote;
    }
    return captureNote();
}

std::optional<NotchToolDescriptor> ClipboardModule::toolDescriptor() const {
    return NotchToolDescriptor{m_displayName, QStringLiteral("list.clipboard"), NotchToolTint::moss,
                               40};
}

QString ClipboardModule::toolMeta() const {
    if (m_storeProblem) {
        return *m_storeProblem;
    }
    if (std::optional<QString> capture = captureProblem()) {
        return *capture;
    }
    if (m_pasteProblem) {
        return *m_pasteProblem;
    }
    const qsizetype count = m_viewModel->items().size();
    if (count > 0) {
        return localizedFormat(texts, QStringLiteral("%lld öğe · aranabilir"),
                               {static_cast<std::int64_t>(count)});
    }
    return localized(texts, QStringLiteral("Kopyalananların geçmişi"));
}

void ClipboardModule::activateTool(NotchController& controller) {
    assertInterfaceThread();
    Usage::send(UsageEvent::clipboardOpened);
    m_controller = &controller;
    // What was said of an earlier paste has been seen; this opening starts afresh.
    setPasteProblem(std::nullopt);
    m_pasteTarget = frontApplication();
    m_viewModel->reload();
    controller.focus(id(), focusedSize());
}

void ClipboardModule::paste(const ClipItem& clip) {
    assertInterfaceThread();
    Usage::send(UsageEvent::clipboardPasted);
    m_viewModel->copyToPasteboard(clip);
    // Nothing could be typed: the pane stays open and says why, and where the clip is.
    if (!m_desktop->isTrusted()) {
        setPasteProblem(localized(texts, QStringLiteral("Yapıştırılamadı: tuş gönderilemiyor; "
                                                        "klip panoda, Ctrl+V ile yapıştır")));
        return;
    }
    if (!m_pasteTarget) {
        setPasteProblem(
            localized(texts, QStringLiteral("Yapıştırılamadı: gelinen pencere bilinmiyor; klip "
                                            "panoda, Ctrl+V ile yapıştır")));
        return;
    }
    // The notch gives the keyboard back to the window the user came from as it closes.
    if (m_onClose) {
        m_onClose();
    }
    // The task holds the module only weakly: it may be gone by the time the keys are typed.
    QPointer<ClipboardModule> self(this);
    m_pasteTask =
        m_scheduler.after(pasteDelay, [self, desktop = m_desktop, target = *m_pasteTarget] {
            desktop->sendPaste(target, [self](bool typed) {
                if (!self) {
                    return;
                }
                if (typed) {
                    self->setPasteProblem(std::nullopt);
                    return;
                }
                self->setPasteProblem(
                    localized(texts, QStringLiteral("Yapıştırılamadı: pencere öne gelmedi; "
                                                    "klip panoda, Ctrl+V ile yapıştır")));
                // The notch closed for the paste: the pane opens again to say it.
                if (self->m_controller) {
                    self->m_controller->focus(self->id(), self->focusedSize());
                }
            });
        });
}

void ClipboardModule::setPasteProblem(const std::optional<QString>& problem) {
    if (problem != m_pasteProblem) {
        m_pasteProblem = problem;
        emit pasteProblemChanged();
        notifyChanged();
    }
}

} // namespace orvel
