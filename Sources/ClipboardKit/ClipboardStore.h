#pragma once

#include "ClipboardKit/ClipModel.h"
#include "ClipboardKit/ClipboardPruning.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

class QSqlDatabase;
class QThread;

namespace orvel {

struct Settings;

// Why the store could not be opened.
struct ClipboardStoreError {
    QString message;
};

// What recording one clip did: the clip as stored (when `saved`), and the ids of the clips the
// budget then removed, so a view can follow without reading the whole history again; with the
// store's saveProblem() as it stood afterwards.
struct ClipboardInsertion {
    ClipItem stored;
    bool saved = false;
    QList<QUuid> pruned;
    std::optional<QString> saveProblem;
};

// The clipboard history on disk: one SQLite file, "Clipboard.store", with the clips and the
// pinboards, and the "Clipboard" folder beside it with one payload file per image clip, named
// by the clip's upper-case id. Every change is one transaction. Everything handed out is a
// value. Used by one thread at a time: the one that opened it, or a lane's thread while it holds
// a ThreadConnection (an SQL connection serves only the thread that opened it). A change that
// cannot be saved is logged and kept in saveProblem(), never dropped in silence.
//
// The record change is saved before payload files are removed, and a payload written for a
// record that could not be saved is removed again, so a clip never outlives its image and no
// file outlives its clip beyond the one being written when the process dies (those are swept
// at the next opening). Payload names read from the file are trusted only in the form the
// store writes, so a damaged or crafted file cannot make it touch anything outside its folder.
class ClipboardStore final {
public:
    // How often a store that could only be opened for reading tries to write again, at a change.
    static constexpr std::chrono::milliseconds defaultWriteRetryInterval{30'000};

    // Opens (or creates) the store in `directory`, by default defaultDirectory(). A damaged store
    // file (not a database, corrupt pages, a failed quick check, a schema or payload names the
    // store did not write), or anything there that is not a regular file, is set aside as
    // "Clipboard.store.unreadable-<time>" and a fresh one started; so is whatever stands where the
    // payload folder belongs. A healthy store is never set aside: one this user may not read is
    // left as it is and the opening fails, saying so; one that cannot be written (a read-only
    // file or folder, a full disk, an I/O error) opens for reading, its new clips are not saved
    // (saveProblem says why) and writing is tried again at later changes. An image clip whose
    // payload file is gone is dropped.
    // `inMemory` keeps the records in memory only (for tests); payload files still go to disk.
    [[nodiscard]] static std::expected<std::unique_ptr<ClipboardStore>, ClipboardStoreError>
    open(const std::optional<QString>& directory = std::nullopt, bool inMemory = false);
    ~ClipboardStore();
    ClipboardStore(const ClipboardStore&) = delete;
    ClipboardStore& operator=(const ClipboardStore&) = delete;

    // "Orvel" in the XDG data folder (the temporary folder when there is none). Creates nothing.
    [[nodiscard]] static QString defaultDirectory();

    [[nodiscard]] QString payloadDirectory() const { return m_payloadDirectory; }
    // The store file ("Clipboard.store"); empty for an in-memory store.
    [[nodiscard]] QString storeFilePath() const { return m_storeFilePath; }
    // Where an unreadable store file found at opening was moved to.
    [[nodiscard]] std::optional<QString> setAsidePath() const { return m_setAsidePath; }
    // Why the last clip could not be saved: a read-only store file or folder, a full disk (in the
    // user's words), else the database's error; none once a save works again. Logged once per run
    // of failures. Set from the opening on when the store could be opened only for reading.
    [[nodiscard]] const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    // Whether the store file could be opened only for reading.
    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }

    // Newest copiedAt first; equal times: the later insertion first.
    [[nodiscard]] QList<ClipItem> allItems() const;
    // Ascending order.
    [[nodiscard]] QList<Pinboard> pinboards() const;
    // The payload file's path (whether it exists is not checked); none without a payload.
    [[nodiscard]] std::optional<QString> payloadURL(const ClipItem& item) const;

