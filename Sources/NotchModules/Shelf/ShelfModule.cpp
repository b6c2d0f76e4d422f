/*
 * Keeps a list of dropped files, newest drop first, and feeds it to the notch as a glyph, a short
 * hint, two panes and a tool entry. Work that touches the file system while adding or pruning runs
 * on a lane with copied data; its answer is then merged into the list as it stands by then.
 * Changes to the list pass through one setter, which updates the glyph and notifies only when
 * something differs. The views read the current list through small lambdas and act on it through
 * callbacks that check whether the module still exists.
 */
#include "NotchModules/Shelf/ShelfModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Shelf/ShelfDesktop.h"
#include "NotchModules/Shelf/ShelfExpandedView.h"
#include "NotchModules/Shelf/ShelfFocusedView.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Typography.h"
#include "Platform/Workspace/FileRevealer.h"
#include "Platform/Workspace/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace orvel {

namespace {
const QString shelfID = QStringLiteral("shelf");

// What the tray and the hint say: the files on the shelf, and those of the latest drop that did
// not fit.
struct ShelfCounts {
    qsizetype count = 0;
    int notFitted = 0;
    friend bool operator==(const ShelfCounts&, const ShelfCounts&) = default;
};

// The tray and the count beside the calm notch.
class ShelfGlyphView final : public QWidget {
public:
    ShelfGlyphView(const ShelfCounts& counts, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("shelf.glyph"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        layout->addWidget(new NotchSymbol(QStringLiteral("tray.full.fill"), 10, Qt::white,
                                          OvSymbolWeight::regular, this));
        m_count =
            new NotchText(QString(), ovSystemFont(10, QFont::Medium), Qt::white, 1, 1.0, this);
        m_count->setObjectName(QStringLiteral("shelf.glyph.count"));
        layout->addWidget(m_count);
        // Filling the label through the setter keeps the first display and later updates alike;
        // the label must exist by now.
        setSnapshot(counts);
    }

    // The visible text is the bare number, so the accessible name carries the whole counted
    // phrase.
    void setSnapshot(const ShelfCounts& counts) {
        m_count->setText(QString::number(counts.count));
        // The cast matches the 64-bit integer that `%lld` stands for, whatever the width of
        // `qsizetype`.
        setAccessibleName(localizedFormat(module, QStringLiteral("%lld dosya"),
                                          {static_cast<std::int64_t>(counts.count)}));
    }

private:
    NotchText* m_count;
};

// The hint of a drop: "Rafa eklendi", the count now on the shelf and the files that did not fit.
class ShelfHintView final : public QWidget {
public:
    ShelfHintView(const ShelfCounts& counts, QWidget* parent)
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
        m_count =
            new NotchText(QString(), ovSystemFont(12), QColor(255, 255, 255, 140), 1, 1.0, this);
        m_count->setObjectName(QStringLiteral("shelf.hint.count"));
        layout->addWidget(m_count);
        m_notFitted =
            new NotchText(QString(), ovSystemFont(12), QColor(255, 255, 255, 140), 1, 1.0, this);
        m_notFitted->setObjectName(QStringLiteral("shelf.hint.notFitted"));
        layout->addWidget(m_notFitted);
        // Needs both labels, so it comes last; it also decides whether the second one shows at the
        // start.
        setSnapshot(counts);
    }

    void setSnapshot(const ShelfCounts& counts) {
        m_count->setText(localizedFormat(module, QStringLiteral("· %lld dosya"),
                                         {static_cast<std::int64_t>(counts.count)}));
        // With everything fitted the label is hidden, so its text of zero files is not seen.
        m_notFitted->setVisible(counts.notFitted > 0);
        m_notFitted->setText(localizedFormat(module, QStringLiteral("· %lld sığmadı"),
                                             {static_cast<std::int64_t>(counts.notFitted)}));
    }

private:
    NotchText* m_count;
    NotchText* m_notFitted;
};

} // namespace

// The desktop, the workspace and the revealer are required. The clock, the lane's executor and the
// icon lookup are optional and get defaults here. The lane and its fallback are chosen from
// `m_services`, not from the moved-from parameter, so `m_services` has to be declared before
// `m_lane`.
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
            // Built at the first lookup and shared by later ones, rather than made anew for each
            // icon.
            static const QFileIconProvider provider;
            return provider.icon(QFileInfo(path));
        };
    }
}

ShelfModule::~ShelfModule() = default;

QString ShelfModule::id() const {
    return shelfID;
}

// Takes down a hint that is still showing, together with its timer. The files stay on the shelf.
void ShelfModule::deactivate() {
    m_eventClear.cancel();
    setPendingEvent(std::nullopt);
}

QWidget* ShelfModule::glyphView(QWidget* parent) {
    // Reads the members on each call, so the same lambda gives the first counts and the later
    // ones.
    const auto counts = [this] { return ShelfCounts{m_items.size(), m_lastNotFitted}; };
    return following(new ShelfGlyphView(counts(), parent), counts);
}

QWidget* ShelfModule::eventView(QWidget* parent) {
    const auto counts = [this] { return ShelfCounts{m_items.size(), m_lastNotFitted}; };
    return following(new ShelfHintView(counts(), parent), counts);
}

QWidget* ShelfModule::expandedView(QWidget* parent) {
    return following(new ShelfExpandedView(m_items, actions(), parent), [this] { return m_items; });
}

QWidget* ShelfModule::focusedView(QWidget* parent) {
    return following(new ShelfFocusedView(m_items, actions(), m_scheduler, parent),
                     [this] { return m_items; });
}

