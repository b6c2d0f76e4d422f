/*
 * Builds the widgets of the Focus pane once and afterwards only changes their content. The
 * constructor stacks the state row, a divider, the explanation and the actions, and the builders
 * of the first and last keep pointers to the widgets that vary. apply() fills those from the
 * stored snapshot, at the end of construction and again whenever setSnapshot() brings a different
 * one. A state that could not be read has its own headline and detail and hides the source line.
 */
#include "NotchModules/Focus/FocusFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

namespace {

QColor withOpacity(QColor color, double opacity) {
    // The colour came in by value, so the caller's palette colour keeps its own opacity. The range
    // is 0 (clear) to 1 (solid).
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

// The state's moon on its tinted circle.
class FocusBadge final : public QWidget {
public:
    explicit FocusBadge(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(34, 34);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_symbol = new NotchSymbol(QStringLiteral("moon"), 14, Ov::Ink::c400(),
                                   OvSymbolWeight::medium, this);
        m_symbol->setObjectName(QStringLiteral("focus.badge.symbol"));
        layout->addWidget(m_symbol, 0, Qt::AlignCenter);
        // Gives the fill its first colour, which would otherwise be invalid at the first paint.
        setFocused(false);
    }

    void setFocused(bool focused) {
        m_fill = focused ? withOpacity(OvOn::cobalt(), 0.22) : withOpacity(Qt::white, 0.06);
        m_symbol->setName(focused ? QStringLiteral("moon.fill") : QStringLiteral("moon"));
        m_symbol->setColor(focused ? OvOn::cobalt() : Ov::Ink::c400());
        // The circle is painted by this widget itself, so a new fill shows only after a repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // The fixed 34 by 34 size makes this ellipse a circle. Child widgets are painted after
        // their parent, so the moon lies on top of it.
        painter.drawEllipse(rect());
    }

private:
    NotchSymbol* m_symbol;
    QColor m_fill;
};

FocusFocusedView::FocusFocusedView(const FocusSnapshot& snapshot,
                                   std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot) {
    setObjectName(QStringLiteral("focus.focused"));
    setOvSurface(this, OvSurfaceKind::dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(stateRow());
    layout->addWidget(new NotchDivider(this));
    layout->addWidget(explanation());
    // Takes the spare height, which keeps the actions at the bottom of the pane.
    layout->addStretch(1);
    layout->addWidget(actions(std::move(openSettings)));
    // Must follow the builders: apply() uses the badge, text and pill pointers without a null
    // check, and the texts are still empty here.
    apply();
}

void FocusFocusedView::setSnapshot(const FocusSnapshot& snapshot) {
    // The comparison covers the reading, the interval and the settings flag, so a poll that found
    // nothing new leaves the widgets alone.
    if (snapshot != m_snapshot) {
        m_snapshot = snapshot;
        apply();
    }
}

void FocusFocusedView::apply() {
    m_badge->setFocused(m_snapshot.reading.isFocused);
    m_headline->setText(headline());
    m_detail->setText(detail());
    const QString source = sourceText();
    m_source->setText(source);
    // A hidden widget takes no room in the layout, whereas an empty text left visible would still
    // add the column's spacing.
    m_source->setVisible(!source.isEmpty());
    // Only where the desktop has notification settings to open: a pill that does nothing is
    // not offered.
    m_settings->setVisible(m_snapshot.canOpenSettings);
}

QString FocusFocusedView::headline() const {
    // Tested before isFocused, because "on" or "off" would claim a state that nobody could read.
    if (!m_snapshot.reading.isAuthorized) {
        return localized(module, QStringLiteral("Odak durumu okunamıyor"));
    }
    return m_snapshot.reading.isFocused ? localized(module, QStringLiteral("Odaklanma açık"))
                                        : localized(module, QStringLiteral("Odaklanma kapalı"));
}

QString FocusFocusedView::detail() const {
    if (!m_snapshot.reading.isAuthorized) {
        return localized(module, QStringLiteral("Bu masaüstü rahatsız etme durumunu bildirmiyor; "
                                                "Orvel onu burada okuyamıyor."));
    }
    // Whole seconds; a fraction is dropped.
    const auto seconds = static_cast<std::int64_t>(std::trunc(m_snapshot.pollInterval));
    // An interval of 20 is shown as 20, and 2.9 as 2.
    return localizedFormat(module, QStringLiteral("Durum yaklaşık %lld saniyede bir okunuyor."),
                           {seconds});
}

QString FocusFocusedView::sourceText() const {
    // Also guards the dereference below: a reading can be authorised and still name no source.
    if (!m_snapshot.reading.isAuthorized || !m_snapshot.reading.source) {
        return {};
    }
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a source added later. Without a case of its own, such a source ends in the empty text below
    // and its line stays hidden.
    switch (*m_snapshot.reading.source) {
    case DoNotDisturbSource::gnome:
        return localized(module, QStringLiteral("Kaynak: GNOME'un «Rahatsız etme» anahtarı"));
    case DoNotDisturbSource::notificationService:
        return localized(module,
                         QStringLiteral("Kaynak: bildirim hizmetinin rahatsız etme durumu"));
    case DoNotDisturbSource::dunst:
        return localized(module, QStringLiteral("Kaynak: dunst'ın duraklatma durumu"));
    }
    return {};
}

// Creates the badge and the three texts that apply() fills. It is meant to run once, from the
// constructor: another call would point the members at a second set of widgets.
QWidget* FocusFocusedView::stateRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("focus.state"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_badge = new FocusBadge(row);
    layout->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(row);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_headline = new NotchText(QString(), Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1, texts);
    m_headline->setObjectName(QStringLiteral("focus.headline"));
    column->addWidget(m_headline);
    m_detail = new NotchText(QString(), Ov::UI::caption(), Ov::Ink::c400(), 4, 1, texts);
    m_detail->setObjectName(QStringLiteral("focus.detail"));
    column->addWidget(m_detail);
    m_source = new NotchText(QString(), Ov::UI::caption(), Ov::Ink::c500(), 2, 1, texts);
    m_source->setObjectName(QStringLiteral("focus.source"));
    column->addWidget(m_source);
    // The stretch gives the texts the whole width beside the badge, so the longer ones have room
    // before they wrap.
    layout->addWidget(texts, 1, Qt::AlignVCenter);
    return row;
}

QWidget* FocusFocusedView::bullet(const QString& symbol, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new NotchSymbol(symbol, 10, Ov::Ink::c500(), OvSymbolWeight::regular, line);
    // A fixed width lets the texts of all bullets start at the same place, 14 + 8 = 22 pixels in,
    // however wide the symbol is. The top alignment keeps the symbol beside the first line when
    // the text wraps.
    icon->setFixedWidth(14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // Wraps over further lines rather than being cut.
    layout->addWidget(new NotchText(text, Ov::UI::caption(), Ov::Ink::c400(), 6, 1, line), 1,
                      Qt::AlignTop);
    return line;
}

// These lines do not depend on the snapshot, so no pointers to them are kept and apply() leaves
// them as they are.
QWidget* FocusFocusedView::explanation() {
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("focus.explanation"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(bullet(
        QStringLiteral("bell.slash"),
        localized(module, QStringLiteral("Odaklanma açıkken Orvel uyarılarını sessize alabilir — "
                                         "Ayarlar > Uyarılar.")),
        block));
    layout->addWidget(bullet(
        QStringLiteral("eye.slash"),
        localized(module, QStringLiteral("Orvel yalnızca odakta olup olmadığını okur; hangi mod "
                                         "olduğunu masaüstü söylemiyor.")),
        block));
    layout->addWidget(bullet(
        QStringLiteral("hand.raised"),
        localized(module, QStringLiteral("Odak modu Orvel'dan açılıp kapatılamaz; masaüstü buna "
                                         "izin vermiyor.")),
        block));
    return block;
}

// The callback is moved on into the pill and the view keeps no copy. Whether the pill shows is
// left to apply().
QWidget* FocusFocusedView::actions(std::function<void()> openSettings) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("focus.actions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_settings = new OvPill(localized(module, QStringLiteral("Odaklanma ayarları")),
                            QStringLiteral("gearshape"), OvPill::Tone::neutral,
                            std::move(openSettings), row);
    m_settings->setObjectName(QStringLiteral("focus.settings"));
    layout->addWidget(m_settings, 0, Qt::AlignVCenter);
    // Takes the spare width, so the pill keeps its own size at the start of the row.
    layout->addStretch(1);
    return row;
}

} // namespace orvel
