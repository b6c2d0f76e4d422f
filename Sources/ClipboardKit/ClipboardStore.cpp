/*
 * Reads and changes the clipboard history: clip and pinboard rows go through SQL on the connection
 * that connection() gives, while image payloads are separate files that the rows name. Apart from
 * prune(), a change begins with retryWriting(), runs its SQL inside inTransaction() and reports
 * the outcome to noteSave(), which keeps m_saveProblem. Files and rows are ordered so that a row
 * does not name a missing file: a payload is written before its row is inserted, and files are
 * removed only after the deletion of their rows has been saved. Recording a clip also prunes the
 * history down to m_budget.
 */
#include "ClipboardKit/ClipboardStore.h"

#include "ClipboardKit/ClipboardSearch.h"
#include "ClipboardKit/ClipboardStoreSchema.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/statvfs.h>

namespace orvel {

namespace {

using clipboardstore::clipColumns;
using clipboardstore::deleteById;
using clipboardstore::execute;
using clipboardstore::inTransaction;

constexpr const char* texts = "ClipboardKit";

// An absent value is bound as a typed null, which SQLite stores as NULL and readOptionalText()
// turns back into no value.
QVariant optionalText(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<QString> readOptionalText(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

QVariant dateValue(Date date) {
    // SQLite keeps NaN as NULL; NULL reads back as NaN.
    if (std::isnan(date.secondsSinceReference)) {
        return QVariant(QMetaType(QMetaType::Double));
    }
    return date.secondsSinceReference;
}

// Copies the doubles as raw bytes in the machine's own byte order, so four components make a blob
// of 32 bytes. The buffer can start uninitialized because the copy fills all of it.
QByteArray encodeComponents(const QList<double>& components) {
    QByteArray bytes(components.size() * static_cast<qsizetype>(sizeof(double)), Qt::Uninitialized);
    if (!bytes.isEmpty()) {
        std::memcpy(bytes.data(), components.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return bytes;
}

// The reverse of encodeComponents(). The integer division ignores a trailing partial value: a blob
// of 20 bytes gives two doubles and its last 4 bytes are not read, so the copy never runs past the
// blob.
QList<double> decodeComponents(const QByteArray& bytes) {
    QList<double> components(bytes.size() / static_cast<qsizetype>(sizeof(double)));
    if (!components.isEmpty()) {
        std::memcpy(components.data(), bytes.constData(),
                    static_cast<std::size_t>(components.size()) * sizeof(double));
    }
    return components;
}

// Reads columns by position, so the indices 0 to 9 must follow the order of clipColumns, as must
// the values in bindItem(). A kind this code does not know is read as text, so the row still
// appears in the history.
ClipItem itemFrom(const QSqlQuery& query) {
    ClipItem item;
    item.id = QUuid::fromString(query.value(0).toString());
    item.kind = fromRaw<ClipKind>(query.value(1).toString()).value_or(ClipKind::text);
    item.preview = query.value(2).toString();
    // A name in any other form than the store's own counts as no payload.
    item.payloadFile = readOptionalText(query.value(3));
    if (item.payloadFile && !isStorePayloadName(*item.payloadFile)) {
        item.payloadFile.reset();
    }
    item.inlineText = readOptionalText(query.value(4));
    item.sourceBundleID = readOptionalText(query.value(5));
    item.sourceAppName = readOptionalText(query.value(6));
    item.copiedAt = query.value(7).isNull() ? Date(std::numeric_limits<double>::quiet_NaN())
                                            : Date(query.value(7).toDouble());
    if (const auto pinboard = readOptionalText(query.value(8))) {
        item.pinboardID = QUuid::fromString(*pinboard);
    }
    item.byteCount = query.value(9).toLongLong();
    foldForSearch(item);
    return item;
}

// Binds by position: the ten values stand in the order of clipColumns and match the ten
// placeholders of the INSERT in record(). A new column needs a change in all of these places and
// in itemFrom().
void bindItem(QSqlQuery& query, const ClipItem& item) {
    query.addBindValue(upperCaseUuidText(item.id));
    query.addBindValue(rawText(item.kind));
    query.addBindValue(item.preview);
    query.addBindValue(optionalText(item.payloadFile));
    query.addBindValue(optionalText(item.inlineText));
    query.addBindValue(optionalText(item.sourceBundleID));
    query.addBindValue(optionalText(item.sourceAppName));
    query.addBindValue(dateValue(item.copiedAt));
    query.addBindValue(item.pinboardID ? QVariant(upperCaseUuidText(*item.pinboardID))
                                       : QVariant(QMetaType(QMetaType::QString)));
    query.addBindValue(static_cast<qlonglong>(item.byteCount));
}

} // namespace

// SQLite sorts NULL below every number, so with DESC the clips without a date come last. A query
// that fails gives an empty list.
QList<ClipItem> ClipboardStore::allItems() const {
    QList<ClipItem> items;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ") + clipColumns +
                    QStringLiteral(" FROM clips ORDER BY copiedAt DESC, rowid DESC"))) {
        return items;
    }
    while (query.next()) {
        items.append(itemFrom(query));
    }
    return items;
}

QList<Pinboard> ClipboardStore::pinboards() const {
    QList<Pinboard> result;
    QSqlQuery query(connection());
    // Rows are read once from first to last, so the driver need not keep earlier ones for going
    // back.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT id, name, colorRGBA, \"order\" FROM pinboards ORDER BY \"order\", rowid"))) {
        return result;
    }
    while (query.next()) {
        result.append({QUuid::fromString(query.value(0).toString()), query.value(1).toString(),
                       decodeComponents(query.value(2).toByteArray()),
                       query.value(3).toLongLong()});
    }
    return result;
}

ClipItem ClipboardStore::insert(const ClipItem& item, const std::optional<QByteArray>& payload) {
    return record(item, payload).stored;
}

ClipboardInsertion ClipboardStore::record(const ClipItem& item,
                                          const std::optional<QByteArray>& payload) {
    retryWriting();
    ClipItem stored = item;
    // Set only when this call has put a payload file in place, so that a failed insert knows
    // whether there is a file to take back.
    std::optional<QString> writtenPath;
    // A clip that is already stored keeps its payload file: writing would replace it.
    if (payload && !exists(item.id)) {
        const QString name = upperCaseUuidText(item.id);
        const QString path = QDir(m_payloadDirectory).filePath(name);
        // QSaveFile writes to a temporary file and gives it the final name only in commit(). If
        // opening fails or the write is short, commit() is not reached and no half-written payload
        // appears under the clip's name.
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) &&
                             file.write(*payload) == payload->size() && file.commit();
        if (written) {
            stored.payloadFile = name;
            // The size of the bytes written replaces the size the caller gave, because the budget
            // counts from this column.
            stored.byteCount = payload->size();
            writtenPath = path;
        } else {
            qCCritical(lcClipboardStore).noquote()
                << QStringLiteral("pano yükü yazılamadı: %1").arg(file.errorString());
        }
    }
    QString saveError;
    const bool saved = inTransaction(connection(), saveError, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO clips (") + clipColumns +
                      QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        bindItem(query, stored);
        return execute(query, saveError);
    });
    noteSave(saved, saveError);
    if (!saved && writtenPath) {
        // Nothing names the file now: keep no orphan.
        QFile::remove(*writtenPath);
        stored.payloadFile.reset();
        // Together with the reset name, this undoes the changes made for the payload, so the
        // returned clip does not point to the file just removed.
        stored.byteCount = item.byteCount;
    }
    // Runs whether or not the insert was saved. It can itself fail and set m_saveProblem, which is
    // why the result below reads that member last; `saved` still speaks of the insert alone.
    QList<QUuid> pruned = prune();
    // Folded here, on the store's thread, so that no search folds it on the interface thread.
    foldForSearch(stored);
    return {std::move(stored), saved, std::move(pruned), m_saveProblem};
}

bool ClipboardStore::exists(const QUuid& id) const {
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT 1 FROM clips WHERE id = ?"));
    query.addBindValue(upperCaseUuidText(id));
    return query.exec() && query.next();
}

// Has its own column list, so its indices differ from those in itemFrom(). Kind, preview and texts
// keep their default values: the entries serve for choosing clips and removing their files, not
// for showing or storing again. No folding is done, as there is no text to fold.
QList<ClipItem> ClipboardStore::budgetEntries() const {
    QList<ClipItem> items;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, payloadFile, copiedAt, pinboardID, byteCount FROM "
                                   "clips ORDER BY copiedAt DESC, rowid DESC"))) {
        return items;
    }
    while (query.next()) {
        ClipItem item;
        item.id = QUuid::fromString(query.value(0).toString());
        item.payloadFile = readOptionalText(query.value(1));
        // The same check as in itemFrom(), needed here too because prune() passes these names on
        // to removePayloadFiles().
        if (item.payloadFile && !isStorePayloadName(*item.payloadFile)) {
            item.payloadFile.reset();
        }
        item.copiedAt = query.value(2).isNull() ? Date(std::numeric_limits<double>::quiet_NaN())
                                                : Date(query.value(2).toDouble());
        if (const auto pinboard = readOptionalText(query.value(3))) {
            item.pinboardID = QUuid::fromString(*pinboard);
        }
        item.byteCount = query.value(4).toLongLong();
        items.append(item);
    }
    return items;
}

