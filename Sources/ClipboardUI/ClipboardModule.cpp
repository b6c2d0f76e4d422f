#include "ClipboardUI/ClipboardModule.h"

#include "AXKit/Keystroke.h"
#include "ClipboardKit/CaptureDecision.h"
#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardKit/PastePayload.h"
#include "ClipboardKit/PasteboardReading.h"
#include "ClipboardUI/ClipboardFocusedView.h"
#include "ClipboardUI/ClipboardPaneView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/Usage.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardReader.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvel {

namespace {

constexpr const char* texts = "ClipboardUI";

} // namespace

// What the read lane learnt of one copy: everything up to the capture decision, so that the
// interface thread is left only the recording.
struct ClipboardModule::CapturedCopy {
    // The copy was already there when the pasteboard began counting, and nothing shows it was
    // made after the launch: it is not a copy of this session.
    bool predatesLaunch = false;
    // The read was of the copy found when the pasteboard began counting.
    bool foundAtStart = false;
    QStringList types;
    std::optional<PasteboardReadFailure> failure;
    PasteboardReading reading;
    std::optional<ClipboardCaptureDecision> decision;
    std::optional<QString> inlineText;
};

ClipboardModule::ClipboardModule(ClipboardStoreOpening openStore, Pasteboard& pasteboard,
                                 std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                                 std::function<Date()> now,
                                 std::shared_ptr<ClipboardDesktop> desktop,
                                 BackgroundExecutor readLane, BackgroundExecutor storeLane,
                                 QObject* parent)
    : ClipboardModule(std::make_unique<ClipboardViewModel>(std::move(openStore), scheduler,
                                                           std::move(storeLane), pasteboard,
                                                           trustOf(desktop), pastesOf(desktop)),
                      pasteboard, std::move(reader), scheduler, std::move(now), desktop,
                      std::move(readLane), parent) {
    assertInterfaceThread();
}

ClipboardModule::ClipboardModule(ClipboardStore& store, Pasteboard& pasteboard,
                                 std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                                 std::function<Date()> now,
                                 std::shared_ptr<ClipboardDesktop> desktop,
                                 BackgroundExecutor readLane, QObject* parent)
    : ClipboardModule(std::make_unique<ClipboardViewModel>(store, pasteboard, trustOf(desktop),
                                                           pastesOf(desktop)),
                      pasteboard, std::move(reader), scheduler, std::move(now), desktop,
                      std::move(readLane), parent) {
    assertInterfaceThread();
}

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

