#pragma once

#include "ClipboardKit/ClipModel.h"
#include "ClipboardUI/ClipboardDesktop.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "ClipboardUI/FrontApplication.h"
#include "NotchKit/NotchModule.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class ClipboardStore;
class Pasteboard;
class PasteboardReader;
struct Settings;

// The clipboard history's notch module: while switched on it reads each copy the pasteboard
// announces, and polls it every 2 s for copies it does not announce; it records each new copy the
// capture decision accepts, and offers the history as a tile, a compact
// pane of the three newest clips and a focused pane from which a clip is pasted back into the
// application that was in front when the pane was opened. Off until the user switches it on.
//
// A copy is judged by the application that was in front when the pasteboard announced it, not
// at the next poll (up to 2.5 s later the user may have moved on); a copy this module made by
// putting a clip back is never recorded again. Interface thread only.
//
// A copy is read through the `reader` on the read lane, never on the interface thread (a large
// copy comes from its owner in many pieces), and recorded when the read comes back. A newer copy
// arriving while an older one is read wins: the older read stops and nothing of it is recorded.
class ClipboardModule : public NotchModule {
    Q_OBJECT
public:
    static constexpr TimeInterval pollInterval = 2.0;
    static constexpr TimeInterval pollTolerance = 0.5;
    static constexpr TimeInterval pasteDelay = 0.12;

    // `pasteboard` announces copies and takes the clips put back; `reader` reads each copy on
    // `readLane` (a serial lane of the process's pool when empty). The store's work (opening it
    // with `openStore`, recording, pruning, deleting, pinning, reading the history) runs in order
    // on `storeLane` (a serial lane of its own on the pool when empty), never on the interface
    // thread. While the store cannot be opened, copies are not read and the tile says so.
    ClipboardModule(ClipboardStoreOpening openStore, Pasteboard& pasteboard,
                    std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                    std::function<Date()> now, std::shared_ptr<ClipboardDesktop> desktop,
                    BackgroundExecutor readLane = {}, BackgroundExecutor storeLane = {},
                    QObject* parent = nullptr);
    // The same over a store the caller holds, used at once on the interface thread (for tests
    // and tools).
    ClipboardModule(ClipboardStore& store, Pasteboard& pasteboard,
                    std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                    std::function<Date()> now, std::shared_ptr<ClipboardDesktop> desktop,
                    BackgroundExecutor readLane = {}, QObject* parent = nullptr);
    ~ClipboardModule() override;