QList<QUuid> ClipboardStore::prune() {
    const QList<ClipItem> chosen = clipboardItemsToPrune(budgetEntries(), m_budget);
    if (chosen.isEmpty()) {
        return {};
    }
    QString error;
    // All the chosen clips go in one transaction, and all_of stops at the first deletion that
    // fails. With five clips chosen and the third failing, the last two are not tried and no
    // payload file is touched.
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        return std::ranges::all_of(
            chosen, [&](const ClipItem& item) { return deleteById(db, item.id, error); });
    });
    if (!saved) {
        // The clip just recorded may well be saved: only a failure is news here.
        noteSave(false, error);
        // No ids are returned, so a view following the result keeps showing the clips whose
        // removal was not saved.
        return {};
    }
    removePayloadFiles(chosen);
    qCInfo(lcClipboardStore, "pano budandı: %lld öğe", static_cast<long long>(chosen.size()));
    QList<QUuid> ids;
    ids.reserve(chosen.size());
    for (const ClipItem& item : chosen) {
        ids.append(item.id);
    }
    return ids;
}

bool ClipboardStore::deleteItem(const ClipItem& item) {
    retryWriting();
    QString error;
    // The payload the store names for the clip: the value given may predate the clip's saving
    // (a deletion asked right after the copy, before its payload name came back).
    ClipItem stored = item;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT payloadFile FROM clips WHERE id = ?"));
        query.addBindValue(upperCaseUuidText(item.id));
        if (!execute(query, error)) {
            return false;
        }
        // A row's payload name replaces the given one even when it is NULL. Without a row, the
        // name in the given item stands.
        if (query.next()) {
            stored.payloadFile = readOptionalText(query.value(0));
        }
        // Ends the SELECT, which may still be positioned on its row, before the same connection
        // deletes that row and closes the transaction.
        query.finish();
        return deleteById(db, item.id, error);
    });
    noteSave(saved, error);
    if (saved) {
        removePayloadFiles({stored});
    }
    return saved;
}

