/*
 * Turns a URL into a shelf item and an item back into a drag. The id comes from resolving a local
 * path through a desktop object, unless the caller passes one in; the URL and the name keep the
 * form that was given, and the drag carries that URL.
 */
#include "NotchModules/Shelf/ShelfItem.h"

#include "NotchModules/Shelf/LocalShelfDesktop.h"
#include "OrvelCore/Usage.h"

#include <QDrag>
#include <QHash>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

namespace orvel {

namespace {

// The last component of the URL's path; a folder given with a trailing slash is named too.
QString lastComponent(const QUrl& url) {
    // `/a/docs/` yields `docs`; a path of slashes alone yields an empty name.
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

ShelfItem::ShelfItem(const QUrl& url, Date addedAt)
    : ShelfItem(url, canonicalID(url), addedAt) {}

ShelfItem::ShelfItem(const QUrl& url, QString id, Date addedAt)
    : id(std::move(id))
    , url(url)
    , name(lastComponent(url))
    , addedAt(addedAt) {}

QString ShelfItem::canonicalID(const QUrl& url) {
    LocalShelfDesktop local;
    return canonicalID(local, url);
}

QString ShelfItem::canonicalID(ShelfDesktop& desktop, const QUrl& url) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
        return url.toString(QUrl::FullyEncoded);
    }
    return QUrl::fromLocalFile(desktop.canonicalPath(url.toLocalFile()))
        .toString(QUrl::FullyEncoded);
}

QMimeData* ShelfItem::dragData() const {
    Usage::send(UsageEvent::shelfFileDragged);
    auto* data = new QMimeData;
    data->setUrls({url});
    return data;
}

void ShelfItem::startDrag(QWidget* source, const QPixmap& preview) const {
    auto* drag = new QDrag(source);
    drag->setMimeData(dragData());
    if (!preview.isNull()) {
        drag->setPixmap(preview);
        // The hot spot is the preview's centre in logical pixels: 80 by 80 at ratio 2 gives (20,
        // 20).
        drag->setHotSpot(QPoint(preview.width(), preview.height()) /
                         (2 * preview.devicePixelRatio()));
    }
    // Move is not offered, since the item stays on the shelf.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

// Hashes the same four fields that equality compares; keep the two in step.
std::size_t qHash(const ShelfItem& item, std::size_t seed) {
    return qHashMulti(seed, item.id, item.url, item.name, item.addedAt);
}

} // namespace orvel