    // This thread's own connection to the store for as long as it lives, for the store's lane
    // when the store was opened on another thread; nothing on the thread that opened the store,
    // or when one is already open here.
    class ThreadConnection final {
    public:
        explicit ThreadConnection(const ClipboardStore& store);
        ~ThreadConnection();
        ThreadConnection(const ThreadConnection&) = delete;
        ThreadConnection& operator=(const ThreadConnection&) = delete;

    private:
        QString m_name;
    };

    // Stores a clip, with its payload written to its own file first, then prunes. Returns the
    // clip as stored.
    ClipItem insert(const ClipItem& item, const std::optional<QByteArray>& payload = std::nullopt);
    // The same, telling whether the clip was saved and which clips the pruning removed.
    ClipboardInsertion record(const ClipItem& item,
                              const std::optional<QByteArray>& payload = std::nullopt);
    // Deletes the clips that do not fit the budget, with their payload files; returns their ids.
    // Reads only what the budget needs, never the clips' texts.
    QList<QUuid> prune();
    // Deletes one clip (by id) and its payload file. False (and logged) when it could not be saved.
    bool deleteItem(const ClipItem& item);
    // Files the clip (by id) on a pinboard, or unfiles it with none. False (and logged) when it
    // could not be saved.
    bool setPinboard(const std::optional<QUuid>& pinboardID, const ClipItem& item);
    Pinboard createPinboard(const QString& name, const QList<double>& colorRGBA);
    // Deletes every clip, pinned ones included, with their payload files; pinboards stay. False
    // (and logged) when it could not be saved.
    bool removeAll();

    [[nodiscard]] ClipboardBudget budget() const { return m_budget; }
    void setBudget(const ClipboardBudget& budget) { m_budget = budget; }
    void setWriteRetryInterval(std::chrono::milliseconds interval) {
        m_writeRetryInterval = interval;
    }
    // The number of clips the user chose in the settings becomes the item budget.
    void applySettings(const Settings& settings);

private:
    ClipboardStore(QString connectionName, QString payloadDirectory, QString storeFilePath,
                   bool inMemory);

    // The connection of the calling thread.
    [[nodiscard]] QSqlDatabase connection() const;
    std::optional<QString> payloadPath(const std::optional<QString>& payloadFile) const;
    bool exists(const QUuid& id) const;
    // Every clip, in allItems() order, with only its id, payload, date, pinboard and size.
    QList<ClipItem> budgetEntries() const;
    void removePayloadFiles(const QList<ClipItem>& items) const;
    void dropClipsWithoutPayload();
    void sweepOrphanPayloads() const;
    void noteSave(bool saved, const QString& error);
    // Why saving fails, in the user's words, when the disk says: it is full, or the folder or
    // file is read-only; empty otherwise (the database's own error then tells).
    [[nodiscard]] QString saveProblemReason() const;
    void retryWriting();

    QString m_connectionName;
    QString m_payloadDirectory;
    QString m_storeFilePath;
    // What every connection opens: the file, or the shared in-memory database.
    QString m_databaseName;
    QString m_connectOptions;
    bool m_inMemory = false;
    // The file could only be opened for reading (a full disk, a read-only folder).
    bool m_readOnly = false;
    QElapsedTimer m_lastWriteAttempt;
    std::chrono::milliseconds m_writeRetryInterval = defaultWriteRetryInterval;
    QThread* m_openingThread = nullptr;
    std::optional<QString> m_setAsidePath;
    std::optional<QString> m_saveProblem;
    ClipboardBudget m_budget = ClipboardBudget::defaultBudget();
};

// Whether a payload name is in the form the store writes: an upper-case UUID text, which holds
// no separator and no "..".
[[nodiscard]] bool isStorePayloadName(const QString& name);

} // namespace orvel