// No pinboard is written as NULL, which unfiles the clip. An id without a row changes nothing and
// is no error to SQLite, so true means that the statement was saved, not that a clip was found.
bool ClipboardStore::setPinboard(const std::optional<QUuid>& pinboardID, const ClipItem& item) {
    retryWriting();
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE clips SET pinboardID = ? WHERE id = ?"));
        query.addBindValue(pinboardID ? QVariant(upperCaseUuidText(*pinboardID))
                                      : QVariant(QMetaType(QMetaType::QString)));
        query.addBindValue(upperCaseUuidText(item.id));
        return execute(query, error);
    });
    noteSave(saved, error);
    return saved;
}

Pinboard ClipboardStore::createPinboard(const QString& name, const QList<double>& colorRGBA) {
    retryWriting();
    // The new board's position is the number of boards already stored: with boards at 0, 1 and 2
    // it gets 3. The count is read before the transaction begins.
    const Pinboard pinboard{QUuid::createUuid(), name, colorRGBA,
                            static_cast<std::int64_t>(pinboards().size())};
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO pinboards (id, name, colorRGBA, \"order\") VALUES (?, ?, ?, ?)"));
        query.addBindValue(upperCaseUuidText(pinboard.id));
        query.addBindValue(pinboard.name);
        query.addBindValue(encodeComponents(pinboard.colorRGBA));
        query.addBindValue(static_cast<qlonglong>(pinboard.order));
        return execute(query, error);
    });
    noteSave(saved, error);
    // The same value is returned whether or not the insert was saved; saveProblem() tells the
    // difference.
    return pinboard;
}

