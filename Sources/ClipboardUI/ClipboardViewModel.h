#pragma once

#include "AXKit/Keystroke.h"
#include "ClipboardKit/ClipModel.h"
#include "ClipboardKit/ClipboardRecorder.h"
#include "ClipboardKit/ClipboardSearch.h"
#include "ClipboardKit/PastePayload.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class Scheduler;
class Pasteboard;
struct PasteboardContents;

// What goes on the pasteboard for a clip: one representation (text, a file, or the image bytes
// under their own type), plus the own-copy marker. `payloadBytes` is the image clip's payload,
// when it could be read.
[[nodiscard]] PasteboardContents
clipPasteboardContents(const ClipItem& clip, const std::optional<QByteArray>& payloadBytes);

// The image type of payload bytes by their signature: "image/png", "image/tiff", or none.
[[nodiscard]] std::optional<QString> imageMimeType(const QByteArray& bytes);

// The state behind the clipboard history's views: a snapshot of the store's clips and
// pinboards, the search and pinboard filter with their results, the selection, the pause switch
// the recorder reads, and the paste stack. Every observed field signals only when its value
// changes (changes made in place to the stack and the pause switch always signal); `changed()`
// follows every one of them. Interface thread only.
//
// The history lives with the `recorder`: every change to the store (a deletion, a pinboard, the
// budget) runs on its store's thread in the order asked, and the history is read there too; the
// interface thread never waits for the store. The model follows each change from what it did (a
// deletion or a pinboard at once, a recorded copy when the recorder says it was saved), never by
// reading the whole history again; a change the store could not save reads the history again so
// that the views show what is kept.
class ClipboardViewModel final : public QObject {
    Q_OBJECT

public:
    using TrustQuery = std::function<bool()>;
    // Types a keystroke into the application with that desktop entry id; true when sent.
    using KeystrokeSending = std::function<bool(const Keystroke&, const QString&)>;

    // `isTrusted` (asked on every use: may synthetic keystrokes be sent) and `sendKeystroke`
    // are required. Reads the history: empty until it is read. A store that cannot be opened is
    // a saveProblem() for good.
    ClipboardViewModel(ClipboardRecorder& recorder, Pasteboard& pasteboard, TrustQuery isTrusted,
                       KeystrokeSending sendKeystroke, QObject* parent = nullptr);
    ~ClipboardViewModel() override;

    [[nodiscard]] const QString& query() const { return m_query; }
    // Any assignment, equal or not, puts the selection back on the first result.
    void setQuery(const QString& query);
    [[nodiscard]] const std::optional<QUuid>& selectedPinboard() const {
        return m_selectedPinboard;
    }
    void setSelectedPinboard(const std::optional<QUuid>& pinboard);
    [[nodiscard]] qint64 selection() const { return m_selection; }
    void setSelection(qint64 selection);
    [[nodiscard]] bool isPaused() const { return m_recorder.isPaused(); }
    void setPaused(bool paused);
    void togglePaused();
    [[nodiscard]] const QList<ClipItem>& items() const { return m_items; }
    [[nodiscard]] const QList<Pinboard>& pinboards() const { return m_pinboards; }
    [[nodiscard]] const PasteStack& stack() const { return m_stack; }
    // Whether the store could not be opened: nothing is kept then.
    [[nodiscard]] bool isStoreUnavailable() const { return m_recorder.isStoreUnavailable(); }
    [[nodiscard]] bool isTrusted() const { return m_isTrusted(); }

    // The clips of the selected pinboard that match the query, newest first. Computed once per
    // change of the clips, the query or the pinboard (each clip's texts folded once while a
    // query stands), so views may ask for it on every rebuild.
    [[nodiscard]] const QList<ClipItem>& results() const;
    [[nodiscard]] std::optional<ClipItem> selectedItem() const;
    [[nodiscard]] QString pasteHint() const;
    [[nodiscard]] PasteStackCapability capability() const;
    [[nodiscard]] QString stackSummary() const;

    // Why the last change could not be saved (the store logs it); none while saving works.
    [[nodiscard]] const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    // That the last copy was passed over for its size; none once a later copy is recorded.
    [[nodiscard]] const std::optional<QString>& sizeNote() const { return m_sizeNote; }

    // Reads the store again and keeps the selection within the new results. The answer is
    // dropped when the model changed meanwhile (it already follows every change).
    void reload();
    // Follows one recorded clip without reading the store: the new clip takes its place in the
    // list, the pruned ones leave it, and the selection stays within the results. The list is
    // what reload() would read.
    void applyInsertion(const ClipboardInsertion& insertion);
    void moveSelection(qint64 step);
    void deleteItem(const ClipItem& clip);
    // Replaces the pasteboard's copy with the clip (one representation, marked as our own).
    void copyToPasteboard(const ClipItem& clip);
    // Files the selected clip on the pinboard at `index`; out-of-range indexes do nothing.
    void assign(qint64 index);
    void pushToStack(const ClipItem& clip);
    // Puts the stack's next clip on the pasteboard and, when trusted and a target is given,
    // types the paste shortcut into it. False when the stack is exhausted (the pasteboard is not
    // touched) or the keystroke could not be sent.
    bool advanceStack(const std::optional<QString>& bundleIdentifier);
    void clearStack();

signals:
    void queryChanged();
    void saveProblemChanged();
    void sizeNoteChanged();
    void selectedPinboardChanged();
    void selectionChanged();
    void pausedChanged();
    void itemsChanged();
    void pinboardsChanged();
    void stackChanged();
    void changed();

private:
    // Runs a change of the store (answering whether it was saved) on its thread, then follows
    // its outcome.
    void change(std::function<bool(ClipboardStore&)> write);
    void followChange(bool saved, const std::optional<QString>& problem);
    void followInsertion(const ClipboardInsertion& insertion);
    void setSaveProblem(const std::optional<QString>& problem);
    void setItems(QList<ClipItem> items);
    void setPinboards(QList<Pinboard> pinboards);
    void stackDidChange();
    void keepSelectionInResults();
    void resultsMayHaveChanged() { m_results.reset(); }

    QString m_query;
    std::optional<QUuid> m_selectedPinboard;
    qint64 m_selection = 0;
    QList<ClipItem> m_items;
    QList<Pinboard> m_pinboards;
    PasteStack m_stack;
    ClipboardRecorder& m_recorder;
    Pasteboard& m_pasteboard;
    TrustQuery m_isTrusted;
    KeystrokeSending m_sendKeystroke;
    mutable ClipboardSearchCache m_search;
    mutable std::optional<QList<ClipItem>> m_results;
    std::optional<QString> m_saveProblem;
    std::optional<QString> m_sizeNote;
    // Counts the changes the model made itself ahead of the store; a read of the history asked
    // before one of them is out of date when it comes back.
    quint64 m_localChanges = 0;
};

} // namespace orvel
