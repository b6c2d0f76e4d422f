#include "NotchModules/Focus/FocusFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Focus/FocusModule.h"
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

const char* const module = "NotchModules";

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The state's moon on its tinted circle.
class FocusBadge final : public QWidget {
public:
    FocusBadge(bool focused, QWidget* parent)
        : QWidget(parent)
        , m_fill(focused ? withOpacity(OvOn::cobalt(), 0.22) : withOpacity(Qt::white, 0.06)) {
        setFixedSize(34, 34);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new NotchSymbol(
            focused ? QStringLiteral("moon.fill") : QStringLiteral("moon"), 14,
            focused ? OvOn::cobalt() : Ov::Ink::c400(), OvSymbolWeight::medium, this);
        symbol->setObjectName(QStringLiteral("focus.badge.symbol"));
        layout->addWidget(symbol, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(rect());
    }

private:
    QColor m_fill;
};

} // namespace

FocusFocusedView::FocusFocusedView(FocusModule& focusModule, QWidget* parent)
    : QWidget(parent)
    , m_module(focusModule)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("focus.focused"));
    setOvSurface(this, OvSurfaceKind::dark);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    connect(&m_module, &NotchModule::changed, this, &FocusFocusedView::rebuild);
    rebuild();
}

QString FocusFocusedView::headline() const {
    if (!m_module.isAuthorized()) {
        return localized(module, QStringLiteral("Odak durumu okunamıyor"));
    }
    return m_module.isFocused() ? localized(module, QStringLiteral("Odaklanma açık"))
                                : localized(module, QStringLiteral("Odaklanma kapalı"));
}

QString FocusFocusedView::detail() const {
    if (!m_module.isAuthorized()) {
        return localized(module, QStringLiteral("Bu masaüstü rahatsız etme durumunu bildirmiyor; "
                                                "Orvel onu burada okuyamıyor."));
    }
    // Whole seconds; a fraction is dropped.
    const auto seconds = static_cast<std::int64_t>(std::trunc(m_module.pollInterval()));
    return localizedFormat(module, QStringLiteral("Durum yaklaşık %lld saniyede bir okunuyor."),
                           {seconds});
}

QString FocusFocusedView::sourceText() const {
    if (!m_module.isAuthorized() || !m_module.source()) {
        return {};
    }
    switch (*m_module.source()) {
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

void FocusFocusedView::rebuild() {
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later, since a pill of the old rows may be running the click that led here.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_layout->addWidget(stateRow());
    m_layout->addWidget(new NotchDivider(this));
    m_layout->addWidget(explanation());
    m_layout->addStretch(1);
    m_layout->addWidget(actions());
}

QWidget* FocusFocusedView::stateRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("focus.state"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new FocusBadge(m_module.isFocused(), row), 0, Qt::AlignVCenter);
    auto* texts = new QWidget(row);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* title =
        new NotchText(headline(), Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1, texts);
    title->setObjectName(QStringLiteral("focus.headline"));
    column->addWidget(title);
    auto* line = new NotchText(detail(), Ov::UI::caption(), Ov::Ink::c400(), 4, 1, texts);
    line->setObjectName(QStringLiteral("focus.detail"));
    column->addWidget(line);
    if (const QString source = sourceText(); !source.isEmpty()) {
        auto* from = new NotchText(source, Ov::UI::caption(), Ov::Ink::c500(), 2, 1, texts);
        from->setObjectName(QStringLiteral("focus.source"));
        column->addWidget(from);
    }
    layout->addWidget(texts, 1, Qt::AlignVCenter);
    return row;
}

QWidget* FocusFocusedView::bullet(const QString& symbol, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new NotchSymbol(symbol, 10, Ov::Ink::c500(), OvSymbolWeight::regular, line);
    icon->setFixedWidth(14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // Wraps over further lines rather than being cut.
    layout->addWidget(new NotchText(text, Ov::UI::caption(), Ov::Ink::c400(), 6, 1, line), 1,
                      Qt::AlignTop);
    return line;
}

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

QWidget* FocusFocusedView::actions() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("focus.actions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Only where the desktop has notification settings to open: a pill that does nothing is
    // not offered.
    if (m_module.canOpenFocusSettings()) {
        auto* settings = new OvPill(
            localized(module, QStringLiteral("Odaklanma ayarları")), QStringLiteral("gearshape"),
            OvPill::Tone::neutral, [this] { m_module.openFocusSettings(); }, row);
        settings->setObjectName(QStringLiteral("focus.settings"));
        layout->addWidget(settings, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return row;
}

} // namespace orvel
