/*
 * Keeps the clipboard history as the panes show it (clips, pinboards, query, selection, paste
 * stack) and turns a clip back into pasteboard contents. Deleting a clip or assigning it to a
 * pinboard changes the lists here first, then sends the write through the recorder's lane; if the
 * store did not save it, the history is read again. A counter of local changes lets the answer of
 * an outdated read be dropped. New copies arrive from the recorder's signals and are merged in
 * place. Setters emit their own signal and then the general one, and only after the cached results
 * have been marked as outdated.
 */
#include "ClipboardUI/ClipboardViewModel.h"

#include "AXKit/Keystroke.h"
#include "ClipboardKit/CaptureDecision.h"
#include "ClipboardKit/ClipboardSearch.h"
#include "ClipboardKit/ClipboardStore.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardContents.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr const char* texts = "ClipboardUI";

const QString plainTextType = QStringLiteral("text/plain");
const QString utf8TextType = QStringLiteral("text/plain;charset=utf-8");
const QString uriListType = QStringLiteral("text/uri-list");
// What GNOME's and other desktops' file managers paste files from.
const QString gnomeFilesType = QStringLiteral("x-special/gnome-copied-files");

// The same UTF-8 bytes go under both names, so a reader that asks for either type gets the text.
void putText(PasteboardContents& contents, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    contents.set(utf8TextType, bytes);
    contents.set(plainTextType, bytes);
}

} // namespace

// Judges the format by the leading bytes alone. Anything but PNG or TIFF, empty data included,
// gives none, and the caller then falls back to text.
std::optional<QString> imageMimeType(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) {
        return QStringLiteral("image/png");
    }
    // The two TIFF byte orders. The literal macro takes its length from the array, so the zero
    // byte inside counts and all four bytes are compared.
    if (bytes.startsWith(QByteArrayLiteral("II*\0")) ||
        bytes.startsWith(QByteArrayLiteral("MM\0*"))) {
        return QStringLiteral("image/tiff");
    }
    return std::nullopt;
}

PasteboardContents clipPasteboardContents(const ClipItem& clip,
                                          const std::optional<QByteArray>& payloadBytes) {
    PasteboardContents contents;
    const ClipPasteboardPayload payload = clipboardPasteboardPayload(clip);
    switch (payload.kind) {
    case ClipPasteboardPayload::Kind::text:
        putText(contents, payload.text);
        break;
    case ClipPasteboardPayload::Kind::fileURL: {
        // The files that are still there go back as one list; with none left, the paths as text.
        QList<QByteArray> urls;
        // Paths that no longer exist are left out: of three files with one deleted, two URLs go
        // back.
        for (const QString& path : payload.filePaths) {
            if (QFileInfo::exists(path)) {
                urls.append(QUrl::fromLocalFile(path).toEncoded());
            }
        }
        if (!urls.isEmpty()) {
            QByteArray list;
            for (const QByteArray& url : urls) {
                // The uri-list format ends each line with CR LF, the last one included.
                list += url + "\r\n";
            }
            contents.set(uriListType, list);
            contents.set(gnomeFilesType, "copy\n" + urls.join('\n'));
        } else {
            putText(contents, payload.filePaths.join(u'\n'));
        }
        break;
    }
    case ClipPasteboardPayload::Kind::image: {
        // None both when the payload could not be read and when its format is not recognised. A
        // type therefore implies that there are bytes, which the dereference below relies on.
        const std::optional<QString> type =
            payloadBytes ? imageMimeType(*payloadBytes) : std::nullopt;
        if (type) {
            contents.set(*type, *payloadBytes);
        } else {
            putText(contents, clip.inlineText.value_or(clip.preview));
        }
        break;
    }
    }
    // Set after the switch, so text, files and images all carry the mark of the application's own
    // copy.
    contents.set(ClipboardOwnCopy::mimeType, QByteArrayLiteral("1"));
    return contents;
}

