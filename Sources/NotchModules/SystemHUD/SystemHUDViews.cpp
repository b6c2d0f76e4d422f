/*
 * Draws the system display from one snapshot: a band with a symbol and either a level bar or a
 * title with its trend, and a notice that says why the media keys are not followed. Each of these
 * two views builds its widgets once in its constructor and ends by calling its own setSnapshot.
 * Later snapshots take the same path, which only fills those widgets and shows or hides them.
 */
#include "NotchModules/SystemHUD/SystemHUDViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

QColor hudSecondaryWhite() {
    return QColor(255, 255, 255, 140);
}

} // namespace

// MARK: level bar

SystemHUDLevelBar::SystemHUDLevelBar(double level, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(90, 4);
    setLevel(level);
}

// The member starts at -1, outside 0 to 1, so the constructor's call gets past the equality test
// even for a level of 0 and sets the accessible name. A level of 0.426 is named 43%.
void SystemHUDLevelBar::setLevel(double level) {
    if (level == m_level) {
        return;
    }
    m_level = level;
    setAccessibleName(QString::number(std::lround(level * 100)) + QStringLiteral("%"));
    update();
}

void SystemHUDLevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    painter.setBrush(QColor(255, 255, 255, 51));
    painter.drawRoundedRect(track, radius, radius);
    // Only the drawn width is limited, not the stored level: 0.5 fills 45 of the 90 pixels and 1.2
    // fills all 90. At 0 no fill is drawn, so a muted output shows the bare track.
    const double width = std::clamp(m_level, 0.0, 1.0) * track.width();
    if (width > 0) {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(0, 0, width, track.height()), radius, radius);
    }
}

// MARK: band

SystemHUDEventView::SystemHUDEventView(const SystemHUDSnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_symbol = new NotchSymbol(QString(), 14, Qt::white, OvSymbolWeight::regular, this);
    m_symbol->setFixedWidth(20);
    m_level = new SystemHUDLevelBar(0, this);
    m_title = new NotchText(QString(), ovSystemFont(12), Qt::white, 1, 1.0, this);
    m_trend = new NotchSymbol(QString(), 10, hudSecondaryWhite(), OvSymbolWeight::regular, this);
    for (QWidget* part : {static_cast<QWidget*>(m_symbol), static_cast<QWidget*>(m_level),
                          static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_trend)}) {
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    // Takes the spare width, so the parts that show stay together at the leading edge.
    row->addStretch(1);
    setSnapshot(snapshot);
}

// A level takes the place of title and trend, which keep their old contents while hidden. Without
// a reading nothing is written and all four parts hide.
void SystemHUDEventView::setSnapshot(const SystemHUDSnapshot& snapshot) {
    const auto& reading = snapshot.reading;
    const bool level = reading && reading->level.has_value();
    // The contents first, then what shows: a part that shows is laid out with its new contents.
    if (reading) {
        m_symbol->setName(reading->symbolName);
        if (level) {
            m_level->setLevel(*reading->level);
        } else {
            m_title->setText(reading->title);
            m_trend->setName(reading->trendSymbol.value_or(QString()));
        }
    }
    setShown({{m_symbol, reading.has_value()},
              {m_level, level},
              {m_title, reading && !level},
              {m_trend, reading && !level && reading->trendSymbol.has_value()}});
}

// MARK: expanded notice

SystemHUDExpandedView::SystemHUDExpandedView(const SystemHUDSnapshot& snapshot, Actions actions,
                                             QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_notice = new QWidget(this);
    outer->addWidget(m_notice);
    auto* column = new QVBoxLayout(m_notice);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new NotchSymbol(QStringLiteral("exclamationmark.triangle"), 11,
                                       QColor(255, 149, 0), OvSymbolWeight::regular, m_notice));
    heading->addWidget(new NotchText(localized(module, QStringLiteral("Medya tuşları dinlenmiyor")),
                                     ovSystemFont(11, QFont::Medium), Qt::white, 1, 1.0, m_notice));
    heading->addStretch(1);
    column->addLayout(heading);
    m_reason = new NotchText(QString(), ovSystemFont(10), hudSecondaryWhite(), 20, 1.0, m_notice);
    column->addWidget(m_reason);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Each button's connection holds its own action, so the action lives as long as the button.
    // One the caller left empty is skipped, because calling an empty std::function throws.
    const auto button = [&](const QString& text, std::function<void()> action) {
        auto* push = new QPushButton(text, m_notice);
        push->setFlat(true);
        push->setFont(ovSystemFont(10));
        push->setStyleSheet(QStringLiteral("color: white; border: none;"));
        QObject::connect(push, &QPushButton::clicked, push, [action = std::move(action)] {
            if (action) {
                action();
            }
        });
        buttons->addWidget(push);
        m_buttons.append(push);
    };
    // The members are moved out of the by-value parameter, so actions must not be used after these
    // three lines.
    button(localized(module, QStringLiteral("İzin iste")), std::move(actions.requestPermission));
    button(localized(module, QStringLiteral("Ayarları aç")), std::move(actions.openSettings));
    button(localized(module, QStringLiteral("Yeniden dene")), std::move(actions.retry));
    buttons->addStretch(1);
    column->addLayout(buttons);
    setSnapshot(snapshot);
}

// A refused permission shows the reason and the buttons, another cause the reason alone. With no
// reason the whole notice is hidden, whatever offersPermission says.
void SystemHUDExpandedView::setSnapshot(const SystemHUDSnapshot& snapshot) {
    m_reason->setText(snapshot.unavailable.value_or(QString()));
    for (QPushButton* button : std::as_const(m_buttons)) {
        button->setVisible(snapshot.unavailable && snapshot.offersPermission);
    }
    m_notice->setVisible(snapshot.unavailable.has_value());
}

} // namespace orvel
