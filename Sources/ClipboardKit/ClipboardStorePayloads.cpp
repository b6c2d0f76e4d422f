#include "ClipboardKit/ClipboardStore.h"

#include "ClipboardKit/ClipboardStoreSchema.h"

#include "OrvelBase/Logging.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace orvel {

namespace {

using clipboardstore::deleteById;
using clipboardstore::inTransaction;

} // namespace

bool isStorePayloadName(const QString& name) {
    if (name.size() != 36) {
        return false;
    }
    const QUuid id = QUuid::fromString(name);
    return !id.isNull() && upperCaseUuidText(id) == name;
}

std::optional<QString>
ClipboardStore::payloadPath(const std::optional<QString>& payloadFile) const {
    if (!payloadFile || !isStorePayloadName(*payloadFile)) {
        return std::nullopt;
    }
    return QDir(m_payloadDirectory).filePath(*payloadFile);
}

std::optional<QString> ClipboardStore::payloadURL(const ClipItem& item) const {
    return payloadPath(item.payloadFile);
}

void ClipboardStore::removePayloadFiles(const QList<ClipItem>& items) const {
    for (const ClipItem& item : items) {
        if (const auto path = payloadPath(item.payloadFile)) {
            QFile::remove(*path);
        }
    }
}

// An image clip whose payload file is gone would only show a missing image. Files are written
// before their clip is saved, so only something outside the store removes one. A folder that
// cannot be listed says nothing about its files: then nothing is dropped.
void ClipboardStore::dropClipsWithoutPayload() {
    const QDir folder(m_payloadDirectory);
    if (!folder.isReadable()) {
        return;
    }
    const QStringList listed = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QSet<QString> present(listed.begin(), listed.end());
    QList<QUuid> gone;
    {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral(
                "SELECT id, payloadFile FROM clips WHERE payloadFile IS NOT NULL"))) {
            return;
        }
        while (query.next()) {
            const QString name = query.value(1).toString();
            if (isStorePayloadName(name) && !present.contains(name)) {
                gone.append(QUuid::fromString(query.value(0).toString()));
            }
        }
    }
    if (gone.isEmpty()) {
        return;
    }
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        return std::ranges::all_of(gone,
                                   [&](const QUuid& id) { return deleteById(db, id, error); });
    });
    if (saved) {
        qCWarning(lcClipboardStore).noquote()
            << "dropped" << gone.size() << "clips whose payload file is gone";
    } else {
        qCWarning(lcClipboardStore).noquote()
            << "could not drop" << gone.size() << "clips whose payload file is gone:" << error;
    }
}

// Payload files that no clip names are left by a process that ended between writing a payload
// and saving its clip, or between saving a deletion and removing the file. Only names in the
// store's own form (and QSaveFile's unfinished copies of them) are touched.
void ClipboardStore::sweepOrphanPayloads() const {
    QSet<QString> named;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT payloadFile FROM clips WHERE payloadFile IS NOT NULL"))) {
        return;
    }
    while (query.next()) {
        named.insert(query.value(0).toString());
    }
    const QDir folder(m_payloadDirectory);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString stem = name.section(u'.', 0, 0);
        const bool unfinishedCopy = name.size() > stem.size() && name.size() - stem.size() <= 8;
        const bool ours = isStorePayloadName(stem) && (name == stem || unfinishedCopy);
        if (ours && !(name == stem && named.contains(name))) {
            QFile::remove(folder.filePath(name));
        }
    }
}

} // namespace orvel
