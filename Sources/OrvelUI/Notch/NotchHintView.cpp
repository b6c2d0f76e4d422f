/*
 * Lays out a meeting's hint as two sides around a gap sized from the notch's geometry: title and
 * subtitle lead, countdown and join pill trail. The constructor builds the widgets once;
 * afterwards setMeeting replaces the meeting's contents and setCountdown only the time. The gap
 * follows the controller through its geometry signal. Construction and both setters belong on the
 * interface thread.
 */
#include "OrvelUI/Notch/NotchHintView.h"

#include "MeetingLinks/MeetingProvider.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/PanelWidgets.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

namespace {
const char* const module = "OrvelUI";
} // namespace

NotchHintView::NotchHintView(NotchController& controller, MeetingEvent event,
                             std::optional<DetectedLink> link, const QString& countdown,
                             std::int64_t attendeeCount,
                             std::function<void(const DetectedLink&)> onJoin, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_event(std::move(event))
    , m_link(std::move(link))
    , m_onJoin(std::move(onJoin)) {
    assertInterfaceThread();
    const OvAccent accent = ovAccent(parent ? parent : this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(0);

    // Leading: the accent bar and the title column, held to its maximum width.
    m_leading = new QWidget(this);
    m_leading->setMaximumWidth(leadingMaximumWidth);
    auto* leading = new QHBoxLayout(m_leading);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->setSpacing(9);
    leading->addWidget(new ColorMark(QSize(3, 24), 2, accent.color(), 1, m_leading));
    auto* column = new QWidget(m_leading);
    auto* titles = new QVBoxLayout(column);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    // Reads m_event because the parameter was already moved from when the members were
    // initialised; the same goes for m_link below.
    m_title =
        new NotchLabel(m_event.title, Ov::UI::controlStrong(), Ov::Paper::c100(), false, column);
    titles->addWidget(m_title);
    m_subtitle = new OvMonoLabel(subtitle(m_link, attendeeCount), 9, 0.14, Ov::Ink::c400(), column);
    // Asks for its whole width but gives way, cut, when the column is held to its maximum.
    m_subtitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // An explicit minimum above zero replaces the label's own minimum size hint in the layout,
    // which is what lets a long subtitle shrink.
    m_subtitle->setMinimumWidth(1);
    titles->addWidget(m_subtitle);
    leading->addWidget(column, 1);
    layout->addWidget(m_leading, 1, Qt::AlignLeft | Qt::AlignVCenter);

    // Starts at zero width and gets its real one from updateGap. The layout takes ownership of the
    // item, so the pointer is good only as long as the layout is.
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(m_gap);

    // Trailing: the countdown and the join pill.
    auto* trailing = new QWidget(this);
    auto* controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_countdown = new NotchLabel(countdown, Ov::Mono::l(), accent.soft(), true, trailing);
    controls->addWidget(m_countdown);
    // Made once and hidden while the meeting has no link: a hidden pill takes no room.
    m_join = new OvPill(
        localized(module, QStringLiteral("Katıl")), QStringLiteral("video.fill"),
        OvPill::Tone::accent,
        [this] {
            // The link is read at the time of the click, so after setMeeting the pill joins the
            // new meeting; the callback stays the one given at construction.
            if (m_onJoin && m_link) {
                m_onJoin(*m_link);
            }
        },
        trailing);
    m_join->setVisible(m_link.has_value());
    controls->addWidget(m_join);
    layout->addWidget(trailing, 1, Qt::AlignRight | Qt::AlignVCenter);

    // The signal reports only later changes, so the gap is also set once directly afterwards. With
    // this view as the receiver, Qt drops the connection when the view is destroyed.
    connect(&m_controller, &NotchController::geometryChanged, this, &NotchHintView::updateGap);
    updateGap();
}

NotchHintView::~NotchHintView() = default;

// Joins only the parts that are known: a recognised provider with 4 attendees gives the name, the
// separator and the count, while an unknown provider with 0 attendees gives an empty string.
QString NotchHintView::subtitle(const std::optional<DetectedLink>& link,
                                std::int64_t attendeeCount) {
    QStringList parts;
    if (link && link->provider != MeetingProvider::unknown) {
        parts.append(displayName(link->provider));
    }
    if (attendeeCount > 0) {
        parts.append(localizedFormat(module, QStringLiteral("%lld kişi"), {attendeeCount}));
    }
    return parts.join(QStringLiteral(" · "));
}

// Touches the countdown label alone, so a tick leaves the title, subtitle and pill as they are.
void NotchHintView::setCountdown(const QString& countdown) {
    assertInterfaceThread();
    m_countdown->setText(countdown);
}

void NotchHintView::setMeeting(MeetingEvent event, std::optional<DetectedLink> link,
                               std::int64_t attendeeCount, const QString& countdown) {
    assertInterfaceThread();
    // The members are replaced first, because the labels below and the pill's click handler read
    // from them.
    m_event = std::move(event);
    m_link = std::move(link);
    m_title->setText(m_event.title);
    m_subtitle->setText(subtitle(m_link, attendeeCount));
    m_countdown->setText(countdown);
    m_join->setVisible(m_link.has_value());
}

QString NotchHintView::titleText() const {
    return m_title->text();
}

QString NotchHintView::subtitleText() const {
    return m_subtitle->text();
}

QString NotchHintView::countdownText() const {
    return m_countdown->text();
}

QWidget* NotchHintView::titleView() const {
    return m_title;
}

// Reports the width last given to the spacer, without asking the controller again.
int NotchHintView::gapWidth() const {
    return m_gap->sizeHint().width();
}

void NotchHintView::updateGap() {
    // Rounded up so that the whole-pixel spacer is never narrower than the gap: 180.2 becomes 181.
    m_gap->changeSize(int(std::ceil(notchGapWidth(m_controller.geometry()))), 0, QSizePolicy::Fixed,
                      QSizePolicy::Minimum);
    // A spacer already in a layout takes its new size only once that layout is invalidated.
    layout()->invalidate();
}

} // namespace orvel
