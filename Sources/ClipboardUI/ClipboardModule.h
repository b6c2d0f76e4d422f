#pragma once

#include "ClipboardKit/ClipModel.h"
#include "ClipboardKit/ClipboardRecorder.h"
#include "ClipboardUI/ClipboardDesktop.h"
#include "ClipboardUI/ClipboardPaneView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "ClipboardUI/FrontApplication.h"
#include "NotchKit/NotchModule.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class Pasteboard;
class PasteboardReader;
struct Settings;

// The clipboard history's notch module: while switched on, its `ClipboardRecorder` records each
// new copy (the copy is judged by the application that owned the clipboard when it was
// announced); it offers the history as a tile, a compact pane of the three newest clips and a
// focused pane from which a clip is pasted back into the application that was in front when the
// pane was opened. Off until the user switches it on. A copy this module made by putting a clip
// back is never recorded again. Interface thread only.
class ClipboardModule : public NotchModule {
    Q_OBJECT
public:
    static constexpr TimeInterval pollInterval = ClipboardRecorder::pollInterval;
    static constexpr TimeInterval pollTolerance = ClipboardRecorder::pollTolerance;
    static constexpr TimeInterval pasteDelay = 0.12;

    // `pasteboard` announces copies and takes the clips put back; the recorder reads each copy
    // through `reader` on `readLane` (a serial lane of the process's pool when empty) and keeps
    // the store `openStore` opens on `storeThread` (a thread of its own when empty), never on the
    // interface thread. While the store cannot be opened, copies are not read and the tile says
    // so.
    ClipboardModule(ClipboardStoreOpening openStore, Pasteboard& pasteboard,
                    std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                    std::function<Date()> now, std::shared_ptr<ClipboardDesktop> desktop,
                    BackgroundExecutor readLane = {}, BackgroundExecutor storeThread = {},
                    QObject* parent = nullptr);
    ~ClipboardModule() override;

    [[nodiscard]] QString id() const override { return QStringLiteral("clipboard"); }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] bool isPolling() const { return m_recorder.isWatching(); }
    // Whether a copy is being read (its result not yet back).
    [[nodiscard]] bool isReading() const { return m_recorder.isReading(); }

    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] int expandedOrder() const override { return 60; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override { return QSizeF(1060, 300); }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    // Remembers the application in front as the paste target, reloads and focuses the pane.
    void activateTool(NotchController& controller) override;

    [[nodiscard]] ClipboardViewModel& viewModel() const { return *m_viewModel; }
    [[nodiscard]] ClipboardRecorder& recorder() { return m_recorder; }
    [[nodiscard]] const std::optional<FrontApplication>& pasteTarget() const {
        return m_pasteTarget;
    }
    [[nodiscard]] const QSet<QString>& excludedBundleIDs() const {
        return m_recorder.excludedBundleIDs();
    }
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
    // What the panes say of the way copies arrive: that the compositor's clipboard stopped
    // serving and copies come through XWayland meanwhile, or else that copies made in Wayland
    // windows arrive only later (XWayland's bridge is the only way they reach the application,
    // and the compositor holds them back); none elsewhere.
    [[nodiscard]] std::optional<QString> captureNote() const;
    // Desktop entry ids whose copies are not recorded; takes effect at the next capture step.
    void setExcludedBundleIDs(const QSet<QString>& ids);
    // Takes the excluded applications from the settings (`clipboardExcludedBundleIDs`) and the
    // history's size limit (`clipboardMaximumItems`, from the next copy on).
    void applySettings(const Settings& settings);
    // Called after a paste; the host returns the notch to calm.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // One capture step (what each poll runs): starts reading a copy not yet read; the clip is
    // recorded when the read comes back.
    void capture() { m_recorder.capture(); }
    // Puts the clip on the pasteboard, closes the notch and pastes it into the target after a
    // short delay. Where nothing can be typed (keystrokes cannot be sent, no window to paste
    // into) the pane stays open and says so; where the keys could not be typed after all, the
    // pane opens again and says so.
    void paste(const ClipItem& clip);

signals:
    void excludedBundleIDsChanged();
    void storeProblemChanged();
    void pasteProblemChanged();
    void captureNoteChanged();

private:
    [[nodiscard]] static ClipboardViewModel::TrustQuery
    trustOf(const std::shared_ptr<ClipboardDesktop>& desktop);
    [[nodiscard]] static ClipboardViewModel::KeystrokeSending
    pastesOf(const std::shared_ptr<ClipboardDesktop>& desktop);
    void followSaveProblem();
    void setPasteProblem(const std::optional<QString>& problem);
    // What the compact pane shows now.
    [[nodiscard]] ClipboardPaneSnapshot paneSnapshot() const;
    // The line the focused pane shows: why copies are not read, else why the last paste was
    // not typed.
    [[nodiscard]] std::optional<QString> paneNotice() const;
    // That copies made in Wayland windows arrive late, where they do.
    [[nodiscard]] std::optional<QString> lateNote() const;

    [[nodiscard]] std::optional<FrontApplication> frontApplication();

    Pasteboard& m_pasteboard;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    std::shared_ptr<ClipboardDesktop> m_desktop;
    QString m_displayName;
    // Before the model, which follows it and goes first.
    ClipboardRecorder m_recorder;
    std::unique_ptr<ClipboardViewModel> m_viewModel;
    std::optional<FrontApplication> m_pasteTarget;
    std::optional<FrontApplication> m_lastOtherFront;
    std::optional<QString> m_storeProblem;
    std::optional<QString> m_pasteProblem;
    std::function<void()> m_onClose;
    // The notch the pane was last opened in, to open it again when a paste was not typed.
    QPointer<NotchController> m_controller;
    TaskHandle m_pasteTask;
};

} // namespace orvel
