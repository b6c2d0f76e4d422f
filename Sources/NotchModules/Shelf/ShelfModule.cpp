#include "NotchModules/Shelf/ShelfModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Shelf/LocalShelfDesktop.h"
#include "NotchModules/Shelf/ShelfExpandedView.h"
#include "NotchModules/Shelf/ShelfFocusedView.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Typography.h"
#include "Platform/Workspace/FileRevealer.h"
#include "Platform/Workspace/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QSet>

namespace orvel {

namespace {

const char* const module = "NotchModules";
const QString shelfID = QStringLiteral("shelf");

// Puts `shown` where `current` stands (at the end when there is none yet) and makes it current.
void replaceText(QHBoxLayout* layout, NotchText*& current, NotchText* shown) {
    if (current != nullptr) {
        // The layout hands back the old item, which is ours to delete.
        delete layout->replaceWidget(current, shown);
        current->hide();
        current->deleteLater();
        if (layout->parentWidget()->isVisible()) {
            shown->show();
        }
    } else {
        layout->addWidget(shown);
    }
    current = shown;
}

// The tray and the count beside the calm notch; the count follows the shelf.
class ShelfGlyphView final : public QWidget {
public:
    ShelfGlyphView(ShelfModule& shelf, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("shelf.glyph"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        layout->addWidget(new NotchSymbol(QStringLiteral("tray.full.fill"), 10, Qt::white,
                                          OvSymbolWeight::regular, this));
        const QPointer<ShelfModule> watched(&shelf);
        const auto follow = [this, watched] {
            if (watched) {
                setCount(watched->items().size());
            }
        };
        connect(&shelf, &ShelfModule::itemsChanged, this, follow);
        follow();
    }

private:
    void setCount(qsizetype count) {
        auto* shown = new NotchText(QString::number(count), ovSystemFont(10, QFont::Medium),
                                    Qt::white, 1, 1.0, this);
        shown->setObjectName(QStringLiteral("shelf.glyph.count"));
        replaceText(static_cast<QHBoxLayout*>(layout()), m_count, shown);
        setAccessibleName(localizedFormat(module, QStringLiteral("%lld dosya"),
                                          {static_cast<std::int64_t>(count)}));
    }

    NotchText* m_count = nullptr;
};

// The hint of a drop: "Rafa eklendi" and the count now on the shelf.
class ShelfHintView final : public QWidget {
public:
    ShelfHintView(ShelfModule& shelf, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("shelf.hint"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(new NotchSymbol(QStringLiteral("tray.and.arrow.down.fill"), 12,
                                          QColor(0x0a, 0x84, 0xff), OvSymbolWeight::regular, this));
        auto* title = new NotchText(localized(module, QStringLiteral("Rafa eklendi")),
                                    ovSystemFont(12), Qt::white, 1, 1.0, this);
        title->setObjectName(QStringLiteral("shelf.hint.title"));
        layout->addWidget(title);
        m_shelf = &shelf;
        m_countSlot = layout;
        connect(&shelf, &ShelfModule::itemsChanged, this, [this] { showCount(); });
        showCount();
    }

private:
    void showCount() {
        if (!m_shelf) {
            return;
        }
        auto* count =
            new NotchText(localizedFormat(module, QStringLiteral("· %lld dosya"),
                                          {static_cast<std::int64_t>(m_shelf->items().size())}),
                          ovSystemFont(12), QColor(255, 255, 255, 140), 1, 1.0, this);
        count->setObjectName(QStringLiteral("shelf.hint.count"));
        replaceText(m_countSlot, m_count, count);
        // The files of the latest drop that the shelf had no room for.
        const int notFitted = m_shelf->lastNotFitted();
        if (notFitted > 0) {
            auto* overflow =
                new NotchText(localizedFormat(module, QStringLiteral("· %lld sığmadı"),
                                              {static_cast<std::int64_t>(notFitted)}),
                              ovSystemFont(12), QColor(255, 255, 255, 140), 1, 1.0, this);
            overflow->setObjectName(QStringLiteral("shelf.hint.notFitted"));
            replaceText(m_countSlot, m_notFitted, overflow);
        } else if (m_notFitted != nullptr) {
            m_countSlot->removeWidget(m_notFitted);
            m_notFitted->hide();
            m_notFitted->deleteLater();
            m_notFitted = nullptr;
        }
    }

    QPointer<ShelfModule> m_shelf;
    QHBoxLayout* m_countSlot;
    NotchText* m_count = nullptr;
    NotchText* m_notFitted = nullptr;
};

// The last component of the URL's path; a folder given with a trailing slash is named too.
QString lastPathComponent(const QUrl& url) {
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

ShelfModule::Item::Item(const QUrl& url, Date addedAt)
    : Item(url, canonicalID(url), addedAt) {}

ShelfModule::Item::Item(const QUrl& url, QString id, Date addedAt)
    : id(std::move(id))
    , url(url)
    , name(lastPathComponent(url))
    , addedAt(addedAt) {}

std::size_t qHash(const ShelfModule::Item& item, std::size_t seed) {
    return qHashMulti(seed, item.id, item.url, item.name, item.addedAt);
}

QString ShelfModule::canonicalID(const QUrl& url) {
    LocalShelfDesktop local;
    return canonicalID(local, url);
}

QString ShelfModule::canonicalID(ShelfDesktop& desktop, const QUrl& url) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
        return url.toString(QUrl::FullyEncoded);
    }
    return QUrl::fromLocalFile(desktop.canonicalPath(url.toLocalFile()))
        .toString(QUrl::FullyEncoded);
}

ShelfModule::ShelfModule(Scheduler& scheduler, std::function<Date()> now, Services services,
                         QObject* parent)
    : NotchModule(true, parent)
    , m_scheduler(scheduler)
    , m_now(now ? std::move(now) : std::function<Date()>([] {
        return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
    }))
    , m_services(std::move(services))
    , m_displayName(localized(module, QStringLiteral("Dosya rafı")))
    , m_lane(scheduler, m_services.lane ? m_services.lane : serialBackgroundExecutor()) {
    Q_ASSERT(m_services.desktop && m_services.workspace && m_services.revealer);
    if (!m_services.icon) {
        m_services.icon = [](const QString& path) {
            static const QFileIconProvider provider;
            return provider.icon(QFileInfo(path));
        };
    }
}

ShelfModule::~ShelfModule() = default;

QString ShelfModule::id() const {
    return shelfID;
}

void ShelfModule::deactivate() {
    m_eventClear.cancel();
    setPendingEvent(std::nullopt);
}

QWidget* ShelfModule::glyphView(QWidget* parent) {
    return new ShelfGlyphView(*this, parent);
}

QWidget* ShelfModule::eventView(QWidget* parent) {
    return new ShelfHintView(*this, parent);
}

QWidget* ShelfModule::expandedView(QWidget* parent) {
    return new ShelfExpandedView(*this, parent);
}

QWidget* ShelfModule::focusedView(QWidget* parent) {
    return new ShelfFocusedView(*this, m_onSendToForceDelete, parent);
}

std::optional<NotchToolDescriptor> ShelfModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("paperclip");
    descriptor.tint = NotchToolTint::amber;
    descriptor.order = 50;
    return descriptor;
}

QString ShelfModule::toolMeta() const {
    if (m_items.isEmpty()) {
        return localized(module, QStringLiteral("Sürükle-bırak dosya rafı"));
    }
    return localizedFormat(module, QStringLiteral("%lld dosya bekliyor"),
                           {static_cast<std::int64_t>(m_items.size())});
}

void ShelfModule::add(const QList<QUrl>& urls, std::function<void(Drop)> done) {
    // Checked on the lane against the shelf as the call begins and against the call's own
    // earlier files, all in the canonical form, so a file dropped twice in one drop is one item;
    // checked again against the shelf as it is when the answer arrives.
    QSet<QString> known;
    for (const Item& item : m_items) {
        known.insert(item.id);
    }
    const int capacity = m_capacity;
    m_lane.run(
        [desktop = m_services.desktop, urls, known = std::move(known), capacity]() mutable {
            std::pair<QList<Resolved>, int> drop{{}, 0};
            auto& [files, notFitted] = drop;
            for (qsizetype index = 0; index < urls.size(); ++index) {
                if (files.size() >= capacity) {
                    notFitted = static_cast<int>(urls.size() - index);
                    break;
                }
                QString id = canonicalID(*desktop, urls[index]);
                if (known.contains(id)) {
                    continue;
                }
                known.insert(id);
                files.append({urls[index], std::move(id)});
            }
            return drop;
        },
        [this, done = std::move(done)](std::pair<QList<Resolved>, int> drop) {
            const int made = place(drop.first, drop.second);
            if (done) {
                done(Drop{made, made > 0 ? drop.second : 0});
            }
        });
}

int ShelfModule::place(const QList<Resolved>& files, int notFitted) {
    QSet<QString> seen;
    for (const Item& item : m_items) {
        seen.insert(item.id);
    }
    QList<Item> made;
    for (const Resolved& file : files) {
        if (seen.contains(file.id)) {
            continue;
        }
        seen.insert(file.id);
        made.append(Item(file.url, file.id, m_now()));
    }
    if (made.isEmpty()) {
        return 0;
    }
    Usage::send(UsageEvent::shelfFileAdded);
    m_lastNotFitted = notFitted;
    QList<Item> items = made;
    items.append(m_items);
    const int kept = std::max(m_capacity, 0);
    if (items.size() > kept) {
        items.resize(kept);
    }
    setItems(items);
    emitDropEvent();
    return static_cast<int>(made.size());
}

void ShelfModule::remove(const Item& item) {
    QList<Item> items = m_items;
    items.removeIf([&](const Item& each) { return each.id == item.id; });
    setItems(items);
}

void ShelfModule::clear() {
    setItems({});
}

void ShelfModule::pruneMissing(std::function<void()> done) {
    QList<QUrl> urls;
    for (const Item& item : m_items) {
        urls.append(item.url);
    }
    m_lane.run(
        [desktop = m_services.desktop, urls] {
            QSet<QUrl> missing;
            for (const QUrl& url : urls) {
                if (!url.isLocalFile() || !desktop->exists(url.toLocalFile())) {
                    missing.insert(url);
                }
            }
            return missing;
        },
        [this, done = std::move(done)](const QSet<QUrl>& missing) {
            QList<Item> items = m_items;
            items.removeIf([&](const Item& each) { return missing.contains(each.url); });
            setItems(items);
            if (done) {
                done();
            }
        });
}

void ShelfModule::setItems(const QList<Item>& items) {
    if (items == m_items) {
        return;
    }
    m_items = items;
    itemsDidChange();
}

void ShelfModule::setCapacity(int capacity) {
    capacity = std::max(capacity, 0);
    if (capacity == m_capacity) {
        return;
    }
    m_capacity = capacity;
    notifyChanged();
}

void ShelfModule::itemsDidChange() {
    setGlyph(m_items.isEmpty()
                 ? std::nullopt
                 : std::optional<NotchGlyph>(NotchGlyph{shelfID, NotchPriority::userInitiated,
                                                        NotchGlyph::Side::leading}));
    emit itemsChanged();
    notifyChanged();
}

void ShelfModule::emitDropEvent() {
    const NotchEvent event{QStringLiteral("shelf.dropped"), NotchPriority::userInitiated,
                           eventDuration};
    // Written anew also while the same hint shows, so the host starts its time over: the hint
    // lasts its whole duration after the latest drop.
    if (pendingEvent() == event) {
        setPendingEvent(std::nullopt);
    }
    setPendingEvent(event);
    m_eventClear.cancel();
    m_eventClear = m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); });
}

QIcon ShelfModule::icon(const Item& item) const {
    return m_services.icon(item.url.isLocalFile() ? item.url.toLocalFile() : item.url.path());
}

void ShelfModule::open(const Item& item) const {
    m_services.workspace->open(item.url, OpenConfiguration{}, {});
}

void ShelfModule::reveal(const Item& item) const {
    m_services.revealer->reveal({item.url});
}

QMimeData* ShelfModule::dragData(const Item& item) {
    Usage::send(UsageEvent::shelfFileDragged);
    auto* data = new QMimeData;
    data->setUrls({item.url});
    return data;
}

void ShelfModule::startDrag(QWidget* source, const Item& item, const QPixmap& preview) {
    auto* drag = new QDrag(source);
    drag->setMimeData(dragData(item));
    if (!preview.isNull()) {
        drag->setPixmap(preview);
        drag->setHotSpot(QPoint(preview.width(), preview.height()) /
                         (2 * preview.devicePixelRatio()));
    }
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

} // namespace orvel
