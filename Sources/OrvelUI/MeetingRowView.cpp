/*
 * Builds and paints one meeting row: a start time, a coloured bar, a title with an optional detail
 * line, and a control for joining. The constructor creates the child widgets once from the event,
 * the links and a fixed `now`, so their texts do not change afterwards. Hovering is the only state
 * that changes: the enter and leave events go through setHovered, which shows or hides the join
 * control and repaints the highlight. The row opens no link itself; a chosen link goes to the
 * callback given at construction.
 */
#include "OrvelUI/MeetingRowView.h"

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/PanelWidgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <QVBoxLayout>

namespace orvel {

namespace {
const QString partSeparator = QStringLiteral(" · ");
}

// Converts to the local time zone before dropping the date. startTimeWidth() measures with the
// same default locale and short format, so the two must change together.
QString shortTimeText(Date date) {
    return QLocale().toString(date.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

namespace {
// Shared by the time label and the column measurement; a different font in either place would make
// the measured width wrong.
QFont startTimeFont() {
    QFont font = Ov::Mono::xs();
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}
} // namespace

int MeetingRowView::startTimeWidth() {
    // Measured per locale (the interface may switch languages between openings).
    static QHash<QString, int> widths;
    // The time format is part of the key because locales of the same name can still differ in it,
    // for example between 12-hour and 24-hour time.
    const QLocale locale;
    const QString key = locale.name() + QLatin1Char('/') + locale.timeFormat(QLocale::ShortFormat);
    if (const auto found = widths.constFind(key); found != widths.constEnd()) {
        return *found;
    }
    const QFontMetricsF metrics(startTimeFont());
    double widest = 40;
    // Tries every hour, since the widest text depends on the font's digits and on any AM/PM
    // marker. Rounding up afterwards keeps a fractional width from cutting the text: 47.2 becomes
    // 48.
    for (int hour = 0; hour < 24; ++hour) {
        const QString text = locale.toString(QTime(hour, 59), QLocale::ShortFormat);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    const int width = int(std::ceil(widest));
    widths.insert(key, width);
    return width;
}

MeetingRowView::MeetingRowView(MeetingEvent event, QList<DetectedLink> links, QColor calendarColor,
                               Date now, std::function<void(const DetectedLink&)> onJoin,
                               QWidget* parent, int startTimeWidth)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_links(std::move(links))
    , m_calendarColor(std::move(calendarColor))
    , m_now(now)
    , m_onJoin(std::move(onJoin)) {
    // The arguments have been moved from by now, so the body reads the members instead;
    // isRunning() needs m_event and m_now to be set.
    setAttribute(Qt::WA_Hover);
    const bool running = isRunning();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 7, 16, 7);
    row->setSpacing(12);

    m_time = new TextLine(startTimeText(), startTimeFont(),
                          running ? Ov::Ink::c900() : Ov::Ink::c500(), this);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The parameter hides the static method of the same name, hence the qualified call.
    m_time->setFixedWidth(startTimeWidth > 0 ? startTimeWidth : MeetingRowView::startTimeWidth());
    row->addWidget(m_time, 0, Qt::AlignVCenter);

    m_bar = new ColorMark(QSize(3, 24), 2, m_calendarColor, running ? 1.0 : 0.45, this);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new TextLine(m_event.title, Ov::UI::regular(), Ov::Ink::c900(), this);
    column->addWidget(m_title);
    // Without a detail text no label is created and m_detail stays null.
    if (const auto detail = detailText()) {
        m_detail = new TextLine(*detail, Ov::UI::caption(), Ov::Ink::c500(), this);
        column->addWidget(m_detail);
    }
    row->addLayout(column, 1);
    row->addSpacing(8);

    if (m_links.size() == 1) {
        // The lambda holds its own copy of the link, and an empty callback makes the click do
        // nothing.
        const DetectedLink link = m_links.first();
        m_joinControl = new OvPill(
            localized("OrvelUI", QStringLiteral("Katıl")), std::nullopt, OvPill::Tone::neutral,
            [this, link] {
                if (m_onJoin) {
                    m_onJoin(link);
                }
            },
            this);
    } else if (m_links.size() > 1) {
        m_joinControl = new JoinMenuButton(localized("OrvelUI", QStringLiteral("Katıl")), m_links,
                                           Ov::UI::captionMedium(), m_onJoin, this);
    }
    // A hidden control keeps its place in the layout, so the title does not shift or change width
    // on hover, and the row's size hint below counts the control even while it is hidden.
    if (m_joinControl != nullptr) {
        QSizePolicy policy = m_joinControl->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
        m_joinControl->setSizePolicy(policy);
        row->addWidget(m_joinControl, 0, Qt::AlignVCenter);
    }
    updateJoinVisibility();
    setAccessibleName(accessibilityDescription());
    // Never lower than its lines: a list that scrolls lays its rows out at their minimum height,
    // and a row squeezed there would cut the descenders and the marks of its texts.
    setMinimumHeight(std::max(36, sizeHint().height()));
}

bool MeetingRowView::isRunning() const {
    return m_event.isInProgress(m_now);
}

QString MeetingRowView::startTimeText() const {
    return shortTimeText(m_event.start);
}

// Only the first link is considered. With an unknown provider the trimmed location is used
// instead, unless it contains "://" and so looks like an address. A running meeting with no links
// and the location " Room 4 " gives "devam ediyor · Room 4" before translation.
std::optional<QString> MeetingRowView::detailText() const {
    QStringList parts;
    if (isRunning()) {
        parts.append(localized("OrvelUI", QStringLiteral("devam ediyor")));
    }
    if (!m_links.isEmpty() && m_links.first().provider != MeetingProvider::unknown) {
        parts.append(displayName(m_links.first().provider));
    } else if (m_event.location) {
        const QString location = m_event.location->trimmed();
        if (!location.isEmpty() && !location.contains(QStringLiteral("://"))) {
            parts.append(location);
        }
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(partSeparator);
}

QString MeetingRowView::accessibilityDescription() const {
    QStringList parts{m_event.title,
                      localizedFormat("OrvelUI", QStringLiteral("saat %@"), {startTimeText()})};
    if (isRunning()) {
        parts.append(localized("OrvelUI", QStringLiteral("devam ediyor")));
    }
    // The number of choices is mentioned only when there is more than one.
    if (m_links.size() > 1) {
        parts.append(localizedFormat("OrvelUI", QStringLiteral("%lld katılma seçeneği"),
                                     {std::int64_t(m_links.size())}));
    }
    return parts.join(QStringLiteral(", "));
}

double MeetingRowView::joinControlOpacity() const {
    // isHidden() reflects the row's own show or hide decision, so the answer is right even before
    // the window is on screen.
    return m_joinControl != nullptr && !m_joinControl->isHidden() ? 1.0 : 0.0;
}

void MeetingRowView::setHovered(bool hovered) {
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    updateJoinVisibility();
    update();
}

// As `now` is fixed, a running meeting keeps its control shown, and for the others only hovering
// matters.
void MeetingRowView::updateJoinVisibility() {
    if (m_joinControl != nullptr) {
        m_joinControl->setVisible(isRunning() || m_hovered);
    }
}

void MeetingRowView::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void MeetingRowView::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void MeetingRowView::paintEvent(QPaintEvent*) {
    if (!m_hovered) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight is inset by 8 on the left and right and keeps the full height: a row 300 wide
    // is filled from 8 to 292.
    painter.fillPath(ovContinuousRoundedRect(QRectF(rect()).adjusted(8, 0, -8, 0), 6),
                     Ov::Paper::c300());
}

} // namespace orvel
