/*
 * Derives an avatar's initials and tint from a name and an identifier, and draws a row of avatars
 * as overlapping circles with an optional count at the end. The stack prepares its texts whenever
 * its people change, and painting only reads them, so the prepared initials must keep the length
 * and order of the avatars. Circle positions, label placement and the size hint all come from
 * circleRect. Diameter and border colour are fixed at construction.
 */
#include "OrvelDesign/Components/AvatarStack.h"

#include "OrvelDesign/Color.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvel {

namespace {

// A literal that does not parse falls back to a default OvRGB, which is black.
QColor fromLiteral(const char* literal) {
    return OvRGB::fromHex(QString::fromLatin1(literal)).value_or(OvRGB{}).color();
}

// Works on code points and not on UTF-16 units, so letters stored as surrogate pairs count as
// letters.
bool holdsLetter(const QString& word) {
    const QList<uint> scalars = word.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](uint scalar) { return QChar::isLetter(static_cast<char32_t>(scalar)); });
}

// Splits at whitespace and drops words without a letter, so "Team 7 North" leaves "Team" and
// "North". Empty runs between spaces are dropped as well.
QStringList lettered(const QString& name) {
    QStringList words;
    QString current;
    for (const uint code : name.toUcs4()) {
        const auto scalar = static_cast<char32_t>(code);
        if (text::isWhitespaceOrNewline(scalar)) {
            if (!current.isEmpty() && holdsLetter(current)) {
                words.append(current);
            }
            current.clear();
        } else {
            current.append(QString::fromUcs4(&scalar, 1));
        }
    }
    // The last word has no whitespace after it, so it is added here.
    if (!current.isEmpty() && holdsLetter(current)) {
        words.append(current);
    }
    return words;
}

} // namespace

const std::array<QColor, 4>& OvAvatar::tints() {
    static const std::array<QColor, 4> colors{fromLiteral("#f0b9a4"), fromLiteral("#dee4f4"),
                                              fromLiteral("#dfeae1"), fromLiteral("#f4e9cf")};
    return colors;
}

QColor OvAvatar::tint() const {
    // In C++ the remainder takes the sign of the left operand: -1 % 4 is -1, adding 4 makes 3, the
    // last tint. The second remainder brings non-negative indexes back into range, for example 3
    // to 7 to 3.
    return tints().at(static_cast<std::size_t>(((tintIndex % 4) + 4) % 4));
}

std::size_t qHash(const OvAvatar& avatar, std::size_t seed) {
    seed = hashing::text(seed, avatar.initials);
    return hashing::plain(seed, avatar.tintIndex);
}

QString ovAvatarInitials(const QString& name) {
    const QStringList words = lettered(name);
    if (words.isEmpty()) {
        return QStringLiteral("?");
    }
    // The first character is taken even if it is not the letter that qualified the word: "3d
    // Studio" gives "3S". A single word gives one initial, not the same one twice.
    QString initials = text::graphemePrefix(words.first(), 1);
    if (words.size() > 1) {
        initials += text::graphemePrefix(words.last(), 1);
    }
    return ovUppercased(initials);
}

int ovAvatarTintIndex(const QString& id) {
    // For the id "a" this is 5381 * 33 + 97 = 177670, which leaves 2. Changing either constant
    // would give existing people other tints.
    std::uint64_t hash = 5381;
    for (const uint scalar : id.toUcs4()) {
        hash = hash * 33 + scalar; // wraps modulo 2^64
    }
    return static_cast<int>(hash % 4);
}

OvAvatar ovAvatar(const QString& name, const QString& id) {
    return OvAvatar{ovAvatarInitials(name), ovAvatarTintIndex(id)};
}

