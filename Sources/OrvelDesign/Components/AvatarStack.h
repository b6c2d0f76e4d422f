#pragma once

#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Components/PreparedText.h"

#include <QColor>
#include <QList>
#include <QPen>

#include <array>
#include <cstddef>
#include <vector>

namespace orvel {

// Initials on one of four soft tints.
struct OvAvatar {
    QString initials;
    int tintIndex = 0;

    // "#f0b9a4", "#dee4f4", "#dfeae1", "#f4e9cf", built once.
    [[nodiscard]] static const std::array<QColor, 4>& tints();
    // The tint at tintIndex modulo 4 (a negative index counts from the end).
    [[nodiscard]] QColor tint() const;

    friend bool operator==(const OvAvatar&, const OvAvatar&) = default;
};

[[nodiscard]] std::size_t qHash(const OvAvatar& avatar, std::size_t seed = 0);

// Initials of a display name: the first character of the first and of the last word that holds
// a letter, upper-cased with Turkish rules; "?" when no word holds a letter.
[[nodiscard]] QString ovAvatarInitials(const QString& name);
// A stable tint for an identifier, the same in every process: djb2 over its code points,
// wrapping at 2^64, modulo 4.
[[nodiscard]] int ovAvatarTintIndex(const QString& id);
[[nodiscard]] OvAvatar ovAvatar(const QString& name, const QString& id);

// Overlapping circles of initials, then one counting the people not shown.
class OvAvatarStack final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double overlapShare = 0.27;
    static constexpr double ringWidth = 2;

    OvAvatarStack(QList<OvAvatar> avatars, int overflow, double diameter, const QColor& borderColor,
                  QWidget* parent = nullptr);

    [[nodiscard]] const QList<OvAvatar>& avatars() const { return m_avatars; }
    [[nodiscard]] int overflow() const { return m_overflow; }
    [[nodiscard]] double diameter() const { return m_diameter; }
    // A view that keeps its stack hands it the people of its new value in place.
    void setAvatars(QList<OvAvatar> avatars, int overflow);
    // Avatars plus the overflow circle when overflow is 1 or more.
    [[nodiscard]] int circleCount() const;
    [[nodiscard]] QRectF circleRect(int index) const;
    // Where the initials (or the overflow count) of circle `index` are drawn: centred in the part
    // of the circle the next one leaves uncovered, and made smaller where they would not fit
    // there, so that no circle hides the letters of the one before it.
    [[nodiscard]] QRectF labelRect(int index) const;
    [[nodiscard]] double overlap() const { return overlapShare * m_diameter; }
    [[nodiscard]] double initialsFontSize() const { return 0.37 * m_diameter; }
    [[nodiscard]] double overflowFontSize() const { return 0.34 * m_diameter; }
    // "+" and the overflow, or empty without an overflow circle.
    [[nodiscard]] QString overflowText() const;
    [[nodiscard]] static const QColor& overflowFill();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool exposesChildren() const override { return false; }

private:
    void prepareLabels();
    void paintCircle(QPainter& painter, int index, const QColor& fill,
                     const OvPreparedText& label) const;
    [[nodiscard]] const OvPreparedText& label(int index) const;

    QList<OvAvatar> m_avatars;
    int m_overflow;
    double m_diameter;
    QColor m_borderColor;
    QPen m_ring;
    std::vector<OvPreparedText> m_initials;
    OvPreparedText m_overflowText;
};

} // namespace orvel
