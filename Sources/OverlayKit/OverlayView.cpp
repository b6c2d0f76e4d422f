/*
 * Builds and runs the full-window overlay for one meeting: child widgets in a leading column, a
 * trailing column and an action bar, all placed by hand over a translucent backdrop. The
 * constructor creates the widgets from the content and readiness it is given, then starts a
 * one-second tick. Each tick brings the countdown, headline and up-next line up to date, and
 * relayout() runs when a change can move things. relayout() works from the bottom up, so the
 * columns get the height that the footnote and the bar leave. Button presses go through
 * emitAction() to the handler, until deactivate() drops it and stops the timers.
 */
#include "OverlayKit/OverlayView.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/AttendeeSummary.h"
#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OverlayKit/OverlayViewParts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Passed with every key looked up here, both by text() and by the counted overflow line in
// rosterHeight().
constexpr const char* module = "OverlayKit";

// Insets of the front layer and the gaps between its parts, in points.
constexpr int horizontalInset = 90;
constexpr int topInset = 76;
constexpr int columnSpacing = 90;
constexpr int trailingColumnWidth = 380;
constexpr int leadingSpacing = 22;
constexpr int trailingSpacing = 18;
constexpr int readinessTopPadding = 6;
constexpr int readinessSpacing = 8;
constexpr int actionBarTopSpacing = 28;
constexpr int footnoteTopSpacing = 20;
constexpr int footnoteBottomSpacing = 22;
constexpr int actionBarSpacing = 12;
// Extra room kept between the last button and the up-next text, on top of the ordinary bar spacing
// on either side of it.
constexpr int minimumSpacerLength = 24;
// With less width than this left over, the up-next label and text are hidden instead of being cut
// down to a few letters.
constexpr int minimumUpNextWidth = 60;
constexpr int headerSpacing = 12;
constexpr int avatarRowSpacing = 14;
constexpr int rosterSpacing = 9;
constexpr int rosterOverflowIndent = 16;
constexpr int blockMaximumWidth = 520;
constexpr int stackLimit = 5;
constexpr int rosterLimit = 10;
constexpr double pulseDiameter = 10;
constexpr double avatarDiameter = 34;
// Used twice: as the limit to which the title may shrink, and in fitRoster() to work out the
// height of one line at that limit. Both must use the same value, or the roster would reserve the
// wrong height for the title.
constexpr double titleMinimumScale = 0.45;

// The Turkish source text itself is the key, so it has to be read as UTF-8 for letters such as "ı"
// and "ğ" to survive.
QString text(const char* key) {
    return localized(module, QString::fromUtf8(key));
}

int heightOf(const QWidget* widget) {
    return widget->sizeHint().height();
}

int ceiling(double value) {
    return static_cast<int>(std::ceil(value));
}

// Clamps to 0–1, so 1.7 becomes 1 and -0.2 becomes 0. NaN and infinity are caught first and give
// an opaque backdrop; std::clamp would let a NaN through, since every comparison with it is false.
double sanitizedOpacity(double opacity) {
    return std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
}

} // namespace

const QColor& OverlayView::ground() {
    static const QColor color = QColor::fromRgb(11, 10, 8);
    return color;
}

