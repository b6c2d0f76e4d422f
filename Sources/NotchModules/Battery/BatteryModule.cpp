/*
 * Turns battery readings into a glyph, a short charger hint and a chrome row. After activate(),
 * each change the source reports is posted to the interface thread, where refresh() copies the
 * reading into the members, compares the charging state with the last one and updates the glyph.
 * Symbols, colours and texts are worked out from those members when a view is built, so the views
 * never ask the source themselves. deactivate() cuts the source off and withdraws the hint.
 */
#include "NotchModules/Battery/BatteryModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Typography.h"
#include "SystemMetrics/BatterySource.h"

#include <QHBoxLayout>
#include <QMetaObject>

namespace orvel {

namespace {

// The battery's texts live in the system monitor's table, beside the other metric texts.
constexpr const char* batteryTexts = "SystemMonitorUI";

const QColor& green() {
    static const QColor color(0x34, 0xc7, 0x59);
    return color;
}

const QColor& batteryOrange() {
    static const QColor color(0xff, 0x95, 0x00);
    return color;
}

QColor batteryWhite(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The key puts the sign before the number, so 80 reads "%80"; the doubled percent sign stands for
// a literal one. The value is widened to 64 bits to match the %lld placeholder.
QString percentText(int percentage) {
    return localizedFormat(batteryTexts, QStringLiteral("%%%lld"), {std::int64_t{percentage}});
}

} // namespace

BatteryModule::BatteryModule(std::shared_ptr<BatterySource> source, Scheduler& scheduler,
                             QObject* parent)
    : NotchModule(true, parent)
    , m_source(std::move(source))
    , m_scheduler(scheduler)
    , m_displayName(localized(batteryTexts, QStringLiteral("Pil")))
    , m_self(std::make_shared<QPointer<BatteryModule>>(this)) {
    assertInterfaceThread();
}

BatteryModule::~BatteryModule() {
    assertInterfaceThread();
    m_eventClearTask.cancel();
    if (m_source) {
        // The source is shared and may outlive the module, so the callback is taken out of it
        // here.
        m_source->setOnChange(nullptr);
    }
}

QString BatteryModule::id() const {
    return QString::fromLatin1(moduleID);
}

void BatteryModule::activate() {
    assertInterfaceThread();
    // The source may call from any thread; the refresh always runs on the interface thread.
    std::weak_ptr<QPointer<BatteryModule>> weak = m_self;
    // The callback captures the scheduler and a weak pointer instead of the module, because it may
    // run on another thread. The module itself is looked up only inside the posted task, on the
    // interface thread.
    Scheduler* scheduler = &m_scheduler;
    m_source->setOnChange([weak, scheduler] {
        scheduler->post([weak] {
            if (auto self = weak.lock(); self && *self) {
                (*self)->refresh();
            }
        });
    });
    // Read after subscribing, so a change that falls between the two steps is not missed.
    refresh();
}

// m_lastChargingState is kept, so if the charger is connected or removed while the module is
// inactive, the refresh in the next activate() raises the hint.
void BatteryModule::deactivate() {
    assertInterfaceThread();
    m_source->setOnChange(nullptr);
    m_eventClearTask.cancel();
    setPendingEvent(std::nullopt);
}

void BatteryModule::refresh() {
    assertInterfaceThread();
    const BatteryReading reading = m_source->reading();
    m_isPresent = reading.isPresent;
    if (reading.isPresent) {
        m_percentage = reading.percentage;
        emitEventIfChargingChanged(reading.isCharging);
        m_isCharging = reading.isCharging;
        m_minutesRemaining = reading.minutesRemaining;
    } else {
        // With no percentage, needsAttention() is false and the glyph goes away; with no minutes,
        // remainingText() falls back to the name.
        m_percentage.reset();
        m_minutesRemaining.reset();
    }
    updateGlyph();
    notifyChanged();
}

void BatteryModule::emitEventIfChargingChanged(bool charging) {
    // The first reading has nothing to compare with and only sets the state, so starting with the
    // charger connected raises no hint. A later step from true to false, or back, does.
    if (m_lastChargingState && *m_lastChargingState != charging) {
        setPendingEvent(
            NotchEvent{QStringLiteral("battery.power"), NotchPriority::system, eventDuration});
        // Gives a new hint its full time. With changes at 0 s and 1 s, the clear due at 2 s is
        // cancelled and the hint goes at 3 s.
        m_eventClearTask.cancel();
        QPointer<BatteryModule> self(this);
        m_eventClearTask = m_scheduler.after(eventDuration, [self] {
            if (self) {
                self->setPendingEvent(std::nullopt);
            }
        });
    }
    m_lastChargingState = charging;
}

void BatteryModule::setLowThreshold(int threshold) {
    assertInterfaceThread();
    // The same threshold again returns here, so listeners are not told of a change that did not
    // happen.
    if (threshold == m_lowThreshold) {
        return;
    }
    m_lowThreshold = threshold;
    updateGlyph();
    notifyChanged();
}

void BatteryModule::updateGlyph() {
    // The threshold itself counts as low: with 20, a charge of 20 shows the glyph and 21 does not,
    // unless the battery is charging.
    if (m_isPresent && m_percentage && (m_isCharging || *m_percentage <= m_lowThreshold)) {
        setGlyph(NotchGlyph{id(), NotchPriority::system, NotchGlyph::Side::trailing});
    } else {
        setGlyph(std::nullopt);
    }
}

// Stricter than the glyph's condition: a charging battery shows a glyph but never asks for
// attention, however low it is.
bool BatteryModule::needsAttention() const {
    return m_percentage && !m_isCharging && *m_percentage <= m_lowThreshold;
}

QString BatteryModule::symbolName() const {
    if (!m_isPresent) {
        return QStringLiteral("bolt.slash");
    }
    if (m_isCharging) {
        return QStringLiteral("battery.100percent.bolt");
    }
    // An unknown charge is drawn as empty. The steps below include their upper bounds, so 34 still
    // gives the 25 symbol, 35 the 50 symbol and 85 the full one.
    if (!m_percentage || *m_percentage <= 9) {
        return QStringLiteral("battery.0percent");
    }
    if (*m_percentage <= 34) {
        return QStringLiteral("battery.25percent");
    }
    if (*m_percentage <= 59) {
        return QStringLiteral("battery.50percent");
    }
    if (*m_percentage <= 84) {
        return QStringLiteral("battery.75percent");
    }
    return QStringLiteral("battery.100percent");
}

QColor BatteryModule::tint() const {
    // Tested before the low charge, so a battery at 15 percent turns green as soon as it charges.
    if (m_isCharging) {
        return green();
    }
    if (m_percentage && *m_percentage <= m_lowThreshold) {
        return batteryOrange();
    }
    return Qt::white;
}

QString BatteryModule::timeText(int minutes) {
    // Whole hours keep their minutes: 59 gives "59dk" and 60 gives "1sa 0dk".
    if (minutes > 59) {
        return localizedFormat(batteryTexts, QStringLiteral("%lldsa %llddk"),
                               {std::int64_t{minutes / 60}, std::int64_t{minutes % 60}});
    }
    return localizedFormat(batteryTexts, QStringLiteral("%llddk"), {std::int64_t{minutes}});
}

QString BatteryModule::remainingText() const {
    if (!m_minutesRemaining) {
        return m_displayName;
    }
    const QString time = timeText(*m_minutesRemaining);
    if (m_isCharging) {
        return localizedFormat(batteryTexts, QStringLiteral("dolmasına %@"), {time});
    }
    return localizedFormat(batteryTexts, QStringLiteral("%@ kaldı"), {time});
}

QWidget* BatteryModule::glyphView(QWidget* parent) {
    assertInterfaceThread();
    // Orange marks only a low battery that is not charging; a charging one stays white here,
    // unlike in tint().
    return new NotchSymbol(symbolName(), 10, needsAttention() ? batteryOrange() : QColor(Qt::white),
                           OvSymbolWeight::medium, parent);
}

QWidget* BatteryModule::eventView(QWidget* parent) {
    assertInterfaceThread();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new NotchSymbol(symbolName(), 12, tint(), OvSymbolWeight::regular, row), 0,
                      Qt::AlignVCenter);
    const QString state = m_isCharging ? localized(batteryTexts, QStringLiteral("Şarj oluyor"))
                                       : localized(batteryTexts, QStringLiteral("Fişten çekildi"));
    layout->addWidget(new NotchText(state, ovSystemFont(12), Qt::white, 1, 1, row), 0,
                      Qt::AlignVCenter);
    // The charge is left out when the reading has none, and the state text stands alone.
    if (m_percentage) {
        layout->addWidget(new NotchText(QStringLiteral("· ") + percentText(*m_percentage),
                                        ovSystemFont(12, std::nullopt, OvFontDesign::standard),
                                        batteryWhite(0.55), 1, 1, row),
                          0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* BatteryModule::expandedView(QWidget* parent) {
    assertInterfaceThread();
    // The percentage is dereferenced below, so a missing one leads to the empty view just as a
    // missing battery does.
    if (!m_isPresent || !m_percentage) {
        return emptyView(parent);
    }
    const QColor color = needsAttention() ? batteryOrange() : batteryWhite(0.75);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new NotchSymbol(symbolName(), 12, color, OvSymbolWeight::medium, row), 0,
                      Qt::AlignVCenter);
    layout->addWidget(new NotchText(percentText(*m_percentage), ovSystemFont(11, QFont::Medium),
                                    color, 1, 1, row),
                      0, Qt::AlignVCenter);
    // The text is fixed when the row is built; it does not count down by itself.
    row->setToolTip(remainingText());
    return row;
}

} // namespace orvel