    [[nodiscard]] QString id() const override { return QStringLiteral("clipboard"); }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] bool isPolling() const { return m_pollTask.isPending(); }
    // Whether a copy is being read (its result not yet back).
    [[nodiscard]] bool isReading() const { return m_readingChangeCount >= 0; }

    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] int expandedOrder() const override { return 60; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override { return QSizeF(1060, 300); }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    // Remembers the application in front as the paste target, reloads and focuses the pane.
    void activateTool(NotchController& controller) override;

    [[nodiscard]] ClipboardViewModel& viewModel() const { return *m_viewModel; }
    [[nodiscard]] const std::optional<FrontApplication>& pasteTarget() const {
        return m_pasteTarget;
    }
    [[nodiscard]] const QSet<QString>& excludedBundleIDs() const { return m_excludedBundleIDs; }
    // What the user is told while new copies cannot be saved (the store file is read-only, the
    // disk is full); none while saving works. Shown on the tile and in the compact pane.
    [[nodiscard]] const std::optional<QString>& storeProblem() const { return m_storeProblem; }
    // What the user is told when the last paste could not be typed into the window they came
    // from (the clip is on the clipboard all the same); none once a paste is typed again. Shown in
    // the compact pane and on the tile.
    [[nodiscard]] const std::optional<QString>& pasteProblem() const { return m_pasteProblem; }
    // What the user is told while copies made in other applications cannot be read at all (the
    // application runs on a Wayland compositor's clipboard, which only the window with the
    // keyboard sees): nothing is recorded, and the tile and both panes say so. None while they
    // can be read.
    [[nodiscard]] std::optional<QString> captureProblem() const;
    // Desktop entry ids whose copies are not recorded; takes effect at the next capture step.
    void setExcludedBundleIDs(const QSet<QString>& ids);
    // Takes the excluded applications from the settings (`clipboardExcludedBundleIDs`) and the
    // history's size limit (`clipboardMaximumItems`, from the next copy on).
    void applySettings(const Settings& settings);
    // Called after a paste; the host returns the notch to calm.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // One capture step (what each poll runs): starts reading a copy not yet read; the clip is
    // recorded when the read comes back.
    void capture();
    // Puts the clip on the pasteboard, closes the notch and pastes it into the target after a
    // short delay. Where nothing can be typed (keystrokes cannot be sent, no window to paste
    // into) the pane stays open and says so; where the keys could not be typed after all, the
    // pane opens again and says so.
    void paste(const ClipItem& clip);

signals:
    void excludedBundleIDsChanged();
    void storeProblemChanged();
    void pasteProblemChanged();

private:
    struct CapturedCopy;

    ClipboardModule(std::unique_ptr<ClipboardViewModel> viewModel, Pasteboard& pasteboard,
                    std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                    std::function<Date()> now, std::shared_ptr<ClipboardDesktop> desktop,
                    BackgroundExecutor readLane, QObject* parent);
    [[nodiscard]] static ClipboardViewModel::TrustQuery
    trustOf(const std::shared_ptr<ClipboardDesktop>& desktop);
    [[nodiscard]] static ClipboardViewModel::KeystrokeSending
    pastesOf(const std::shared_ptr<ClipboardDesktop>& desktop);
    void followSaveProblem();
    void setPasteProblem(const std::optional<QString>& problem);
    // The line the focused pane shows: why copies are not read, else why the last paste was
    // not typed.
    [[nodiscard]] std::optional<QString> paneNotice() const;

    // Reads a copy on the read lane, up to the capture decision.
    [[nodiscard]] static CapturedCopy readCopy(PasteboardReader& reader,
                                               std::function<bool()> isWanted,
                                               const std::optional<FrontApplication>& source,
                                               const QSet<QString>& excludedBundleIDs,
                                               bool isPaused, bool foundAtStart);
    void schedulePoll();
    void finishCapture(qint64 count, CapturedCopy copy);
    [[nodiscard]] std::optional<FrontApplication> frontApplication();

    Pasteboard& m_pasteboard;
    std::shared_ptr<PasteboardReader> m_reader;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    std::shared_ptr<ClipboardDesktop> m_desktop;
    QString m_displayName;
    std::unique_ptr<ClipboardViewModel> m_viewModel;
    QSet<QString> m_excludedBundleIDs;
    std::optional<FrontApplication> m_pasteTarget;
    // The change count of the last copy handled (recorded or passed over); none yet at first,
    // so that the copy found when the pasteboard began counting (count 0) is judged too.
    qint64 m_lastChangeCount = -1;
    // The change count of the copy being read; -1 while none is.
    qint64 m_readingChangeCount = -1;
    // The copy the reads are for, shared with the read lane: a read for another one stops.
    std::shared_ptr<std::atomic<qint64>> m_wantedChangeCount =
        std::make_shared<std::atomic<qint64>>(-1);
    bool m_hasBeenActive = false;
    // Who held the clipboard when the pasteboard last announced a copy, with that copy's count.
    std::optional<FrontApplication> m_sourceAtChange;
    qint64 m_sourceAtChangeCount = -1;
    // The change whose first reading gave nothing; the next poll reads it once more.
    qint64 m_unreadChangeCount = -1;
    std::optional<FrontApplication> m_lastOtherFront;
    std::optional<QString> m_storeProblem;
    std::optional<QString> m_pasteProblem;
    std::function<void()> m_onClose;
    // The notch the pane was last opened in, to open it again when a paste was not typed.
    QPointer<NotchController> m_controller;
    TaskHandle m_pollTask;
    TaskHandle m_pasteTask;
    // Last, so that it goes first: no read comes back to a module being destroyed.
    BackgroundRunner m_reads;
};

} // namespace orvel