ShelfActions ShelfModule::actions() {
    // The views may outlive the shelf for a moment while the notch lets them go.
    const QPointer<ShelfModule> self(this);
    // Wraps a const member function in a callback that does nothing once the module is gone. `->*`
    // needs the raw pointer, hence `data()`.
    const auto on = [self](void (ShelfModule::*act)(const Item&) const) {
        return [self, act](const Item& item) {
            if (self) {
                (self.data()->*act)(item);
            }
        };
    };
    ShelfActions actions;
    actions.icon = [self](const Item& item) { return self ? self->icon(item) : QIcon(); };
    actions.open = on(&ShelfModule::open);
    actions.reveal = on(&ShelfModule::reveal);
    actions.remove = [self](const Item& item) {
        if (self) {
            self->remove(item);
        }
    };
    actions.clear = [self] {
        if (self) {
            self->clear();
        }
    };
    // Left empty when no handler is set, which hides the send. The handler is copied, so replacing
    // it later does not reach views that already hold their actions.
    if (m_onSendToForceDelete) {
        actions.sendToForceDelete = m_onSendToForceDelete;
    }
    return actions;
}

std::optional<NotchToolDescriptor> ShelfModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("paperclip");
    descriptor.tint = NotchToolTint::amber;
    descriptor.order = 50;
    return descriptor;
}

// An empty shelf gets a line saying what the tool is for instead of a count of zero.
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
    // Copied like the URLs and the ids, so the work on the lane reads no member that could change
    // meanwhile.
    const int capacity = m_capacity;
    m_lane.run(
        [desktop = m_services.desktop, urls, known = std::move(known), capacity]() mutable {
            std::pair<QList<Resolved>, int> drop{{}, 0};
            auto& [files, notFitted] = drop;
            for (qsizetype index = 0; index < urls.size(); ++index) {
                // The limit is on new files in one drop, not on free places, because older items
                // make way in `place`. With a capacity of 3, dropping a, a, b, c, d takes a, b and
                // c, skips the second a, and at index 4 stops with 5 - 4 = 1 not fitted. The URLs
                // left over are counted without being resolved.
                if (files.size() >= capacity) {
                    notFitted = static_cast<int>(urls.size() - index);
                    break;
                }
                QString id = ShelfItem::canonicalID(*desktop, urls[index]);
                if (known.contains(id)) {
                    continue;
                }
                known.insert(id);
                files.append({urls[index], std::move(id)});
            }
            return drop;
        },
        [this, done = std::move(done)](std::pair<QList<Resolved>, int> drop) {
            // `made` can be smaller than the list passed in, as another drop may have added the
            // same files meanwhile.
            const int made = place(drop.first, drop.second);
            if (done) {
                // When nothing new was placed, the files that did not fit are reported as zero
                // too.
                done(Drop{made, made > 0 ? drop.second : 0});
            }
        });
}

// Puts the new files in front of the old ones in the order they were dropped, then cuts the end.
// With a capacity of 3 and x, y on the shelf, dropping a and b leaves a, b, x. Returns the number
// of new files.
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
    // A drop of nothing but known files changes nothing: no hint, no usage event, and the count of
    // the last drop stays.
    if (made.isEmpty()) {
        return 0;
    }
    Usage::send(UsageEvent::shelfFileAdded);
    // Set before `setItems`, whose notifications may make the views read it.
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

// Matches by id alone, so a copy of the item with another URL or date still removes it. An id not
// on the shelf leaves the list equal, and nothing is notified.
void ShelfModule::remove(const Item& item) {
    QList<Item> items = m_items;
    items.removeIf([&](const Item& each) { return each.id == item.id; });
    setItems(items);
}

void ShelfModule::clear() {
    setItems({});
}

// Takes off the items whose file no longer exists. The check runs on the lane over a copy of the
// URLs, and `done` is called even when nothing was missing.
void ShelfModule::pruneMissing(std::function<void()> done) {
    QList<QUrl> urls;
    for (const Item& item : m_items) {
        urls.append(item.url);
    }
    m_lane.run(
        [desktop = m_services.desktop, urls] {
            QSet<QUrl> missing;
            for (const QUrl& url : urls) {
                // A URL that names no local file counts as missing, so such items go as well.
                if (!url.isLocalFile() || !desktop->exists(url.toLocalFile())) {
                    missing.insert(url);
                }
            }
            return missing;
        },
        [this, done = std::move(done)](const QSet<QUrl>& missing) {
            // Starts from the list as it is now, so files added during the check stay and files
            // removed meanwhile do not come back.
            QList<Item> items = m_items;
            items.removeIf([&](const Item& each) { return missing.contains(each.url); });
            setItems(items);
            if (done) {
                done();
            }
        });
}

void ShelfModule::setItems(const QList<Item>& items) {
    // Compares order and every field, so an operation without effect stays silent.
    if (items == m_items) {
        return;
    }
    m_items = items;
    itemsDidChange();
}

// Negative values become 0. A lower capacity does not shorten the list at once; the surplus is cut
// when the next new file is placed.
void ShelfModule::setCapacity(int capacity) {
    capacity = std::max(capacity, 0);
    if (capacity == m_capacity) {
        return;
    }
    m_capacity = capacity;
    notifyChanged();
}

// The glyph is present exactly while the shelf holds files. It is set before the signals, so
// listeners find it up to date.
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
    // The timer of an earlier drop would otherwise end this hint too soon.
    m_eventClear.cancel();
    m_eventClear = m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); });
}

// The lookup takes a path, so a URL that is not a local file is represented by its path part.
QIcon ShelfModule::icon(const Item& item) const {
    return m_services.icon(item.url.isLocalFile() ? item.url.toLocalFile() : item.url.path());
}

void ShelfModule::open(const Item& item) const {
    m_services.workspace->open(item.url, OpenConfiguration{}, {});
}

void ShelfModule::reveal(const Item& item) const {
    m_services.revealer->reveal({item.url});
}

} // namespace orvel
