/*
 * Draws the design components on light and dark surfaces, at rest and hovered, into one PNG image,
 * and checks their sizes on the way. Each Panel builds its rows once in its constructor: add sizes
 * and collects widgets, endRow places them, and a running height becomes the height of the panel.
 * The test then paints four panels into a grid of two by two. Nothing compares pixels; the checks
 * cover widget sizes, equal panel heights and the saving of the image.
 */
#include "ComponentSupport.h"

#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvel;

namespace {

constexpr int panelWidth = 560;
constexpr int panelPadding = 16;
constexpr int rowSpacing = 10;
constexpr int itemSpacing = 8;

// One panel of the gallery: every component on one surface, hovered or not.
class Panel {
public:
    // The surface is set on the root before the rows are built, so widgets find it as soon as they
    // get their parent. The height of 10 is provisional; buildRows sets the real one at its end.
    Panel(OvSurfaceKind surface, bool hovered)
        : m_surface(surface)
        , m_hovered(hovered) {
        setOvSurface(&m_root, surface);
        m_root.resize(panelWidth, 10);
        buildRows();
    }

    [[nodiscard]] int height() const { return m_height; }

    void draw(QPainter& painter, const QPoint& origin) {
        // The background is painted first because the widgets are rendered over it without a
        // background of their own.
        painter.fillRect(QRect(origin, QSize(panelWidth, m_height)), OvRole::background(m_surface));
        painter.setFont(Ov::Mono::xs());
        painter.setPen(OvRole::textMuted(m_surface));
        painter.drawText(origin + QPoint(panelPadding, 20),
                         QStringLiteral("%1 · %2").arg(
                             m_surface == OvSurfaceKind::light ? QStringLiteral("light")
                                                               : QStringLiteral("dark"),
                             m_hovered ? QStringLiteral("hovered") : QStringLiteral("rest")));
        for (QWidget* widget : m_widgets) {
            // Widget positions are relative to the root, so the panel's origin is added.
            // DrawChildren without DrawWindowBackground keeps the panel colour visible behind each
            // widget, and the empty region stands for the whole widget.
            widget->render(&painter, origin + widget->pos(), QRegion(), QWidget::DrawChildren);
        }
    }

    // Every component has the size its metrics give.
    void expectSizes() const {
        for (QWidget* widget : m_widgets) {
            // Widgets with another policy, such as the hairline, got their width from add, so only
            // fixed ones must match their size hint.
            if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed) {
                EXPECT_EQ(widget->size(), widget->sizeHint()) << widget->metaObject()->className();
            }
            EXPECT_GT(widget->width(), 0) << widget->metaObject()->className();
            EXPECT_GT(widget->height(), 0) << widget->metaObject()->className();
        }
    }

private:
    // Gives the widget to the root, sizes it and puts it in the current row. Without a positive
    // width the size hint decides both sides; with one, only the height comes from the hint. The
    // parent is set first, so the size and the hover state are worked out on the panel's surface.
    template <typename W> W* add(W* widget, int width = -1) {
        widget->setParent(&m_root);
        widget->resize(width > 0 ? QSize(width, widget->sizeHint().height()) : widget->sizeHint());
        m_row.push_back(widget);
        m_widgets.push_back(widget);
        if (m_hovered) {
            // The cast gives null for widgets that are not an OvComponent, and these stay at rest
            // even in a hovered panel.
            if (auto* component = qobject_cast<OvComponent*>(widget)) {
                hover(component, true);
                settleHover(component);
            }
        }
        return widget;
    }

