#pragma once

#include "ClipboardKit/ClipModel.h"
#include "OrvelBase/Date.h"
#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Shape.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace orvel {

class OvMonoLabel;

// How long ago a clip was copied, in the card's words ("şimdi", "%lld dk", "%lld sa", "dün",
// "%lld gün"), localized. A copy date in the future reads "şimdi".
[[nodiscard]] QString clipRelativeTime(Date now, Date copiedAt);

// The swatch colour of a colour clip: its preview read as a colour of exactly six hexadecimal
// digits; none for any other kind or text.
[[nodiscard]] std::optional<QColor> clipSwatchColor(const ClipItem& item);

// The start of a clip's text that a view lays out: at most `characters` characters and at most
// `lines` lines (the last one without its line break), never cutting a grapheme apart. The
// history keeps and pastes the whole text; a view only ever shows its beginning, so laying out a
// copied book costs no more than laying out a sentence. `cut` tells whether anything was left.
struct ClipTextPrefix {
    QString text;
    bool cut = false;
};
[[nodiscard]] ClipTextPrefix clipTextPrefix(const QString& text, qsizetype characters,
                                            qsizetype lines);

// One clip as a fixed 132 × 112 card: the kind mark (a swatch for a colour), the pin mark, two
// lines of preview, the source application and how long ago it was copied. The whole card is a
// button that activates the clip; its context menu deletes it. It changes nothing by itself.
class ClipCard final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double width = 132;
    static constexpr double height = 112;
    static constexpr double inset = 12;

    // `now` gives the date the relative time is measured against (the system clock by default).
    ClipCard(ClipItem item, bool isSelected, std::function<void()> onActivate,
             std::function<void()> onDelete, std::function<Date()> now = {},
             QWidget* parent = nullptr);

    [[nodiscard]] const ClipItem& item() const { return m_item; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    // The symbol of the kind mark; empty while a swatch stands in for it.
    [[nodiscard]] QString kindSymbol() const;
    [[nodiscard]] QString relativeTime() const;
    // The preview as drawn: at most two lines, the last cut with an ellipsis.
    [[nodiscard]] QStringList previewLines() const;
    [[nodiscard]] QColor outlineColor() const;

    // The context menu, built anew each time (exec'd on a secondary click).
    [[nodiscard]] QMenu* makeContextMenu(QWidget* parent);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;
    [[nodiscard]] QString accessibleName() const { return m_shownText; }
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    [[nodiscard]] bool exposesChildren() const override { return false; }

protected:
    bool hitTest(const QPointF& point) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshTime();

    ClipItem m_item;
    // The beginning of the preview the card lays out, and its lines as drawn (laid out once).
    QString m_shownText;
    QStringList m_previewLines;
    bool m_isSelected;
    std::function<void()> m_onDelete;
    std::function<Date()> m_now;
    OvMonoLabel* m_time;
    OvContinuousShape m_shape{10};
    OvContinuousShape m_outline{10 - 0.75};
    OvContinuousShape m_swatch{3};
};

} // namespace orvel
