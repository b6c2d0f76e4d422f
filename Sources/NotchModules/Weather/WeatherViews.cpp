/*
 * Draws a weather snapshot in three forms: a glyph, a band and an expanded row. The constructors
 * build their parts with empty contents and end in setSnapshot, so the first contents and later
 * updates take the same path. An update fills in the reading if there is one, then shows or hides
 * parts instead of rebuilding them. Data comes in only through snapshots; the one way back out is
 * the callback behind the settings chip.
 */
#include "NotchModules/Weather/WeatherViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

// White at 140 of 255, about 55 percent opaque.
QColor secondaryWhite() {
    return QColor(255, 255, 255, 140);
}

// A face of a view: a plain widget whose own layout has no margins.
template <typename Layout> Layout* weatherFace(QWidget* widget, int spacing) {
    // Constructed with the widget, the layout installs itself there and belongs to it, so callers
    // need not delete it.
    auto* layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// MARK: glyph

WeatherGlyphView::WeatherGlyphView(const WeatherSnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
    auto* row = weatherFace<QHBoxLayout>(this, 3);
    m_symbol = new NotchSymbol(QString(), 10, Qt::white, OvSymbolWeight::medium, this);
    m_temperature =
        new NotchText(QString(), ovSystemFont(10, QFont::Medium), Qt::white, 1, 1.0, this);
    row->addWidget(m_symbol);
    row->addWidget(m_temperature);
    setSnapshot(snapshot);
}

// The contents first, then what shows: a part that shows is laid out with its new contents.
void WeatherGlyphView::setSnapshot(const WeatherSnapshot& snapshot) {
    const auto& reading = snapshot.reading;
    if (reading) {
        // The color is set with each reading, so a fresh one after a stale one turns the glyph
        // white again.
        const QColor color = reading->isStale ? secondaryWhite() : QColor(Qt::white);
        m_symbol->setName(reading->symbolName);
        m_symbol->setColor(color);
        m_temperature->setText(reading->temperature);
        m_temperature->setColor(color);
    }
    setShown({{m_symbol, reading.has_value()}, {m_temperature, reading.has_value()}});
}

// MARK: band

WeatherEventView::WeatherEventView(const WeatherSnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
    // The parts sit in an inner row, so one call hides them all and leaves the view's own
    // visibility alone.
    weatherFace<QHBoxLayout>(this, 0)->addWidget(m_row = new QWidget(this));
    auto* row = weatherFace<QHBoxLayout>(m_row, 8);
    m_symbol = new NotchSymbol(QString(), 13, QColor(0, 200, 255), OvSymbolWeight::regular, m_row);
    m_temperature =
        new NotchText(QString(), ovSystemFont(13, QFont::Medium), Qt::white, 1, 1.0, m_row);
    m_condition = new NotchText(QString(), ovSystemFont(12), secondaryWhite(), 1, 1.0, m_row);
    row->addWidget(m_symbol);
    row->addWidget(m_temperature);
    row->addWidget(m_condition);
    row->addStretch(1);
    row->addSpacing(8);
    setSnapshot(snapshot);
}

void WeatherEventView::setSnapshot(const WeatherSnapshot& snapshot) {
    if (const auto& reading = snapshot.reading) {
        m_symbol->setName(reading->symbolName);
        m_temperature->setText(reading->temperature);
        m_condition->setText(reading->condition);
    }
    m_row->setVisible(snapshot.reading.has_value());
}

// MARK: expanded row

WeatherExpandedView::WeatherExpandedView(const WeatherSnapshot& snapshot,
                                         std::function<void()> openLocationSettings,
                                         QWidget* parent)
    : QWidget(parent) {
    // The three faces share one column. A hidden widget takes no room in a Qt layout, so the row
    // is as tall as the face that shows.
    auto* faces = weatherFace<QVBoxLayout>(this, 0);

    m_unavailable = new QWidget(this);
    auto* reason = weatherFace<QVBoxLayout>(m_unavailable, 4);
    m_unavailableName = NotchType::secondary(QString(), m_unavailable);
    reason->addWidget(m_unavailableName);
    // The whole reason, however many lines it takes: it is all the row has to say.
    m_reason = new NotchEmptyLine(QString(), reasonLines, m_unavailable);
    reason->addWidget(m_reason);
    auto* chips = new QHBoxLayout;
    m_settings = new NotchChip(localized(module, QStringLiteral("Ayarları aç")), false,
                               std::move(openLocationSettings), m_unavailable);
    chips->addWidget(m_settings);
    chips->addStretch(1);
    reason->addLayout(chips);
    faces->addWidget(m_unavailable);

    m_reading = new QWidget(this);
    auto* row = weatherFace<QHBoxLayout>(m_reading, 10);
    m_symbol = new NotchSymbol(QString(), 26, Qt::white, OvSymbolWeight::regular, m_reading);
    row->addWidget(m_symbol);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    m_temperature = NotchType::headline(QString(), m_reading);
    m_condition = NotchType::secondary(QString(), m_reading);
    column->addWidget(m_temperature);
    column->addWidget(m_condition);
    row->addLayout(column);
    row->addStretch(1);
    faces->addWidget(m_reading);

    m_waiting = new QWidget(this);
    auto* waiting = weatherFace<QVBoxLayout>(m_waiting, 3);
    m_waitingName = NotchType::secondary(QString(), m_waiting);
    waiting->addWidget(m_waitingName);
    waiting->addWidget(
        new NotchEmptyLine(localized(module, QStringLiteral("Ölçüm bekleniyor")), m_waiting));
    faces->addWidget(m_waiting);

    setSnapshot(snapshot);
}

void WeatherExpandedView::setSnapshot(const WeatherSnapshot& snapshot) {
    // A reason goes before a reading: with an old "21°" and a failed request, this row gives the
    // reason while the glyph still shows 21°.
    const bool unavailable = snapshot.unavailable.has_value();
    const bool reading = !unavailable && snapshot.reading.has_value();
    m_unavailableName->setText(snapshot.displayName);
    m_waitingName->setText(snapshot.displayName);
    m_reason->setText(snapshot.unavailable.value_or(QString()));
    // The chip is set before its face is shown, so the face is laid out with or without it from
    // the start.
    m_settings->setVisible(unavailable && snapshot.offersLocationSettings);
    if (reading) {
        m_symbol->setName(snapshot.reading->symbolName);
        m_temperature->setText(snapshot.reading->temperature);
        m_condition->setText(snapshot.reading->condition);
        // Sent with the first snapshot whose reading this row shows, which may be the
        // constructor's. The flag is not reset, so later refreshes send nothing more, while a new
        // view counts anew.
        if (!m_viewed) {
            m_viewed = true;
            Usage::send(UsageEvent::weatherViewed);
        }
    }
    // Exactly one of the three conditions holds: a reason, else a reading, else the wait.
    setShown({{m_unavailable, unavailable},
              {m_reading, reading},
              {m_waiting, !unavailable && !reading}});
}

} // namespace orvel