    // Places the collected widgets from left to right and moves the running height below them. The
    // tallest widget must be known before any is placed, hence two passes. In a row 44 high, a
    // widget 26 high moves down by 9, and the next row starts 54 lower. Rows don't wrap, so their
    // content has to fit the panel width.
    void endRow() {
        int left = panelPadding;
        int rowHeight = 0;
        for (QWidget* widget : m_row) {
            rowHeight = std::max(rowHeight, widget->height());
        }
        for (QWidget* widget : m_row) {
            widget->move(left, m_height + (rowHeight - widget->height()) / 2);
            left += widget->width() + itemSpacing;
        }
        m_height += rowHeight + rowSpacing;
        // Without this the next endRow would move these widgets a second time.
        m_row.clear();
    }

    void buildRows() {
        using Tone = OvPill::Tone;
        // Leaves room at the top for the caption, which draw puts at a baseline of 20.
        m_height = 32;
        const auto none = [] {};
        add(new OvPill(QStringLiteral("Katıl"), QStringLiteral("video.fill"), Tone::accent, none));
        add(new OvPill(QStringLiteral("Ayarlar"), QStringLiteral("gearshape"), Tone::neutral,
                       none));
        add(new OvPill(QStringLiteral("Ayrıl"),
                       QStringLiteral("rectangle.portrait.and.arrow.right"), Tone::danger, none));
        add(new OvPill(QStringLiteral("Mikrofon"), QStringLiteral("mic.fill"), Tone::success,
                       none));
        add(new OvPill(QStringLiteral("Duraklatıldı"), QStringLiteral("pause.fill"), Tone::warning,
                       none));
        endRow();
        add(new OvPill(QStringLiteral("+30 dk"), std::nullopt, Tone::neutral, none));
        // This pill gets a null action, while the other pills get one that does nothing.
        add(new OvPill(QStringLiteral("Silindi (etiket)"), std::nullopt, Tone::success, nullptr));
        add(new OvChip(QStringLiteral("25 dk"), true, none));
        add(new OvChip(QStringLiteral("50 dk"), false, none));
        add(new OvKeyCap(QStringLiteral("⏎")));
        add(new OvKeyCap(QStringLiteral("esc")));
        endRow();
        add(new OvIconButton(QStringLiteral("xmark"), 12, 26, QStringLiteral("Kapat"), none));
        add(new OvIconButton(QStringLiteral("gearshape"), 13, 36, QStringLiteral("Ayarlar"), none));
        add(new OvIconButton(QStringLiteral("play.fill"), 17, 44, QStringLiteral("Oynat"), none));
        add(new OvIconButton(QStringLiteral("mic.slash.fill"), 12, 26, QString(), none));
        add(new OvMonoLabel(QStringLiteral("Sıradaki"), 9, 0.14, std::nullopt));
        add(new OvMonoLabel(QStringLiteral("İlgili aranıyor…"), 10, 0.14, Ov::Vermilion::c500()));
        endRow();
        // The binding always reads 1 and ignores writes, so the middle option stays selected.
        add(new OvSegment<int>(OvBinding<int>{[] { return 1; }, [](const int&) {}},
                               {{0, QStringLiteral("Bugün")},
                                {1, QStringLiteral("Araçlar")},
                                {2, QStringLiteral("Pano")}}));
        add(new OvPulseDot(10, std::nullopt));
        add(new OvPulseDot(6, OvOn::crimson()));
        add(new OvSpeechIndicator(true, std::nullopt));
        add(new OvSpeechIndicator(false, std::nullopt));
        endRow();
        // This bar has no width of its own, so add gives it 240; the next one brings 90 and keeps
        // its hint.
        add(new OvProgressBar(0.62, std::nullopt, 4, OvAccent::defaultAccent().color()), 240);
        add(new OvProgressBar(0.3, 90, 4, Ov::Cobalt::c600()));
        endRow();
        add(new OvHairline(Qt::Horizontal), panelWidth - 2 * panelPadding);
        endRow();
        const QList<OvAvatar> people{ovAvatar(QStringLiteral("Ayşe Vural"), QStringLiteral("a")),
                                     ovAvatar(QStringLiteral("ılgaz ipek"), QStringLiteral("ab")),
                                     ovAvatar(QStringLiteral("Deniz"), QStringLiteral("c")),
                                     ovAvatar(QStringLiteral("Mert Kaya"), QStringLiteral("d"))};
        add(new OvAvatarStack(people, 3, 30, OvRole::background(m_surface)));
        add(new OvAvatarStack(people.mid(0, 2), 0, 34, OvRole::background(m_surface)));
        endRow();
        // Adds to the row spacing of 10, so the day strips begin 16 below the avatars.
        m_height += 6;
        // Blocks 2 and 3 overlap between 0.42 and 0.5 and therefore use different lanes. Block 4
        // has no width, which exercises the narrowest case.
        const QList<OvDayStripBlock> blocks{
            {QStringLiteral("1"), QStringLiteral("Günlük toplantı"), 0.05, 0.12, 0,
             Ov::Vermilion::c300()},
            {QStringLiteral("2"), QStringLiteral("Sprint planlama toplantısı"), 0.3, 0.2, 0,
             Ov::Cobalt::c100()},
            {QStringLiteral("3"), QStringLiteral("Müşteri görüşmesi"), 0.42, 0.25, 1,
             Ov::Moss::c100()},
            {QStringLiteral("4"), QStringLiteral("Kısa"), 0.8, 0.0, 0, Ov::Amber::c100()},
        };
        add(new OvDayStrip(blocks, 0.36, 46, 2, true), panelWidth - 2 * panelPadding);
        endRow();
        add(new OvDayStrip(blocks, 0.6, 26, 2, false), panelWidth - 2 * panelPadding);
        endRow();
        // Comes on top of the spacing that the last endRow added, so 26 pixels stay free below the
        // last strip.
        m_height += panelPadding;
        m_root.resize(panelWidth, m_height);
    }