ClipboardViewModel::ClipboardViewModel(ClipboardRecorder& recorder, Pasteboard& pasteboard,
                                       TrustQuery isTrusted, KeystrokeSending sendKeystroke,
                                       QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_pasteboard(pasteboard)
    , m_isTrusted(std::move(isTrusted))
    , m_sendKeystroke(std::move(sendKeystroke)) {
    assertInterfaceThread();
    connect(&m_recorder, &ClipboardRecorder::recorded, this,
            [this](const ClipboardInsertion& insertion) { followInsertion(insertion); });
    const auto followUnavailable = [this] {
        if (const std::optional<QString>& reason = m_recorder.unavailableReason()) {
            setSaveProblem(*reason);
        }
    };
    connect(&m_recorder, &ClipboardRecorder::storeUnavailable, this, followUnavailable);
    // Said once, whatever number of large copies were passed over since the last one kept.
    connect(&m_recorder, &ClipboardRecorder::passedOverTooLarge, this, [this] {
        if (!m_sizeNote) {
            m_sizeNote = localized(texts, QStringLiteral("Son kopya kaydedilmedi: saklanamayacak "
                                                         "kadar büyük"));
            emit sizeNoteChanged();
        }
    });
    // Run once by hand, because the recorder may already have found the store unavailable before
    // the signal was connected.
    followUnavailable();
    reload();
}

ClipboardViewModel::~ClipboardViewModel() = default;

// The selection returns to the first result even when the query is unchanged. While the query's
// own signals run, the old selection is still in place: with selection 5 and two new results,
// `selectedItem()` gives none until the last line sets 0.
void ClipboardViewModel::setQuery(const QString& query) {
    assertInterfaceThread();
    if (m_query != query) {
        m_query = query;
        resultsMayHaveChanged();
        emit queryChanged();
        emit changed();
    }
    setSelection(0);
}

void ClipboardViewModel::setSelectedPinboard(const std::optional<QUuid>& pinboard) {
    assertInterfaceThread();
    if (m_selectedPinboard != pinboard) {
        m_selectedPinboard = pinboard;
        resultsMayHaveChanged();
        emit selectedPinboardChanged();
        emit changed();
    }
    setSelection(0);
}

// Takes any number without a range check; `selectedItem()` answers none for one outside the
// results.
void ClipboardViewModel::setSelection(qint64 selection) {
    assertInterfaceThread();
    if (m_selection != selection) {
        m_selection = selection;
        emit selectionChanged();
        emit changed();
    }
}

void ClipboardViewModel::setPaused(bool paused) {
    assertInterfaceThread();
    if (m_recorder.isPaused() != paused) {
        togglePaused();
    }
}

// The paused state lives in the recorder alone. `setPaused` comes through here too, so both ways
// emit the same signals.
void ClipboardViewModel::togglePaused() {
    assertInterfaceThread();
    m_recorder.setPaused(!m_recorder.isPaused());
    emit pausedChanged();
    emit changed();
}

// An equal list emits nothing, so a reload that finds no difference causes no redraw. Callers must
// pass a changed copy: editing `m_items` first would make the comparison equal and lose the
// signals.
void ClipboardViewModel::setItems(QList<ClipItem> items) {
    if (m_items != items) {
        m_items = std::move(items);
        resultsMayHaveChanged();
        emit itemsChanged();
        emit changed();
    }
}

// The results are left alone, since they depend on the clips, the query and the selected
// pinboard's id, not on this list.
void ClipboardViewModel::setPinboards(QList<Pinboard> pinboards) {
    if (m_pinboards != pinboards) {
        m_pinboards = std::move(pinboards);
        emit pinboardsChanged();
        emit changed();
    }
}

void ClipboardViewModel::stackDidChange() {
    emit stackChanged();
    emit changed();
}

// Searches only when no result is cached, so each change to the clips, the query or the selected
// pinboard has to mark the cache as outdated. The reference points into that cache; copy a clip
// that is needed beyond the next change.
const QList<ClipItem>& ClipboardViewModel::results() const {
    if (!m_results) {
        m_results = m_search.results(m_items, m_query, m_selectedPinboard);
    }
    return *m_results;
}

std::optional<ClipItem> ClipboardViewModel::selectedItem() const {
    const QList<ClipItem>& found = results();
    if (m_selection < 0 || m_selection >= found.size()) {
        return std::nullopt;
    }
    return found.at(m_selection);
}

// Trust is asked anew at each call. The wording matches `advanceStack`, which types the paste only
// when trusted and otherwise leaves the clip on the clipboard.
QString ClipboardViewModel::pasteHint() const {
    return m_isTrusted() ? localized(texts, QStringLiteral("yapıştır"))
                         : localized(texts, QStringLiteral("panoya al"));
}

PasteStackCapability ClipboardViewModel::capability() const {
    return pasteStackCapability(m_isTrusted());
}

QString ClipboardViewModel::stackSummary() const {
    if (m_stack.isEmpty()) {
        return {};
    }
    return localizedFormat(texts, QStringLiteral("Yığında %lld öğe · %@"),
                           {m_stack.remaining(), explanation(capability())});
}

// Reads the whole history in one job on the recorder's lane and applies it when the answer comes
// back.
void ClipboardViewModel::reload() {
    assertInterfaceThread();
    struct History {
        QList<ClipItem> items;
        QList<Pinboard> pinboards;
        std::optional<QString> saveProblem;
    };
    // A store that could only be opened for reading says why from the start, before any copy.
    m_recorder.lane().run(
        [](ClipboardStore& store) {
            return History{store.allItems(), store.pinboards(), store.saveProblem()};
        },
        [self = QPointer<ClipboardViewModel>(this), asked = m_localChanges](History history) {
            if (!self || asked != self->m_localChanges) {
                return;
            }
            self->setSaveProblem(history.saveProblem);
            self->setItems(std::move(history.items));
            self->setPinboards(std::move(history.pinboards));
            self->keepSelectionInResults();
        });
}

// Runs `write` on the store's lane, so it must capture what it needs by value and not touch the
// model. The save problem is read in the same job, so it belongs to this write.
void ClipboardViewModel::change(std::function<bool(ClipboardStore&)> write) {
    struct Outcome {
        bool saved = false;
        std::optional<QString> problem;
    };
    m_recorder.lane().run(
        [write = std::move(write)](ClipboardStore& store) {
            const bool saved = write(store);
            return Outcome{saved, store.saveProblem()};
        },
        [self = QPointer<ClipboardViewModel>(this)](const Outcome& outcome) {
            if (self) {
                self->followChange(outcome.saved, outcome.problem);
            }
        });
}

void ClipboardViewModel::followChange(bool saved, const std::optional<QString>& problem) {
    setSaveProblem(problem);
    if (!saved) {
        // The model went ahead of the store: show what the store kept.
        ++m_localChanges;
        // The counter was raised first, so answers to earlier reloads no longer match, while this
        // one notes the new number and can be applied.
        reload();
    }
}

void ClipboardViewModel::followInsertion(const ClipboardInsertion& insertion) {
    setSaveProblem(insertion.saveProblem);
    // A later copy was kept: what was said of the large one is past.
    if (m_sizeNote) {
        m_sizeNote.reset();
        emit sizeNoteChanged();
    }
    applyInsertion(insertion);
}

void ClipboardViewModel::setSaveProblem(const std::optional<QString>& problem) {
    if (m_saveProblem != problem) {
        m_saveProblem = problem;
        emit saveProblemChanged();
    }
}

void ClipboardViewModel::applyInsertion(const ClipboardInsertion& insertion) {
    assertInterfaceThread();
    // A clip that was not saved may still come with pruned ones, and those have to leave the list.
    if (!insertion.saved && insertion.pruned.isEmpty()) {
        return;
    }
    if (insertion.saved) {
        // The store's order: newest first, a later insertion before an equal date, and clips
        // without a date last.
        const double seconds = insertion.stored.copiedAt.secondsSinceReference;
        // Finds the first clip the new one goes in front of. With dates 30, 20, 10 and none, a new
        // 20 lands before the old 20, and a new clip without a date lands before the undated one.
        // NaN stands for a missing date and is tested explicitly, because comparing with it is
        // always false. When nothing matches, the clip goes to the end.
        const auto before = [&](const ClipItem& item) {
            const double other = item.copiedAt.secondsSinceReference;
            if (std::isnan(seconds)) {
                return std::isnan(other);
            }
            return std::isnan(other) || other <= seconds;
        };
        const auto place = std::ranges::find_if(m_items, before);
        m_items.insert(place - m_items.begin(), insertion.stored);
    }
    // The clip just stored may be among them, when it is older than all it had to fit in.
    if (!insertion.pruned.isEmpty()) {
        const QSet<QUuid> pruned(insertion.pruned.cbegin(), insertion.pruned.cend());
        m_items.removeIf([&](const ClipItem& item) { return pruned.contains(item.id); });
    }
    resultsMayHaveChanged();
    emit itemsChanged();
    emit changed();
    keepSelectionInResults();
}

// Only ever lowers the selection: with selection 4 and three results left it becomes 2. An empty
// list gives 0, not -1.
void ClipboardViewModel::keepSelectionInResults() {
    const qint64 highest = std::max<qint64>(results().size() - 1, 0);
    if (m_selection > highest) {
        setSelection(highest);
    }
}

void ClipboardViewModel::moveSelection(qint64 step) {
    assertInterfaceThread();
    const qint64 count = results().size();
    // Handled apart because the clamp below would get an upper bound of -1, under its lower bound,
    // which `std::clamp` does not allow.
    if (count == 0) {
        setSelection(0);
        return;
    }
    // Stops at the ends without wrapping: from 1 a step of -3 gives 0, and from the last result a
    // step of 1 stays there.
    setSelection(std::clamp<qint64>(m_selection + step, 0, count - 1));
}

void ClipboardViewModel::deleteItem(const ClipItem& clip) {
    assertInterfaceThread();
    // A copy first: `clip` may be one of the items about to be replaced.
    const ClipItem deleted = clip;
    // Raised before the list changes, so a reload already under way cannot bring the clip back.
    ++m_localChanges;
    QList<ClipItem> items = m_items;
    items.removeIf([&](const ClipItem& item) { return item.id == deleted.id; });
    setItems(std::move(items));
    keepSelectionInResults();
    change([deleted](ClipboardStore& store) { return store.deleteItem(deleted); });
}

// An image whose file is missing or cannot be opened leaves `bytes` empty, and the clip then goes
// out as text.
void ClipboardViewModel::copyToPasteboard(const ClipItem& clip) {
    assertInterfaceThread();
    std::optional<QByteArray> bytes;
    if (clip.kind == ClipKind::image) {
        const std::optional<QString> path = m_recorder.payloadPath(clip);
        if (path) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
            }
        }
    }
    m_pasteboard.write(clipPasteboardContents(clip, bytes));
}