bool ClipboardStore::removeAll() {
    retryWriting();
    // Read before the DELETE, since the rows are what names the payload files to remove
    // afterwards.
    const QList<ClipItem> items = allItems();
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM clips"));
        return execute(query, error);
    });
    noteSave(saved, error);
    if (saved) {
        removePayloadFiles(items);
    }
    return saved;
}

// One line for a run of failed saves (a read-only file fails every copy), one when saving works
// again.
QString ClipboardStore::saveProblemReason() const {
    struct statvfs volume {};
    // The parent of the payload folder, which also holds the store file.
    const QString folder = QFileInfo(m_payloadDirectory).absolutePath();
    // A full disk is asked about before the read-only case, because it can also be why m_readOnly
    // is set; the other way round, it would be reported as a read-only store.
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) == 0 &&
        (volume.f_bavail == 0 || volume.f_favail == 0)) {
        return localized(texts, QStringLiteral("disk dolu"));
    }
    // For an in-memory store the file path is empty, so the existence test fails and only the
    // folder is judged.
    if (m_readOnly || !QFileInfo(folder).isWritable() ||
        (QFileInfo::exists(m_storeFilePath) && !QFileInfo(m_storeFilePath).isWritable())) {
        return localized(texts,
                         QStringLiteral("pano geçmişinin klasörü ya da dosyası salt okunur"));
    }
    return {};
}

// An engaged m_saveProblem marks a run of failures, and log lines are written only when that state
// changes: three failures followed by a success log one error and one recovery.
void ClipboardStore::noteSave(bool saved, const QString& error) {
    if (saved) {
        if (m_saveProblem) {
            m_saveProblem.reset();
            qCInfo(lcClipboardStore).noquote()
                << QStringLiteral("pano geçmişi yeniden kaydediliyor");
        }
        return;
    }
    if (!m_saveProblem) {
        qCCritical(lcClipboardStore).noquote()
            << QStringLiteral("pano geçmişi kaydedilemiyor: %1").arg(error);
    }
    // Worked out again at each failure, logged or not, so saveProblem() follows a cause that
    // changes during a run, such as a disk that fills up. The fallbacks below keep the text from
    // being empty.
    const QString reason = saveProblemReason();
    m_saveProblem = !reason.isEmpty()  ? reason
                    : !error.isEmpty() ? error
                                       : QStringLiteral("unknown error");
}

// Replaces the whole budget, including one given through setBudget(). Nothing is deleted here: a
// smaller limit takes effect at the next record() or prune().
void ClipboardStore::applySettings(const Settings& settings) {
    m_budget = ClipboardBudget::forMaximumItems(settings.clipboardMaximumItems);
}

} // namespace orvel