    OvSurfaceKind m_surface;
    bool m_hovered;
    // Parent of each widget passed to add, so it deletes them together with the panel. The two
    // vectors only hold plain pointers to them.
    QWidget m_root;
    std::vector<QWidget*> m_row;
    std::vector<QWidget*> m_widgets;
    // While rows are built this is the top of the next row; afterwards it is the height of the
    // whole panel.
    int m_height = 0;
};

} // namespace

TEST(Gallery, EveryComponentOnLightAndDarkHoveredAndNot) {
    // A Panel holds a QWidget, which can't be copied or moved, so the vector stores pointers.
    std::vector<std::unique_ptr<Panel>> panels;
    for (OvSurfaceKind surface : {OvSurfaceKind::light, OvSurfaceKind::dark}) {
        for (bool hovered : {false, true}) {
            panels.push_back(std::make_unique<Panel>(surface, hovered));
        }
    }
    const int panelHeight = panels.front()->height();
    QImage gallery(2 * panelWidth, 2 * panelHeight, QImage::Format_ARGB32_Premultiplied);
    gallery.fill(Qt::gray);
    QPainter painter(&gallery);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t index = 0; index < panels.size(); ++index) {
        // The image is sized from the first panel. A taller one would run into its neighbour or be
        // cut off, so all four must agree.
        EXPECT_EQ(panels[index]->height(), panelHeight);
        panels[index]->expectSizes();
        // The column follows hover and the row follows the surface: index 3, dark and hovered,
        // lands at x = 560 in the second row.
        const QPoint origin(static_cast<int>(index % 2) * panelWidth,
                            static_cast<int>(index / 2) * panelHeight);
        panels[index]->draw(painter, origin);
    }
    // Painting has to end before the image is saved.
    painter.end();
    EXPECT_EQ(gallery.size(), QSize(2 * panelWidth, 2 * panelHeight));
    // The macro must be a string literal, because it is joined to the file name at compile time.
    // The directory has to exist, since save doesn't create it.
    const QString path = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/design-component-gallery.png");
    ASSERT_TRUE(gallery.save(path)) << path.toStdString();
}