OvAvatarStack::OvAvatarStack(QList<OvAvatar> avatars, int overflow, double diameter,
                             const QColor& borderColor, QWidget* parent)
    : OvComponent(parent)
    , m_avatars(std::move(avatars))
    , m_overflow(overflow)
    , m_diameter(diameter)
    , m_borderColor(borderColor) {
    // Needs m_avatars, m_overflow and m_diameter already set, as the font sizes are shares of the
    // diameter.
    prepareLabels();
    m_ring = QPen(m_borderColor, ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    m_ring.setMiterLimit(10);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OvAvatarStack::setAvatars(QList<OvAvatar> avatars, int overflow) {
    if (avatars == m_avatars && overflow == m_overflow) {
        return;
    }
    m_avatars = std::move(avatars);
    m_overflow = overflow;
    // Must follow both assignments and precede the repaint, since paint looks up the prepared
    // initials by avatar index. The layout is told too, because the number of circles sets the
    // width.
    prepareLabels();
    updateGeometry();
    update();
}

void OvAvatarStack::prepareLabels() {
    const QFont initialsFont = ovSystemFont(initialsFontSize(), QFont::DemiBold);
    m_initials.clear();
    m_initials.resize(static_cast<std::size_t>(m_avatars.size()));
    for (qsizetype index = 0; index < m_avatars.size(); ++index) {
        m_initials[static_cast<std::size_t>(index)].prepare(m_avatars.at(index).initials,
                                                            initialsFont);
    }
    // The interface face's digits share one width, so counts line up.
    m_overflowText.prepare(overflowText(), ovSystemFont(overflowFontSize(), QFont::DemiBold));
    // Announces the total number of people: three avatars and an overflow of 2 read as "5". A
    // negative overflow counts as none and is not subtracted.
    setAccessibleName(QString::number(m_avatars.size() + std::max(0, m_overflow)));
}

const QColor& OvAvatarStack::overflowFill() {
    static const QColor color = fromLiteral("#2b2721");
    return color;
}

int OvAvatarStack::circleCount() const {
    return static_cast<int>(m_avatars.size()) + (m_overflow >= 1 ? 1 : 0);
}

QString OvAvatarStack::overflowText() const {
    return m_overflow >= 1 ? QStringLiteral("+") + QString::number(m_overflow) : QString();
}

// Circles advance by 0.73 of the diameter. At diameter 30 the third starts at 43.8 and ends at
// 73.8, so sizeHint rounds the width up to 74 to keep its edge from being cut.
QRectF OvAvatarStack::circleRect(int index) const {
    return QRectF(index * (m_diameter - overlap()), 0, m_diameter, m_diameter);
}

QSize OvAvatarStack::sizeHint() const {
    const int count = circleCount();
    if (count == 0) {
        return QSize(0, 0);
    }
    const QRectF last = circleRect(count - 1);
    return QSize(static_cast<int>(std::ceil(last.right())),
                 static_cast<int>(std::ceil(m_diameter)));
}

// The index equal to the number of avatars stands for the overflow circle; a negative index is not
// allowed.
const OvPreparedText& OvAvatarStack::label(int index) const {
    return index < m_avatars.size() ? m_initials[static_cast<std::size_t>(index)] : m_overflowText;
}

QRectF OvAvatarStack::labelRect(int index) const {
    const QRectF circle = circleRect(index);
    const QSizeF natural = label(index).size();
    // The next circle covers this one's right edge by `overlap`; the ring of each lies inside it.
    const bool covered = index + 1 < circleCount();
    const double uncovered = covered ? m_diameter - overlap() : m_diameter;
    // Leaves the ring and one more unit free on both sides. At diameter 40 a covered circle has
    // 29.2 uncovered and 23.2 of room, so a text 30 wide is scaled by about 0.77; the last circle
    // has 34.
    const double room = uncovered - 2 * (ringWidth + 1);
    const double scale =
        natural.width() > room && natural.width() > 0 ? room / natural.width() : 1.0;
    const QSizeF shown = natural * scale;
    return QRectF(circle.left() + (uncovered - shown.width()) / 2,
                  circle.center().y() - shown.height() / 2, shown.width(), shown.height());
}

void OvAvatarStack::paintCircle(QPainter& painter, int index, const QColor& fill,
                                const OvPreparedText& text) const {
    const QRectF circle = circleRect(index);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    // The overflow text is recognised by its address, so callers must pass the member itself; a
    // copy would be drawn in the dark ink of the initials.
    const QColor ink = &text == &m_overflowText ? Ov::Paper::c100() : Ov::Ink::c900();
    const QRectF place = labelRect(index);
    painter.save();
    // Moving before scaling keeps the offset in widget units. The restore below undoes both, so
    // the ring is not scaled along with the text.
    painter.translate(place.topLeft());
    if (text.size().width() > 0) {
        const double scale = place.width() / text.size().width();
        painter.scale(scale, scale);
    }
    text.draw(painter, QPointF(0, 0), ink);
    painter.restore();
    // The ring lies inside the circle's edge.
    painter.setPen(m_ring);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by 1 keeps the 2-wide stroke within the
    // circle.
    const double inset = ringWidth / 2;
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
}

void OvAvatarStack::paint(QPainter& painter) const {
    // Left to right, so each circle covers the right edge of the one before it, which is the part
    // labelRect leaves free; the overflow circle goes last.
    for (qsizetype index = 0; index < m_avatars.size(); ++index) {
        paintCircle(painter, static_cast<int>(index), m_avatars.at(index).tint(),
                    m_initials[static_cast<std::size_t>(index)]);
    }
    if (m_overflow >= 1) {
        paintCircle(painter, static_cast<int>(m_avatars.size()), overflowFill(), m_overflowText);
    }
}

} // namespace orvel