ClipboardModule::ClipboardModule(std::unique_ptr<ClipboardViewModel> viewModel,
                                 Pasteboard& pasteboard, std::shared_ptr<PasteboardReader> reader,
                                 Scheduler& scheduler, std::function<Date()> now,
                                 std::shared_ptr<ClipboardDesktop> desktop,
                                 BackgroundExecutor readLane, QObject* parent)
    : NotchModule(false, parent)
    , m_pasteboard(pasteboard)
    , m_reader(std::move(reader))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_desktop(std::move(desktop))
    , m_displayName(localized(texts, QStringLiteral("Pano geçmişi")))
    , m_viewModel(std::move(viewModel))
    // One read at a time: a read that stops for a newer copy lets the newer one through.
    , m_reads(scheduler, readLane ? std::move(readLane) : serialBackgroundExecutor()) {
    assertInterfaceThread();
    connect(m_viewModel.get(), &ClipboardViewModel::saveProblemChanged, this,
            [this] { followSaveProblem(); });
    // The model may know already (a store held by the caller, read at once).
    followSaveProblem();
    connect(m_viewModel.get(), &ClipboardViewModel::itemsChanged, this,
            [this] { notifyChanged(); });
    // The clipboard's owner is taken as the copy is announced: by the next poll another
    // application may hold it, possibly one whose copies are not excluded.
    // Each announced copy is read at once, so copies closer together than the poll period are
    // all recorded; the poll remains for desktops that announce nothing, and the change count
    // keeps a copy seen by both from being recorded twice.
    connect(&m_pasteboard, &Pasteboard::changed, this, [this] {
        if (!isPolling()) {
            return;
        }
        // Who is in front still matters to the paste target while the notch has the keyboard.
        static_cast<void>(frontApplication());
        m_sourceAtChange = m_desktop->copySource();
        m_sourceAtChangeCount = m_pasteboard.changeCount();
        capture();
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
    // Every change the pasteboard counted was made after the launch: the application begins
    // counting before it can see any copy, makes its modules later and switches them on only
    // after its settings pass. So the first activation records the copy there now, unless it is
    // the one found when counting began that nothing shows to be newer than the launch.
    // Switched on again later, what was copied while the module was off is dropped.
    const bool first = !m_hasBeenActive;
    if (!first) {
        m_lastChangeCount = m_pasteboard.changeCount();
    }
    m_hasBeenActive = true;
    m_pollTask.cancel();
    schedulePoll();
    if (first) {
        capture();
    }
}

void ClipboardModule::deactivate() {
    assertInterfaceThread();
    m_pollTask.cancel();
    m_pollTask = TaskHandle();
    // A read under way stops, and what it read is not recorded.
    m_reads.supersede();
    m_wantedChangeCount->store(-1);
    m_readingChangeCount = -1;
}

void ClipboardModule::schedulePoll() {
    m_pollTask = m_scheduler.schedule(pollInterval, pollTolerance, [this] {
        capture();
        schedulePoll();
    });
}

void ClipboardModule::setExcludedBundleIDs(const QSet<QString>& ids) {
    assertInterfaceThread();
    if (m_excludedBundleIDs != ids) {
        m_excludedBundleIDs = ids;
        emit excludedBundleIDsChanged();
    }
}

void ClipboardModule::applySettings(const Settings& settings) {
    assertInterfaceThread();
    setExcludedBundleIDs(QSet<QString>(settings.clipboardExcludedBundleIDs.begin(),
                                       settings.clipboardExcludedBundleIDs.end()));
    // The limit belongs to the store, which prunes to it at the next copy.
    m_viewModel->setBudget(ClipboardBudget::forMaximumItems(settings.clipboardMaximumItems));
}

void ClipboardModule::capture() {
    assertInterfaceThread();
    const qint64 count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount || count == m_readingChangeCount) {
        return;
    }
    if (m_viewModel->isStoreUnavailable()) {
        // Nothing read could be kept.
        m_lastChangeCount = count;
        return;
    }
    m_readingChangeCount = count;
    m_wantedChangeCount->store(count);
    // The source is the application that owns the clipboard, not the window that has the focus:
    // a copy made from a terminal command or by a password manager in the background comes from
    // them, whatever the user is looking at.
    std::optional<FrontApplication> source =
        m_sourceAtChangeCount == count ? m_sourceAtChange : m_desktop->copySource();
    // No change counted yet: the copy is the one found when the pasteboard began counting.
    const bool found = count == 0;
    m_reads.run(
        [reader = m_reader, wanted = m_wantedChangeCount, count, source = std::move(source),
         excluded = m_excludedBundleIDs, paused = m_viewModel->isPaused(), found] {
            return readCopy(
                *reader, [wanted, count] { return wanted->load() == count; }, source, excluded,
                paused, found);
        },
        [this, count](CapturedCopy copy) { finishCapture(count, std::move(copy)); });
}

ClipboardModule::CapturedCopy
ClipboardModule::readCopy(PasteboardReader& reader, std::function<bool()> isWanted,
                          const std::optional<FrontApplication>& source,
                          const QSet<QString>& excludedBundleIDs, bool isPaused,
                          bool foundAtStart) {
    ClipboardModule::CapturedCopy copy;
    copy.foundAtStart = foundAtStart;
    const std::unique_ptr<PasteboardCopyRead> read = reader.read(std::move(isWanted));
    copy.types = read->types();
    if (foundAtStart && !copy.types.isEmpty() && !read->wasCopiedSinceLaunch()) {
        copy.predatesLaunch = true;
        copy.failure = read->finish();
        return copy;
    }
    // Our own paste is in the history already: its list of types is all that is read.
    const bool readsFurther =
        !copy.types.isEmpty() && !copy.types.contains(ClipboardOwnCopy::mimeType);
    if (readsFurther) {
        // One read gives both the snapshot and the image bytes, so a copy made between two
        // reads can never attach another image to this clip.
        copy.reading = readPasteboard(*read, source ? source->bundleID : std::nullopt,
                                      source ? source->name : std::nullopt);
    }
    copy.failure = read->finish();
    if (readsFurther && !copy.failure) {
        copy.decision = captureDecision(copy.reading.snapshot, excludedBundleIDs, isPaused);
        if (copy.decision->isCapture) {
            copy.inlineText = clipboardInlineText(copy.decision->kind, copy.reading.snapshot);
        }
    }
    return copy;
}

void ClipboardModule::finishCapture(qint64 count, CapturedCopy copy) {
    if (m_readingChangeCount == count) {
        m_readingChangeCount = -1;
    }
    if (copy.failure == PasteboardReadFailure::superseded) {
        // A newer copy took the pasteboard; its own read records it.
        return;
    }
    // Not a copy of this session, or nothing at all there when counting began.
    if ((copy.predatesLaunch || (copy.foundAtStart && copy.types.isEmpty())) && !copy.failure) {
        m_lastChangeCount = count;
        return;
    }
    if (copy.failure == PasteboardReadFailure::alreadyRead) {
        // An earlier change's read found this copy already there and recorded it.
        m_lastChangeCount = count;
        return;
    }
    // A busy owner may not answer the first request for the copy's formats in time; the copy is
    // then read once more at the next poll instead of being lost.
    if ((copy.failure || copy.types.isEmpty()) && m_unreadChangeCount != count) {
        m_unreadChangeCount = count;
        return;
    }
    m_lastChangeCount = count;
    if (!copy.decision) {
        return;
    }
    const ClipboardCaptureDecision& decision = *copy.decision;
    if (!decision.isCapture) {
        if (decision.reason.kind == ClipboardSkipReason::Kind::concealed) {
            qCInfo(lcClipboard).noquote() << QStringLiteral("gizli içerik atlandı");
        }
        return;
    }
    ClipItem clip;
    clip.id = QUuid::createUuid();
    clip.kind = decision.kind;
    clip.preview = decision.preview;
    clip.inlineText = std::move(copy.inlineText);
    clip.sourceBundleID = copy.reading.snapshot.frontmostBundleID;
    clip.sourceAppName = copy.reading.snapshot.frontmostAppName;
    clip.copiedAt = m_now();
    std::optional<QByteArray> payload;
    if (decision.kind == ClipKind::image) {
        payload = std::move(copy.reading.imageData);
    }
    // Saved on the store's lane; the history follows when it is.
    m_viewModel->record(clip, payload);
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

QWidget* ClipboardModule::expandedView(QWidget* parent) {
    assertInterfaceThread();
    return new ClipboardPaneView(*this, parent);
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
    connect(this, &ClipboardModule::pasteProblemChanged, view,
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

std::optional<QString> ClipboardModule::paneNotice() const {
    if (std::optional<QString> capture = captureProblem()) {
        return capture;
    }
    return m_pasteProblem;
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