OverlayView::OverlayView(OverlayContent content, OverlayReadiness readiness, double scrimOpacity,
                         double armingDelay, ActionHandler onAction, Scheduler& scheduler,
                         std::function<Date()> now, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_readiness(readiness)
    , m_scrimOpacity(sanitizedOpacity(scrimOpacity))
    , m_onAction(std::move(onAction))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_arming(scheduler, armingDelay, [this] { armingChanged(); })
    , m_builtAt(scheduler.monotonicNow()) {
    setObjectName(QStringLiteral("overlayView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setOvSurface(this, OvSurfaceKind::dark);
    buildLeadingColumn();
    buildTrailingColumn();
    buildActionBar();
    // The buttons have only just been created, so the current arming state is handed to them once
    // here; later changes arrive through the callback given to m_arming.
    armingChanged();
    scheduleTick();
}

OverlayView::~OverlayView() = default;

// Without attendees the avatars, the response summary, the roster rows and the overflow line are
// all left uncreated. The layout code therefore tests m_avatars alone to know whether the whole
// group exists.
void OverlayView::buildLeadingColumn() {
    m_pulse = new OvPulseDot(pulseDiameter, std::nullopt, this);
    m_headline = new OvMonoLabel(m_content.headline, 12, 0.14, Ov::Ink::c300(), this);
    m_title = new OverlayTextBlock(m_content.title, Ov::Display::xl(), Ov::Paper::c100(), 3, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setMinimumScale(titleMinimumScale);
    m_meta = new OvMonoLabel(m_content.metaLine, 12, 0.14, Ov::Ink::c400(), this);

    if (!m_content.attendees.isEmpty()) {
        const VisibleAttendees stacked = visibleAttendees(m_content.attendees, stackLimit);
        QList<OvAvatar> avatars;
        for (const MeetingAttendee& attendee : stacked.shown) {
            avatars.append(ovAvatar(attendee.name, attendee.id));
        }
        m_avatars = new OvAvatarStack(avatars, static_cast<int>(stacked.overflow), avatarDiameter,
                                      ground(), this);
        if (m_content.responseSummary) {
            m_responseSummary = new OverlayTextBlock(*m_content.responseSummary, Ov::UI::body(),
                                                     Ov::Ink::c300(), 2, this);
        }
        // The roster picks its people separately from the avatar stack because its limit is
        // higher. Rows are created once for everyone it may show; fitRoster() later decides how
        // many of them are visible.
        const VisibleAttendees roster = visibleAttendees(m_content.attendees, rosterLimit);
        for (const MeetingAttendee& attendee : roster.shown) {
            auto* row = new OverlayAttendeeRow(attendee, this);
            row->setObjectName(attendee.id);
            m_rosterRows.append(row);
        }
        m_shownRosterRows = static_cast<int>(m_rosterRows.size());
        // Starts empty because its count depends on how many rows fit; rosterHeight() fills it in
        // during layout.
        m_rosterOverflow =
            new OverlayTextBlock(QString(), Ov::UI::caption(), Ov::Ink::c400(), 1, this);
    }
    if (m_content.agenda) {
        m_agenda = new OverlayAgendaBlock(*m_content.agenda, this);
    }
}

void OverlayView::buildTrailingColumn() {
    m_countdown = new OverlayCountdownLabel(Ov::Display::xxl(), Ov::Paper::c100(), this);
    // The interval is now minus start, so it is negative before the meeting begins and positive
    // afterwards. followClock() must use the same order.
    m_countdown->setText(overlayCountdownText(m_now() - m_content.start));
    m_readyLabel = new OvMonoLabel(text("Hazır"), 12, 0.14, Ov::Ink::c400(), this);

    buildReadinessRows();
}

void OverlayView::buildReadinessRows() {
    // `unknownTitle` (localized) is shown when the state could not be asked, or is still being
    // read: the row claims nothing and offers nothing.
    const auto row = [this](std::optional<bool> ready, const char* readyTitle,
                            const char* readySymbol, const char* offTitle, const char* offSymbol,
                            const QString& unknownTitle, const char* unknownSymbol,
                            std::function<void()> action) {
        QString title = unknownTitle;
        const char* symbol = unknownSymbol;
        // Tests whether the state is known, not whether it is on; `*ready` then picks between the
        // on and off texts.
        if (ready) {
            title = text(*ready ? readyTitle : offTitle);
            symbol = *ready ? readySymbol : offSymbol;
        }
        m_readinessRows.append(new OverlayReadinessRow(
            title, QString::fromUtf8(symbol), ready,
            ready == false ? std::move(action) : std::function<void()>(), this));
    };
    // Only chooses the wording for a state that has no value: still being read, or unknown. A
    // known state ignores it.
    const bool reading = m_readiness.isReading;
    row(m_readiness.microphone, "Mikrofon açık", "mic.fill", "Mikrofon kapalı", "mic.slash.fill",
        text(reading ? "Mikrofon okunuyor…" : "Mikrofon durumu bilinmiyor"), "mic.fill", {});
    row(m_readiness.audio, "Ses açık", "speaker.wave.2.fill", "Ses kısık", "speaker.slash.fill",
        text(reading ? "Ses okunuyor…" : "Ses durumu bilinmiyor"), "speaker.fill", {});
    // Whether a camera is in use is always known. The row offers only what can be done here.
    row(m_readiness.camera, "Kamera açık", "video.fill", "Kamera kapalı", "video.slash.fill", {},
        nullptr,
        m_content.offersCameraSettings
            ? std::function<void()>([this] { emitAction(OverlayAction::fixCamera()); })
            : std::function<void()>());
}

// Replaces all the rows instead of updating them, since title, symbol and action are fixed when a
// row is constructed. An equal readiness returns early and leaves the existing rows alone.
void OverlayView::setReadiness(const OverlayReadiness& readiness) {
    if (readiness == m_readiness) {
        return;
    }
    m_readiness = readiness;
    // A row may be the one whose press is being handled: it goes once the event is done.
    for (OverlayReadinessRow* row : std::as_const(m_readinessRows)) {
        // Deferred deletion leaves the old row alive until the event loop gets to it, so it is
        // hidden now to keep it from showing underneath its replacement.
        row->hide();
        row->deleteLater();
    }
    // The list must be empty before rebuilding, because buildReadinessRows() appends and the
    // trailing column measures and places whatever the list holds.
    m_readinessRows.clear();
    buildReadinessRows();
    for (OverlayReadinessRow* row : std::as_const(m_readinessRows)) {
        // Qt does not show a child that is added to an already visible parent, so the new rows
        // need an explicit show().
        row->show();
    }
    relayout();
}

// The kind of primary action decides the primary buttons: `join` gives one, `choose` gives one per
// joinable link, and other kinds give none. The two snooze buttons and the skip button are added
// in every case.
void OverlayView::buildActionBar() {
    const auto joinButton = [this](const DetectedLink& link) {
        auto* button = new OverlayButton(
            OverlayButton::Style::primary, joinTitle(link.provider),
            [this, link] { emitAction(OverlayAction::join(link)); }, this);
        button->setProperty("linkID", link.id());
        m_primaryButtons.append(button);
    };
    switch (m_content.primaryAction.kind()) {
    case OverlayAction::Kind::join:
        // The link is dereferenced unchecked, so an action of kind `join` must carry one.
        joinButton(*m_content.primaryAction.joinLink());
        break;
    case OverlayAction::Kind::choose:
        for (const DetectedLink& link : m_content.joinableLinks) {
            joinButton(link);
        }
        break;
    default:
        break;
    }
    const auto secondary = [this](const char* title, OverlayAction action) {
        m_secondaryButtons.append(new OverlayButton(
            OverlayButton::Style::secondary, text(title), [this, action] { emitAction(action); },
            this));
    };
    // Snooze lengths are in seconds and have to agree with the minutes in the label: 2 minutes is
    // 120, 5 minutes is 300.
    secondary("2 dk ertele", OverlayAction::snooze(120));
    secondary("5 dk ertele", OverlayAction::snooze(300));
    secondary("Bugün bu toplantıyı atla", OverlayAction::skipToday());

    // Decided once for the life of the view: followClock() can take the up-next line away but does
    // not bring it back. Both pointers are set together here, so testing m_upNext covers the label
    // too.
    if (showsUpNext(m_now())) {
        m_upNextLabel = new OvMonoLabel(text("Sırada"), 9, 0.14, Ov::Ink::c500(), this);
        m_upNext =
            new OverlayTextBlock(*m_content.upNext, Ov::UI::control(), Ov::Ink::c400(), 1, this);
    }
    m_escape = new OvKeyCap(QStringLiteral("esc"), this);
    // Only what this desktop keeps: the focus where the keys can be read without it. Screen
    // sharing is not detected, so the footnote never promises to stay away while sharing.
    m_footnote = new OverlayTextBlock(text("Odak çalınmadı — yazmaya devam edebilirsin."),
                                      Ov::UI::control(), Ov::Ink::c300(), 0, this);
    m_footnote->setVisible(m_keepsKeyboardFocus);
}

// The key cap counts towards the height of the action bar and sets the right edge for the up-next
// text, so showing or hiding it needs a new layout.
void OverlayView::setShowsKeyHints(bool shows) {
    if (shows == m_showsKeyHints) {
        return;
    }
    m_showsKeyHints = shows;
    m_escape->setVisible(shows);
    relayout();
}

void OverlayView::setKeepsKeyboardFocus(bool keepsFocus) {
    if (keepsFocus == m_keepsKeyboardFocus) {
        return;
    }
    m_keepsKeyboardFocus = keepsFocus;
    m_footnote->setVisible(keepsFocus);
    relayout();
}
// Leaves the widgets in place but inert: the countdown stops, arming no longer advances, and a
// press reaches emitAction() without a handler and does nothing.
void OverlayView::deactivate() {
    m_arming.cancel();
    m_tick.cancel();
    m_onAction = nullptr;
}

// Calls a local copy of the handler because deactivate() clears m_onAction. Without the copy, a
// handler that leads to deactivate() would destroy the function object, and everything it
// captured, while it is still running.
void OverlayView::emitAction(const OverlayAction& action) {
    if (!m_onAction) {
        return;
    }
    // The handler may take the overlay down (and so deactivate this view) while it runs.
    const ActionHandler handler = m_onAction;
    handler(action);
}

// Passes the same armed flag and progress to primary and secondary buttons, so the whole bar
// becomes armed together.
void OverlayView::armingChanged() {
    for (OverlayButton* button : std::as_const(m_primaryButtons)) {
        button->setArming(m_arming.isArmed(), m_arming.progress());
    }
    for (OverlayButton* button : std::as_const(m_secondaryButtons)) {
        button->setArming(m_arming.isArmed(), m_arming.progress());
    }
}

void OverlayView::scheduleTick() {
    // Ticks fall on whole seconds from the moment the view was built.
    const TimeInterval deadline = m_builtAt + (m_ticks + 1);
    // Measuring the delay from a fixed start keeps lateness from adding up. For a view built at
    // 100.0 whose third tick is handled at 103.04, m_ticks is 3, the next deadline is 104.0 and
    // the delay is 0.96 rather than a full second.
    m_tick = m_scheduler.after(deadline - m_scheduler.monotonicNow(), [this] { tick(); });
}

void OverlayView::tick() {
    // Must come before scheduleTick(), which computes the next deadline from this count; otherwise
    // the deadline that has just passed would be scheduled again.
    ++m_ticks;
    followClock();
    scheduleTick();
}

// An up-next entry without a start time has nothing to expire and stays. With one, the start
// itself already counts as past: for 10:30:00 the line shows at 10:29:59 and is gone at 10:30:00.
bool OverlayView::showsUpNext(Date now) const {
    return m_content.upNext && !(m_content.upNextStart && *m_content.upNextStart <= now);
}

// The content was built for the moment the takeover appeared; the meeting may start while it
// shows (and the next one after it), so what depends on the time is worked out again.
void OverlayView::followClock() {
    // Read once, so the countdown, the headline and the up-next check all describe the same moment
    // even around the start of a meeting.
    const Date now = m_now();
    m_countdown->setText(overlayCountdownText(now - m_content.start));
    bool changed = false;
    if (const QString headline = overlayHeadline(m_content.start, now);
        headline != m_headline->text()) {
        m_headline->setText(headline);
        changed = true;
    }
    // Clearing both pointers matters as much as hiding the widgets: later ticks and layouts test
    // m_upNext, and would otherwise touch widgets that have been deleted. The layout that follows
    // also lets the bar shrink if this pair was its tallest item.
    if (m_upNext != nullptr && !showsUpNext(now)) {
        m_upNextLabel->hide();
        m_upNext->hide();
        m_upNextLabel->deleteLater();
        m_upNext->deleteLater();
        m_upNextLabel = nullptr;
        m_upNext = nullptr;
        changed = true;
    }
    if (changed) {
        relayout();
    }
}

void OverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the colour and its alpha as they are instead of blending them over what
    // is already there, so the backdrop ends up with exactly the scrim opacity.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QColor backdrop = ground();
    backdrop.setAlphaF(static_cast<float>(m_scrimOpacity));
    painter.fillRect(rect(), backdrop);
}

void OverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The height of the tallest item, which the others are then centred on. The up-next text is
// measured at a width of 1e6 so that it does not wrap. It counts even when layOutActionBar() hides
// it for lack of room, so the bar height does not depend on the window width.
int OverlayView::actionBarHeight() const {
    int height = m_showsKeyHints ? heightOf(m_escape) : 0;
    for (const OverlayButton* button : m_primaryButtons) {
        height = std::max(height, heightOf(button));
    }
    for (const OverlayButton* button : m_secondaryButtons) {
        height = std::max(height, heightOf(button));
    }
    if (m_upNext != nullptr) {
        height =
            std::max(height, heightOf(m_upNextLabel) + 2 + ceiling(m_upNext->naturalHeight(1e6)));
    }
    return height;
}

void OverlayView::relayout() {
    // With a 1440 by 900 window the content is 1440 - 180 = 1260 wide. For a footnote 18 high and
    // a bar 44 high, the footnote starts at 860, the bar ends at 840 and starts at 796, and the
    // columns get 796 - 28 - 76 = 692.
    const int contentWidth = std::max(0, width() - 2 * horizontalInset);
    // The footnote's line is kept whether or not it shows: it appears only once the focus has
    // been checked, a moment after the takeover opens, and the buttons must not move under a
    // pointer that is already on its way to them.
    const int footnoteHeight = ceiling(m_footnote->prepare(contentWidth));
    const int footnoteTop = height() - footnoteBottomSpacing - footnoteHeight;
    m_footnote->setGeometry(horizontalInset, footnoteTop, contentWidth, footnoteHeight);
    const int barBottom = footnoteTop - footnoteTopSpacing;

    const int barHeight = actionBarHeight();
    const int barTop = barBottom - barHeight;
    layOutActionBar(barTop, barHeight);

    const int rowHeight = std::max(0, barTop - actionBarTopSpacing - topInset);
    layOutLeadingColumn(topInset, rowHeight);
    layOutTrailingColumn(topInset, rowHeight);
}

// Besides measuring, this sets and prepares the overflow line for the given row count, so the last
// call must be the one for the count really shown. With rows 24 high and a line of 15, ten rows
// out of twelve people take 10 * 33 + 15 = 345; ten out of ten take 330 - 9 = 321, as the gap
// after the last row is dropped.
int OverlayView::rosterHeight(int shownRows, int blockWidth) {
    if (m_avatars == nullptr) {
        return 0;
    }
    int height = 0;
    for (int index = 0; index < shownRows; ++index) {
        height += heightOf(m_rosterRows.at(index)) + rosterSpacing;
    }
    const qsizetype overflow = m_content.attendees.size() - shownRows;
    if (overflow >= 1) {
        m_rosterOverflow->setText(localizedFormat(module, QStringLiteral("+%lld kişi daha"),
                                                  {static_cast<std::int64_t>(overflow)}));
        height += ceiling(m_rosterOverflow->prepare(blockWidth - rosterOverflowIndent));
    } else if (shownRows > 0) {
        height -= rosterSpacing;
    }
    return height;
}

// The leading column's measures, taken once per layout and shared by the placing steps.
struct OverlayView::LeadingColumnLayout {
    int left = 0;
    int columnWidth = 0;
    // Width of the roster and the agenda, which stay narrower than the column on wide screens to
    // keep their lines readable in length.
    int blockWidth = 0;
    int headerHeight = 0;
    int metaHeight = 0;
    int avatarRowHeight = 0;
    int agendaHeight = 0;
    // Everything but the title and the roster, with the spacing between the parts.
    int fixedHeight = 0;
    // Filled in by layOutLeadingColumn() after the measuring step, the roster first, because the
    // title is given the height that remains once the roster is settled.
    int rosterHeight = 0;
    int titleHeight = 0;
};

// The order is fixed: measure the fixed parts, let the roster drop rows, then prepare the title
// for the remaining height. Placing comes last because centring needs the total height.
int OverlayView::layOutLeadingColumn(int top, int rowHeight) {
    LeadingColumnLayout layout = measureLeadingColumn();
    layout.rosterHeight = fitRoster(layout.fixedHeight, rowHeight, layout.blockWidth);
    const int fixedHeight = layout.fixedHeight + layout.rosterHeight;
    layout.titleHeight =
        ceiling(m_title->prepare(layout.columnWidth, std::max(0, rowHeight - fixedHeight)));
    const int columnHeight = fixedHeight + layout.titleHeight;

    // Centres the column in its row. A column taller than the row starts at the top and runs over
    // at the bottom, instead of moving up out of the window.
    int y = top + std::max(0, (rowHeight - columnHeight) / 2);
    m_leadingRect = QRect(layout.left, y, layout.columnWidth, columnHeight);
    y = placeLeadingHeading(layout, y);
    if (m_avatars != nullptr) {
        y = placeAttendees(layout, y + leadingSpacing);
    }
    if (m_agenda != nullptr) {
        m_agenda->setGeometry(layout.left, y + leadingSpacing, layout.blockWidth,
                              layout.agendaHeight);
    }
    return columnHeight;
}

// Heights of everything but the title, which gets what is left (and shrinks to fit it), and
// but the roster, which gives up rows first.
OverlayView::LeadingColumnLayout OverlayView::measureLeadingColumn() {
    LeadingColumnLayout layout;
    layout.left = horizontalInset;
    // A 1440 wide window leaves 1440 - 180 - 90 - 380 = 790 for this column, and the blocks inside
    // it are capped at 520.
    layout.columnWidth =
        std::max(0, width() - 2 * horizontalInset - columnSpacing - trailingColumnWidth);
    layout.blockWidth = std::min(blockMaximumWidth, layout.columnWidth);
    layout.headerHeight = std::max(ceiling(pulseDiameter), heightOf(m_headline));
    layout.metaHeight = heightOf(m_meta);
    if (m_avatars != nullptr) {
        layout.avatarRowHeight = heightOf(m_avatars);
        if (m_responseSummary != nullptr) {
            // placeAttendees() must give the summary this same width, since its lines are wrapped
            // for it here.
            const int summaryWidth =
                std::max(0, layout.columnWidth - m_avatars->sizeHint().width() - avatarRowSpacing);
            layout.avatarRowHeight =
                std::max(layout.avatarRowHeight, ceiling(m_responseSummary->prepare(summaryWidth)));
        }
    }
    layout.agendaHeight = m_agenda != nullptr ? ceiling(m_agenda->prepare(layout.blockWidth)) : 0;

    // Counts the parts only to get the number of gaps. Headline, title and meta line make three,
    // attendees add the avatar row and the roster, and the agenda adds one. With all six there are
    // five gaps, 110 in total; the gaps around the title and the roster are thus included although
    // their heights are not.
    int itemCount = 3;
    layout.fixedHeight = layout.headerHeight + layout.metaHeight;
    if (m_avatars != nullptr) {
        itemCount += 2;
        layout.fixedHeight += layout.avatarRowHeight;
    }
    if (m_agenda != nullptr) {
        itemCount += 1;
        layout.fixedHeight += layout.agendaHeight;
    }
    layout.fixedHeight += leadingSpacing * (itemCount - 1);
    return layout;
}

// On a short screen the roster gives up its last rows (counted in the overflow line) before
// the title would have less than one line at its smallest size. Sets the rows shown and returns
// the roster's height.
int OverlayView::fitRoster(int fixedHeight, int rowHeight, int blockWidth) {
    QFont smallestTitle = Ov::Display::xl();
    smallestTitle.setPointSizeF(smallestTitle.pointSizeF() * titleMinimumScale);
    const int smallestTitleHeight = ceiling(QFontMetricsF(smallestTitle).height());
    // Starts again from all the rows on each layout, so rows dropped in a small window come back
    // when it grows.
    m_shownRosterRows = static_cast<int>(m_rosterRows.size());
    int roster = rosterHeight(m_shownRosterRows, blockWidth);
    // Take 300 of fixed parts, a smallest title line of 40 and a row height of 500: the roster may
    // use 160. For ten people with rows 24 high and an overflow line of 15, five rows need 180 and
    // four need 147, so four stay and the line counts six. The loop also ends at zero rows, even
    // if the column is still too tall.
    while (m_shownRosterRows > 0 && fixedHeight + roster + smallestTitleHeight > rowHeight) {
        --m_shownRosterRows;
        roster = rosterHeight(m_shownRosterRows, blockWidth);
    }
    return roster;
}

// The pulse and headline, the title and the meta line from `top`; returns the bottom of the meta
// line.
int OverlayView::placeLeadingHeading(const LeadingColumnLayout& layout, int top) {
    const int left = layout.left;
    int y = top;
    const QSize headline = m_headline->sizeHint();
    // The pulse and the headline are each centred in the header height, so they line up whichever
    // is taller: a dot of 10 in a header of 16 sits 3 down.
    m_pulse->setGeometry(left, y + (layout.headerHeight - ceiling(pulseDiameter)) / 2,
                         ceiling(pulseDiameter), ceiling(pulseDiameter));
    m_headline->setGeometry(left + ceiling(pulseDiameter) + headerSpacing,
                            y + (layout.headerHeight - headline.height()) / 2, headline.width(),
                            headline.height());
    y += layout.headerHeight + leadingSpacing;
    m_title->setGeometry(left, y, layout.columnWidth, layout.titleHeight);
    y += layout.titleHeight + leadingSpacing;
    m_meta->setGeometry(left, y, std::min(m_meta->sizeHint().width(), layout.columnWidth),
                        layout.metaHeight);
    return y + layout.metaHeight;
}

// The avatar stack with the response summary beside it, then the roster beneath; returns the
// bottom of the roster.
int OverlayView::placeAttendees(const LeadingColumnLayout& layout, int top) {
    const int left = layout.left;
    const QSize stack = m_avatars->sizeHint();
    m_avatars->setGeometry(left, top + (layout.avatarRowHeight - stack.height()) / 2, stack.width(),
                           stack.height());
    if (m_responseSummary != nullptr) {
        const int summaryHeight = m_responseSummary->sizeHint().height();
        m_responseSummary->setGeometry(
            left + stack.width() + avatarRowSpacing,
            top + (layout.avatarRowHeight - summaryHeight) / 2,
            std::max(0, layout.columnWidth - stack.width() - avatarRowSpacing), summaryHeight);
    }
    // Must use the same gap that measureLeadingColumn() counted between the avatar row and the
    // roster, or the returned bottom would not match the column height.
    const int rosterTop = top + layout.avatarRowHeight + leadingSpacing;
    placeRoster(layout, rosterTop);
    return rosterTop + layout.rosterHeight;
}

// The rows that fit, then the overflow line when some are left out.
void OverlayView::placeRoster(const LeadingColumnLayout& layout, int top) {
    int y = top;
    for (int index = 0; index < m_rosterRows.size(); ++index) {
        OverlayAttendeeRow* row = m_rosterRows.at(index);
        // Visibility is set for every row on each pass, both ways, because an earlier layout may
        // have hidden rows that fit now.
        row->setVisible(index < m_shownRosterRows);
        if (index < m_shownRosterRows) {
            const int rowHeightHint = heightOf(row);
            row->setGeometry(layout.left, y, layout.blockWidth, rowHeightHint);
            y += rowHeightHint + rosterSpacing;
        }
    }
    // The same condition under which rosterHeight() included the overflow line. At this point `y`
    // already includes the gap after the last visible row, so the line follows directly.
    const bool overflows = m_content.attendees.size() > m_shownRosterRows;
    m_rosterOverflow->setVisible(overflows);
    if (overflows) {
        m_rosterOverflow->setGeometry(layout.left + rosterOverflowIndent, y,
                                      layout.blockWidth - rosterOverflowIndent,
                                      m_rosterOverflow->sizeHint().height());
    }
}

int OverlayView::layOutTrailingColumn(int top, int rowHeight) {
    // Measured from the right edge: at a width of 1440 it is 1440 - 90 - 380 = 970, which is where
    // the leading column (90 + 790) plus the gap of 90 ends.
    const int left = width() - horizontalInset - trailingColumnWidth;
    const QSize countdown = m_countdown->sizeHint();
    const QSize ready = m_readyLabel->sizeHint();
    int rowsHeight = 0;
    for (const OverlayReadinessRow* row : std::as_const(m_readinessRows)) {
        rowsHeight += heightOf(row) + readinessSpacing;
    }
    // Takes off the gap counted after the last row. This relies on the list not being empty, which
    // holds because buildReadinessRows() adds three rows whatever the state.
    rowsHeight -= readinessSpacing;
    const int columnHeight = countdown.height() + trailingSpacing + ready.height() +
                             trailingSpacing + readinessTopPadding + rowsHeight;

    int y = top + std::max(0, (rowHeight - columnHeight) / 2);
    m_trailingRect = QRect(left, y, trailingColumnWidth, columnHeight);
    // The countdown keeps its natural size even where it is wider than the column: it never
    // wraps or truncates.
    m_countdown->setGeometry(left, y, countdown.width(), countdown.height());
    y += countdown.height() + trailingSpacing;
    m_readyLabel->setGeometry(left, y, ready.width(), ready.height());
    y += ready.height() + trailingSpacing + readinessTopPadding;
    for (OverlayReadinessRow* row : std::as_const(m_readinessRows)) {
        const QSize hint = row->sizeHint();
        row->setGeometry(left, y, std::min(hint.width(), trailingColumnWidth), hint.height());
        y += hint.height() + readinessSpacing;
    }
    return columnHeight;
}

void OverlayView::layOutActionBar(int top, int barHeight) {
    const int left = horizontalInset;
    const int right = width() - horizontalInset;
    m_actionBarRect = QRect(left, top, std::max(0, right - left), barHeight);
    const auto place = [top, barHeight](QWidget* widget, int x, int itemWidth) {
        const int itemHeight = heightOf(widget);
        widget->setGeometry(x, top + (barHeight - itemHeight) / 2, itemWidth, itemHeight);
    };

    // Next free position. Buttons keep their natural width, and after the loops `x` lies one
    // spacing beyond the last button.
    int x = left;
    for (OverlayButton* button : std::as_const(m_primaryButtons)) {
        const int buttonWidth = button->sizeHint().width();
        place(button, x, buttonWidth);
        x += buttonWidth + actionBarSpacing;
    }
    for (OverlayButton* button : std::as_const(m_secondaryButtons)) {
        const int buttonWidth = button->sizeHint().width();
        place(button, x, buttonWidth);
        x += buttonWidth + actionBarSpacing;
    }
    // Without the key cap its width is 0, so the up-next text is measured from the right inset
    // instead.
    const int escapeWidth = m_showsKeyHints ? m_escape->sizeHint().width() : 0;
    const int escapeLeft = right - escapeWidth;
    if (m_showsKeyHints) {
        place(m_escape, escapeLeft, escapeWidth);
    }

    if (m_upNext != nullptr) {
        // The up-next line gets what the buttons, the spacer and the key cap leave, and is cut
        // with "…" when it needs more; where too little is left it stays out of the way.
        const int available = std::max(0, escapeLeft - actionBarSpacing -
                                              (x + minimumSpacerLength + actionBarSpacing));
        // For a key cap starting at 1310 and buttons that leave `x` at 900, the room is 1310 - 12
        // - (900 + 24 + 12) = 362, which is enough. With `x` at 1210 it would be 52, and the pair
        // is hidden.
        const bool fits = available >= minimumUpNextWidth;
        m_upNextLabel->setVisible(fits);
        m_upNext->setVisible(fits);
        if (!fits) {
            return;
        }
        // Measured with the same font the text block was created with; a different one would give
        // a width that cuts the text or leaves it off the right edge.
        const double natural =
            QFontMetricsF(Ov::UI::control()).horizontalAdvance(*m_content.upNext);
        const int textWidth = std::min(available, ceiling(natural));
        const int textHeight = ceiling(m_upNext->prepare(textWidth));
        const QSize label = m_upNextLabel->sizeHint();
        const int stackHeight = label.height() + 2 + textHeight;
        // The label and the text share this right edge, one spacing short of the key cap. The gap
        // of 2 between them must match the one counted in actionBarHeight().
        const int stackRight = escapeLeft - actionBarSpacing;
        const int stackTop = top + (barHeight - stackHeight) / 2;
        m_upNextLabel->setGeometry(stackRight - label.width(), stackTop, label.width(),
                                   label.height());
        m_upNext->setGeometry(stackRight - textWidth, stackTop + label.height() + 2, textWidth,
                              textHeight);
    }
}

} // namespace orvel
