#pragma once

#include "OrvelBase/Date.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <functional>

class QMimeData;
class QPixmap;
class QWidget;

namespace orvel {

class ShelfDesktop;

// One file on the shelf.
struct ShelfItem {
    // The identity for duplicates, removal, selection and list keys: the file's canonical URL
    // (absolute, clean, symbolic links resolved as far as they exist), so one file reached by two
    // paths is one item. A URL that names no local file keeps its own text.
    QString id;
    // The URL as it was given.
    QUrl url;
    // The last path component of `url`.
    QString name;
    Date addedAt;

    ShelfItem() = default;
    // Resolves `url` on the local file system, on the calling thread.
    ShelfItem(const QUrl& url, Date addedAt);
    // With the identity already resolved.
    ShelfItem(const QUrl& url, QString id, Date addedAt);

    // The canonical form `id` holds for `url`, on the local file system.
    [[nodiscard]] static QString canonicalID(const QUrl& url);
    // The same through `desktop`.
    [[nodiscard]] static QString canonicalID(ShelfDesktop& desktop, const QUrl& url);

    // What a drag out of the notch carries: the file's URL. Each call counts as one drag.
    [[nodiscard]] QMimeData* dragData() const;
    // Drags the item out as its file URL from `source`; the item stays on the shelf.
    void startDrag(QWidget* source, const QPixmap& preview) const;

    friend bool operator==(const ShelfItem&, const ShelfItem&) = default;
};

[[nodiscard]] std::size_t qHash(const ShelfItem& item, std::size_t seed = 0);

// What the shelf's views do with the shelf's files.
struct ShelfActions {
    // The icon of a file.
    std::function<QIcon(const ShelfItem&)> icon;
    std::function<void(const ShelfItem&)> open;
    std::function<void(const ShelfItem&)> reveal;
    std::function<void(const ShelfItem&)> remove;
    std::function<void()> clear;
    // Hands files to force delete; none hides the send.
    std::function<void(const QList<QUrl>&)> sendToForceDelete;
};

} // namespace orvel
