/*
 * Builds a row of two equally wide groups around a gap that clears the notch, then keeps it
 * current by showing, hiding and refilling its parts. The buttons and the selector call the
 * controller and leave the row's parts alone; the controller's and registry's signals lead to the
 * update methods, which read the current state afresh. m_showsBack and m_hasFocusedTitle record
 * what the right group shows, and the accessors answer from them.
 */
#include "OrvelUI/Notch/NotchChromeRow.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/NotchKeyedWidgets.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace orvel {

namespace {

// Added once to the notch's width, so it covers both sides together: 8 on each side of a centred
// notch.
constexpr double notchClearance = 16;
constexpr double gapWithoutNotch = 40;
constexpr int groupSpacing = 8;

} // namespace

// Draws the chevron and the title itself instead of holding child widgets. sizeHint and paint must
// use the same paddings, symbol size and font, or the title would be cut off or sit off balance.
class NotchBackButton final : public OvComponent {
public:
    static constexpr double leadingPadding = 6;
    static constexpr double trailingPadding = 9;
    static constexpr double verticalPadding = 5;
    static constexpr double spacing = 5;

    NotchBackButton(std::function<void()> action, QWidget* parent = nullptr)
        : OvComponent(parent)
        , m_title(localized("OrvelUI", QStringLiteral("Araçlar")))
        , m_chevron(&ovSymbolDrawing(QStringLiteral("chevron.left"), OvSymbolWeight::semibold)) {
        // The title is only painted, so assistive technologies learn it from here.
        setAccessibleName(m_title);
        setAction(std::move(action));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override {
        const QFontMetricsF metrics(Ov::UI::controlMedium());
        // With a symbol side of 13 and a title 40 wide this gives 6 + 13 + 5 + 40 + 9 = 73. The
        // height is the taller of text and symbol plus 5 above and below.
        const double width = leadingPadding + ovSymbolSide(11) + spacing +
                             metrics.horizontalAdvance(m_title) + trailingPadding;
        const double height = std::max(metrics.height(), ovSymbolSide(11)) + 2 * verticalPadding;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }

    void paint(QPainter& painter) const override {
        const QColor color = Ov::Ink::c200();
        const double side = ovSymbolSide(11);
        const double middle = height() / 2.0;
        ovDrawSymbol(painter, *m_chevron, QRectF(leadingPadding, middle - side / 2, side, side),
                     color);
        const QFontMetricsF metrics(Ov::UI::controlMedium());
        painter.setFont(Ov::UI::controlMedium());
        painter.setPen(color);
        // drawText at a point expects the baseline, so the ascent is added to the top of the
        // centred text. At height 26 with a text height of 16 and an ascent of 12 the baseline is
        // 13 - 8 + 12 = 17.
        painter.drawText(QPointF(leadingPadding + side + spacing,
                                 middle - metrics.height() / 2 + metrics.ascent()),
                         m_title);
    }

private:
    QString m_title;
    // Points at a drawing the button does not own, which has to outlive it.
    const QPainterPath* m_chevron;
};

NotchChromeRow::NotchChromeRow(NotchController& controller, NotchModuleRegistry& registry,
                               std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_registry(registry)
    , m_openSettings(std::move(openSettings))
    , m_chromeViews({[](NotchModule* const& module) { return module->id(); },
                     [this](NotchModule* const& module) {
                         // m_left is set only in the constructor's body; this runs no earlier than
                         // the first updateChromeModules, at its end.
                         QWidget* view = module->expandedView(m_left);
                         view->setObjectName(QStringLiteral("chrome.") + module->id());
                         return view;
                     },
                     {}}) {
    setFixedHeight(rowHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);

    m_left = new QWidget(this);
    m_leftLayout = new QHBoxLayout(m_left);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(groupSpacing);
    m_settings = new OvIconButton(QStringLiteral("gearshape"), 13, 26,
                                  localized("OrvelUI", QStringLiteral("Ayarlar")), [this] {
                                      // Calling an empty std::function would throw.
                                      if (m_openSettings) {
                                          m_openSettings();
                                      }
                                  });
    m_leftLayout->addWidget(m_settings, 0, Qt::AlignVCenter);
    // Keeps the group's parts to the left. The modules' views go in before this stretch.
    m_leftLayout->addStretch(1);
    // Both groups take all the width they can, in equal shares whatever they hold.
    m_left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Equal shares keep the gap in the middle of the row: 616 wide with a gap of 216 leaves 200
    // for each group.
    m_row->addWidget(m_left, 1);

    m_gap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_row->addSpacerItem(m_gap);

    m_right = new QWidget(this);
    m_rightLayout = new QHBoxLayout(m_right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setSpacing(groupSpacing);
    m_rightLayout->addStretch(1);
    m_close = new OvIconButton(QStringLiteral("xmark"), 12, 26,
                               localized("OrvelUI", QStringLiteral("Kapat")),
                               [this] { m_controller.setState(NotchState::calm); });
    m_rightLayout->addWidget(m_close, 0, Qt::AlignVCenter);
    m_right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_right, 1);

    // The right group's parts, made once: the tab selector, or the back button with the focused
    // module's tool title.
    auto* content = new QWidget(m_right);
    // The selector, the back button and the title share this one layout. Hidden widgets take no
    // room in it, so whichever are shown start at the same place.
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QList<OvSegment<NotchTab>::Option> options;
    // The options come from the enum's cases, so the selector has an entry for each tab, in that
    // order.
    for (NotchTab tab : EnumCases<NotchTab>::all) {
        options.append({tab, title(tab)});
    }
    // The selection is not kept in the row: the binding reads it from the controller and writes it
    // back there.
    m_tabs = new OvSegment<NotchTab>(
        OvBinding<NotchTab>{[this] { return m_controller.tab(); },
                            [this](const NotchTab& tab) { m_controller.setTab(tab); }},
        options, content);
    layout->addWidget(m_tabs, 0, Qt::AlignVCenter);
    m_back = new NotchBackButton([this] { m_controller.clearFocus(); }, content);
    layout->addWidget(m_back, 0, Qt::AlignVCenter);
    m_focusedTitle = new OvMonoLabel(QString(), 9, 0.14, std::nullopt, content);
    layout->addWidget(m_focusedTitle, 0, Qt::AlignVCenter);
    // Index 0 is ahead of the stretch added above, so the content sits next to the gap while Close
    // stays at the far right.
    m_rightLayout->insertWidget(0, content, 0, Qt::AlignVCenter);

    connect(&controller, &NotchController::geometryChanged, this, &NotchChromeRow::updateGap);
    connect(&controller, &NotchController::presentationChanged, this,
            &NotchChromeRow::updateRightContent);
    connect(&registry, &NotchModuleRegistry::modulesChanged, this, [this] {
        updateChromeModules();
        updateRightContent();
    });
    // A change within a module may affect its place in the chrome as well as the title shown for
    // it, so both are read again.
    connect(&registry, &NotchModuleRegistry::moduleChanged, this, [this] {
        updateChromeModules();
        updateRightContent();
    });

    updateGap();
    updateChromeModules();
    updateRightContent();
}

NotchChromeRow::~NotchChromeRow() = default;

// A notch 200 wide gives 216. A missing geometry counts as a screen without a notch.
double NotchChromeRow::middleGap() const {
    const std::optional<NotchGeometry>& geometry = m_controller.geometry();
    if (geometry && geometry->hasNotch) {
        return geometry->notchWidth + notchClearance;
    }
    return gapWithoutNotch;
}

QList<QWidget*> NotchChromeRow::chromeViews() const {
    return m_chromeViews.widgets();
}

// The widgets exist for as long as the row does, so the flag, not the pointer, tells whether one
// is in use.
OvSegmentBase* NotchChromeRow::tabSelector() const {
    return m_showsBack ? nullptr : m_tabs;
}

QWidget* NotchChromeRow::backButton() const {
    return m_showsBack ? m_back : nullptr;
}

OvMonoLabel* NotchChromeRow::focusedTitle() const {
    return m_showsBack && m_hasFocusedTitle ? m_focusedTitle : nullptr;
}

void NotchChromeRow::updateGap() {
    m_gap->changeSize(static_cast<int>(std::ceil(middleGap())), 0, QSizePolicy::Fixed,
                      QSizePolicy::Minimum);
    // The layout does not notice a changed spacer by itself.
    m_row->invalidate();
}

void NotchChromeRow::updateChromeModules() {
    // A module's view follows the module itself: it is made when the module joins the chrome
    // and let go, later, when it leaves (the change may come from a click inside it).
    if (m_chromeViews.apply(m_registry.chromeModules())) {
        // Index 1 is the place right after Settings, which stays first.
        placeInOrder(*m_leftLayout, m_chromeViews.widgets(), 1, Qt::AlignVCenter);
    }
}

void NotchChromeRow::updateRightContent() {
    m_showsBack = m_controller.presentation().isFocused();
    std::optional<QString> title;
    if (m_showsBack) {
        // Without a module or a tool descriptor the title stays unset, and the back button stands
        // alone.
        if (const NotchModule* module =
                m_registry.module(m_controller.focusedModuleID().value_or(QString()))) {
            if (const std::optional<NotchToolDescriptor> descriptor = module->toolDescriptor()) {
                title = descriptor->title;
            }
        }
    } else {
        // Reads the tab from the controller again. It is skipped while the selector is hidden,
        // since the return from a pane comes through here too.
        m_tabs->refresh();
    }
    m_hasFocusedTitle = title.has_value();
    // Without a title the label keeps its old text, which does not matter because it is hidden
    // below.
    if (title) {
        m_focusedTitle->setText(*title);
    }
    // The back button stays one control while panes come and go (its hover, a click under way).
    setShown({{m_tabs, !m_showsBack}, {m_back, m_showsBack}, {m_focusedTitle, title.has_value()}});
}

} // namespace orvel