// `index` is a position in the pinboard list; one out of range, or no selected clip, changes
// nothing. The selected clip is held as a copy because replacing the items renews the results.
void ClipboardViewModel::assign(qint64 index) {
    assertInterfaceThread();
    const std::optional<ClipItem> selected = selectedItem();
    if (!selected || index < 0 || index >= m_pinboards.size()) {
        return;
    }
    Usage::send(UsageEvent::clipboardPinned);
    const QUuid pinboard = m_pinboards.at(index).id;
    ++m_localChanges;
    QList<ClipItem> items = m_items;
    for (ClipItem& item : items) {
        if (item.id == selected->id) {
            item.pinboardID = pinboard;
        }
    }
    setItems(std::move(items));
    // With a pinboard selected, the clip may just have left the results and the selection may
    // point past their end.
    keepSelectionInResults();
    change([pinboard, clip = *selected](ClipboardStore& store) {
        return store.setPinboard(pinboard, clip);
    });
}

void ClipboardViewModel::pushToStack(const ClipItem& clip) {
    assertInterfaceThread();
    m_stack.push(clip);
    stackDidChange();
}

// False means the stack was empty or the keystroke could not be sent. Without trust or a target
// application the clip is only put on the clipboard, and that counts as success.
bool ClipboardViewModel::advanceStack(const std::optional<QString>& bundleIdentifier) {
    assertInterfaceThread();
    const std::optional<ClipItem> next = m_stack.advance();
    if (!next) {
        return false;
    }
    stackDidChange();
    // Has to come before the keystroke, since the target reads the clipboard as soon as it
    // receives the paste.
    copyToPasteboard(*next);
    if (m_isTrusted() && bundleIdentifier) {
        return m_sendKeystroke(Keystroke::paste, *bundleIdentifier);
    }
    return true;
}

void ClipboardViewModel::clearStack() {
    assertInterfaceThread();
    m_stack.clear();
    stackDidChange();
}

} // namespace orvel
