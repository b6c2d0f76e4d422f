/*
 * Draws the Bluetooth row of the expanded notch from a snapshot. The constructor builds three
 * stacked faces once: the reason Bluetooth cannot be read, the polling note and the device row.
 * After that setSnapshot() only changes texts, updates the device items by id and picks which face
 * is visible. At most one face shows at a time, and none when devices are followed but none is
 * connected.
 */
#include "NotchModules/Bluetooth/BluetoothViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

QColor secondary() {
    QColor color(Qt::white);
    color.setAlphaF(0.55F);
    return color;
}

const QColor& orange() {
    static const QColor color(0xff, 0x9f, 0x0a);
    return color;
}

template <typename Layout> Layout* lay(QWidget* widget, int spacing) {
    auto* layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A device: its symbol and its name, dim.
class DeviceItem final : public QWidget {
public:
    DeviceItem(const BluetoothDeviceItem& device, QWidget* parent)
        : QWidget(parent) {
        QHBoxLayout* row = lay<QHBoxLayout>(this, 4);
        m_symbol =
            new NotchSymbol(device.symbolName, 11, secondary(), OvSymbolWeight::regular, this);
        m_name = new NotchText(device.name, ovSystemFont(11), secondary(), 1, 1, this);
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        row->addWidget(m_name, 0, Qt::AlignVCenter);
    }

    // Updates the existing widgets in place, so a device that is renamed keeps its item.
    void set(const BluetoothDeviceItem& device) {
        m_symbol->setName(device.symbolName);
        m_name->setText(device.name);
    }

private:
    NotchSymbol* m_symbol;
    NotchText* m_name;
};

} // namespace

BluetoothExpandedView::BluetoothExpandedView(const BluetoothSnapshot& snapshot, QWidget* parent)
    : QWidget(parent)
    , m_deviceItems({
          [](const BluetoothDeviceItem& device) { return device.id; },
          [this](const BluetoothDeviceItem& device) { return new DeviceItem(device, m_devices); },
          [](QWidget& item, const BluetoothDeviceItem& device) {
              // The cast holds because the function above creates nothing but DeviceItem widgets.
              static_cast<DeviceItem&>(item).set(device);
          },
      }) {
    auto* faces = lay<QVBoxLayout>(this, 0);

    m_unavailable = new QWidget(this);
    auto* column = lay<QVBoxLayout>(m_unavailable, 4);
    auto* heading = new QWidget(m_unavailable);
    QHBoxLayout* headingRow = lay<QHBoxLayout>(heading, 6);
    headingRow->addWidget(new NotchSymbol(QStringLiteral("exclamationmark.triangle"), 11, orange(),
                                          OvSymbolWeight::regular, heading),
                          0, Qt::AlignVCenter);
    headingRow->addWidget(new NotchText(localized(module, QStringLiteral("Bluetooth okunamıyor")),
                                        ovSystemFont(11, QFont::Medium), Qt::white, 1, 1, heading),
                          0, Qt::AlignVCenter);
    headingRow->addStretch();
    column->addWidget(heading);
    // Starts empty; setSnapshot() fills in the reason.
    m_reason = new NotchText(QString(), ovSystemFont(10), secondary(), 6, 1, m_unavailable);
    column->addWidget(m_reason);
    faces->addWidget(m_unavailable);

    m_polling = new NotchText(localized(module, QStringLiteral("Bluetooth bildirimleri kurulamadı; "
                                                               "durum 10 saniyede bir okunuyor.")),
                              ovSystemFont(10), secondary(), 3, 1, this);
    faces->addWidget(m_polling);

    m_devices = new QWidget(this);
    m_deviceRow = lay<QHBoxLayout>(m_devices, 8);
    // Two equal stretches centre whatever stands between them. Items are placed from index 1, just
    // after the first one.
    m_deviceRow->addStretch(1);
    m_deviceRow->addStretch(1);
    faces->addWidget(m_devices);

    // Comes last because it uses the faces, the reason text and the row built above.
    setSnapshot(snapshot);
}

void BluetoothExpandedView::setSnapshot(const BluetoothSnapshot& snapshot) {
    const bool unavailable = snapshot.unavailable.has_value();
    // An unavailable snapshot may still carry devices, but the reason takes precedence. The row is
    // then given an empty list, as it is when no device is connected.
    const bool devices = !unavailable && !snapshot.devices.isEmpty();
    m_reason->setText(snapshot.unavailable.value_or(QString()));
    // The devices stand between the row's two stretches.
    if (m_deviceItems.apply(devices ? snapshot.devices : QList<BluetoothDeviceItem>())) {
        placeInOrder(*m_deviceRow, m_deviceItems.widgets(), 1, Qt::AlignVCenter);
    }
    // While polling with two devices connected, only the device row shows; the polling note
    // appears once the list is empty.
    setShown({{m_unavailable, unavailable},
              {m_polling, !unavailable && !devices && snapshot.isPolling},
              {m_devices, devices}});
}

} // namespace orvel
