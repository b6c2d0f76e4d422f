/*
 * Offers one pasteboard over two routes: the compositor's data control while it is connected, and
 * a fallback otherwise. Connecting is attempted in the background; `adopt` switches to the data
 * control, and `followEnd` switches back and schedules new attempts when it ends. The change count
 * and the reader belong to this class and last through each switch, so a holder of either need not
 * know which route is in use.
 */
#include "Platform/Pasteboard/WaylandSessionClipboard.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "Platform/Pasteboard/WaylandDataControl.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace orvel {

// The reader of the route in use: swapped on the interface thread, read through on the read lane.
class WaylandSessionClipboard::RouteReader final : public PasteboardReader {
public:
    // `route` must not be null, here or in `setRoute`, since `read` uses it unchecked.
    explicit RouteReader(std::shared_ptr<PasteboardReader> route)
        : m_route(std::move(route)) {}

    void setRoute(std::shared_ptr<PasteboardReader> route) {
        const std::lock_guard lock(m_mutex);
        m_route = std::move(route);
    }

    [[nodiscard]] std::unique_ptr<PasteboardCopyRead>
    read(std::function<bool()> isWanted) override {
        std::shared_ptr<PasteboardReader> route;
        {
            const std::lock_guard lock(m_mutex);
            // Only the pointer is copied under the lock. A swap therefore need not wait for a read
            // to be set up, and the old reader stays alive until this call is done with it.
            route = m_route;
        }
        // The limit is set on this outer reader, so it is passed on at each read; a route swapped
        // in later gets it too.
        route->setByteLimit(byteLimit());
        return route->read(std::move(isWanted));
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<PasteboardReader> m_route;
};

WaylandSessionClipboard::WaylandSessionClipboard(std::shared_ptr<Pasteboard> fallback,
                                                 std::shared_ptr<PasteboardReader> fallbackReader,
                                                 Connector connector, Scheduler& scheduler,
                                                 BackgroundExecutor executor, QObject* parent)
    : Pasteboard(parent)
    , m_fallback(std::move(fallback))
    , m_fallbackReader(std::move(fallbackReader))
    , m_connect(std::move(connector))
    , m_scheduler(scheduler)
    , m_reader(std::make_shared<RouteReader>(m_fallbackReader))
    , m_connecting(scheduler, std::move(executor)) {
    assertInterfaceThread();
    // The fallback counts while the data control serves too; only its announcements are not
    // passed on then, since the data control announces the same copies.
    connect(m_fallback.get(), &Pasteboard::changed, this, [this] {
        if (!usesDataControl()) {
            countChange();
        }
    });
    connect(m_fallback.get(), &Pasteboard::routeChanged, this, [this] {
        if (!usesDataControl()) {
            emit routeChanged();
        }
    });
    connectInBackground();
}

WaylandSessionClipboard::~WaylandSessionClipboard() {
    // A read under way may still share the control and outlive this object, so the callback is
    // cleared here rather than left to go with the control.
    if (m_control) {
        m_control->setOnEnded({});
    }
}

std::shared_ptr<PasteboardReader> WaylandSessionClipboard::reader() const {
    return m_reader;
}

void WaylandSessionClipboard::connectInBackground() {
    // The connector is copied into the job, so the background work does not touch this object's
    // members.
    m_connecting.runLatest([connect = m_connect] { return connect(); },
                           [this](std::shared_ptr<WaylandDataControl> control) {
                               // The connection may have ended between being made and arriving
                               // here; it then counts as a failed attempt.
                               if (control && control->isConnected()) {
                                   adopt(std::move(control));
                                   return;
                               }
                               // A compositor that never served is not asked again.
                               if (m_lost) {
                                   m_retry = m_scheduler.after(m_nextRetry,
                                                               [this] { connectInBackground(); });
                                   // The waits double up to a ceiling. `followEnd` uses
                                   // `firstRetry` for the first attempt, so the ones scheduled
                                   // here follow at twice that, four times and so on, until
                                   // `longestRetry`.
                                   m_nextRetry = std::min(m_nextRetry * 2, longestRetry);
                               }
                           });
}

void WaylandSessionClipboard::adopt(std::shared_ptr<WaylandDataControl> control) {
    m_control = std::move(control);
    m_dataControl = std::make_unique<WaylandDataControlPasteboard>(m_control);
    connect(m_dataControl.get(), &Pasteboard::changed, this, [this] { countChange(); });
    m_reader->setRoute(std::make_shared<WaylandDataControlReader>(m_control));
    // Told on the connection's thread; followed here. A telling queued for a clipboard since
    // destroyed is dropped with it.
    QPointer<WaylandSessionClipboard> self(this);
    // Kept as a plain pointer and only compared, not followed. A shared one would have the control
    // own itself through its callback and never be released.
    const WaylandDataControl* adopted = m_control.get();
    m_control->setOnEnded([self, adopted] {
        // Queued even if the connection has already ended and `setOnEnded` tells it at once:
        // `followEnd` clears both callbacks, which needs the lock held during the telling, and it
        // must not run before this method is done.
        QMetaObject::invokeMethod(
            self.data(),
            [self, adopted] {
                if (self) {
                    self->followEnd(adopted);
                }
            },
            Qt::QueuedConnection);
    });
    if (m_lost) {
        qCInfo(lcClipboard).noquote()
            << QStringLiteral("pano: bileşik yöneticinin panosuna yeniden bağlanıldı");
    }
    m_lost = false;
    m_nextRetry = firstRetry;
    emit routeChanged();
}

void WaylandSessionClipboard::followEnd(const WaylandDataControl* ended) {
    // An end queued by an earlier connection may arrive after another was adopted, and must not
    // tear down the new one.
    if (m_control.get() != ended) {
        return;
    }
    qCWarning(lcClipboard).noquote()
        << QStringLiteral("pano: bileşik yönetici panoyu kapattı; XWayland üzerinden okunuyor");
    // The reader is switched before the control is let go, so new reads already use the fallback.
    // One under way keeps its own share of the control and ends as unavailable.
    m_reader->setRoute(m_fallbackReader);
    m_dataControl.reset();
    m_control->setOnEnded({});
    m_control.reset();
    // Must be set before an attempt is made, since `connectInBackground` tries again only after a
    // loss.
    m_lost = true;
    m_nextRetry = firstRetry;
    emit routeChanged();
    m_retry = m_scheduler.after(m_nextRetry, [this] { connectInBackground(); });
    m_nextRetry = std::min(m_nextRetry * 2, longestRetry);
}

void WaylandSessionClipboard::countChange() {
    // Counted here rather than taken from the route, because the two count separately: after 12
    // changes on the fallback, the data control's first copy makes 13, where its own serial might
    // be 1.
    ++m_changeCount;
    emit changed();
}

// The reference holds only until the next switch, as `followEnd` destroys the data control's
// pasteboard; use it at once and do not keep it.
const Pasteboard& WaylandSessionClipboard::route() const {
    if (m_dataControl) {
        return *m_dataControl;
    }
    return *m_fallback;
}

QStringList WaylandSessionClipboard::types() const {
    assertInterfaceThread();
    return route().types();
}

std::optional<QByteArray> WaylandSessionClipboard::data(const QString& mimeType) const {
    assertInterfaceThread();
    return route().data(mimeType);
}

void WaylandSessionClipboard::write(const PasteboardContents& contents) {
    assertInterfaceThread();
    // Chosen again here because `route()` gives a const pasteboard, and writing needs one that is
    // not.
    if (m_dataControl) {
        m_dataControl->write(contents);
    } else {
        m_fallback->write(contents);
    }
}

bool WaylandSessionClipboard::seesOtherApplicationsCopies() const {
    return route().seesOtherApplicationsCopies();
}

bool WaylandSessionClipboard::announcesEveryCopy() const {
    // The history decides once whether to look between copies: the data control announces
    // every copy, so the fallback's answer decides.
    return m_fallback->announcesEveryCopy();
}

bool WaylandSessionClipboard::hearsWaylandCopiesLate() const {
    return route().hearsWaylandCopiesLate();
}

Pasteboard::CopyOrigin WaylandSessionClipboard::copyOrigin() const {
    return route().copyOrigin();
}

std::optional<std::int64_t> WaylandSessionClipboard::copyOfferedAt() const {
    return route().copyOfferedAt();
}

} // namespace orvel
