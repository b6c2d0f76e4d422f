/*
 * Fills a tab page with the model's next meeting, or with an empty state when there is none. The
 * model's signals lead to refresh(), which picks the page, builds it on first need, fills it and
 * hides the other. The make functions create widgets and store pointers to them, and the show
 * functions write into those widgets, so a page must be made before it is shown. The ticking
 * countdown takes a shorter path through updateCountdown(), which touches two labels and leaves
 * the rest alone. Clicks leave through the stored callbacks, with the meeting and link that
 * showMeeting() kept last.
 */
#include "OrvelUI/Notch/MeetingTabView.h"

#include "CalendarKit/CalendarStore.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingLinks/MeetingProvider.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/AttendeeSummary.h"
#include "OrvelCore/DayGrouping.h"
#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/CalendarPresence.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MeetingRowView.h"
#include "OrvelUI/Notch/NotchCountdownText.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/PanelWidgets.h"
#include "SettingsUI/CalendarSources.h"
#include "SettingsUI/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

// The opacity runs from 0 (clear) to 1 (solid): white(0.09) has an alpha of about 23 out of 255.
QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// An empty container with a box layout; the direction decides whether it is a row or a column. The
// layout is installed on the widget, which is how boxOf() finds it again.
QWidget* row(QWidget* parent, int spacing, QBoxLayout::Direction direction, QMargins margins = {}) {
    auto* widget = new QWidget(parent);
    auto* layout = new QBoxLayout(direction, widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return widget;
}

// The cast is unchecked, so this is meant for widgets made by row(), whose layout is known to be a
// QBoxLayout.
QBoxLayout* boxOf(QWidget* widget) {
    return static_cast<QBoxLayout*>(widget->layout());
}

} // namespace

// One later meeting: its start, its calendar's colour, its title and its service when known.
class MeetingLaterRow final : public QWidget {
public:
    // Builds the row with empty texts and no colour; showLaterRow() fills it, for a new row and
    // for one that is kept.
    explicit MeetingLaterRow(QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(9, 7, 9, 7);
        layout->setSpacing(11);
        time = new NotchLabel(QString(), Ov::Mono::xs(), Ov::Ink::c400(), true, this);
        // A common minimum width lines up the colour marks of rows whose times fit in it; a text
        // with a day in front may take more.
        time->setMinimumWidth(40);
        layout->addWidget(time);
        mark = new ColorMark(QSize(3, 18), 2, QColor(), 1, this);
        layout->addWidget(mark);
        title = new NotchLabel(QString(), Ov::UI::control(), Ov::Ink::c100(), false, this);
        // The one stretch in the row: the title takes the spare width and pushes the service to
        // the right edge.
        layout->addWidget(title, 1);
        service = new NotchLabel(QString(), Ov::Mono::xxs(), Ov::Ink::c500(), true, this);
        layout->addWidget(service);
    }

    NotchLabel* time;
    ColorMark* mark;
    NotchLabel* title;
    NotchLabel* service;
};

// The three functions given to m_later are its key (the event's id), how to make a row and how to
// refill one. They capture this and use m_laterColumn, so they may run only once the meeting page
// exists.
MeetingTabView::MeetingTabView(MeetingModel& model, OverlayReadiness readiness,
                               std::function<void(const DetectedLink&)> onJoin,
                               std::function<void(const MeetingEvent&)> onRunningLate,
                               std::function<void()> onFixCamera,
                               std::function<void()> onFixMicrophone, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_readiness(readiness)
    , m_onJoin(std::move(onJoin))
    , m_onRunningLate(std::move(onRunningLate))
    , m_onFixCamera(std::move(onFixCamera))
    , m_onFixMicrophone(std::move(onFixMicrophone))
    , m_later(
          {[](const MeetingEvent& event) { return event.id; },
           [this](const MeetingEvent& event) { return makeLaterRow(event); },
           [this](MeetingLaterRow& row, const MeetingEvent& event) { showLaterRow(row, event); }}) {
    assertInterfaceThread();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    // Both signals refill the page, because the later list can change while the next meeting stays
    // the same.
    connect(&m_model, &MeetingModel::nextMeetingChanged, this, &MeetingTabView::refresh);
    connect(&m_model, &MeetingModel::upcomingChanged, this, &MeetingTabView::refresh);
    // A calendar added or removed changes what the empty state says.
    connect(&m_model.store(), &CalendarStore::snapshotChanged, this, [this] {
        // With the meeting page up there is nothing to do: refresh() fills the empty state anew
        // before it shows it again.
        if (showsEmptyState()) {
            showEmptyState();
        }
    });
    // A new state moves just the countdown and its caption, so it does not go through refresh().
    connect(&m_model, &MeetingModel::stateChanged, this, &MeetingTabView::updateCountdown);
    // Comes last, as it reads the members set above and builds the first page. One of the two
    // pages therefore exists from construction on.
    refresh();
}

MeetingTabView::~MeetingTabView() = default;

// Every kind but inProgress is worded as counting to the start.
QString MeetingTabView::headline(const CountdownState& state) {
    return state.kind == CountdownState::Kind::inProgress
               ? localized(module, QStringLiteral("bitişine"))
               : localized(module, QStringLiteral("başlamasına"));
}

QString MeetingTabView::subtitle(const MeetingEvent& event, const QList<DetectedLink>& links) {
    QString text = shortTimeText(event.start) + QStringLiteral(" – ") + shortTimeText(event.end);
    if (const MeetingProvider service = meetingService(links);
        service != MeetingProvider::unknown) {
        text += QStringLiteral(" · ") + displayName(service);
    }
    return text;
}

std::optional<QString> MeetingTabView::attendeeLabel(const MeetingEvent& event) {
    // Without attendees there is no ratio to give. showMeeting() takes the missing value as the
    // sign to hide the label and move the list's title to the front.
    if (event.attendees.isEmpty()) {
        return std::nullopt;
    }
    return localizedFormat(module, QStringLiteral("Katılımcılar · %@ kabul"),
                           {attendeeSummary(event.attendees).acceptedRatioText()});
}

// Keeps the order of `upcoming`. The shown meeting is skipped before it is counted: from A, B, C,
// D, E with A shown come B, C, D. If the shown id is not in the list, the first three are taken.
QList<MeetingEvent> MeetingTabView::laterMeetings(const QList<MeetingEvent>& upcoming,
                                                  const QString& shownID) {
    QList<MeetingEvent> later;
    for (const MeetingEvent& event : upcoming) {
        if (event.id == shownID) {
            continue;
        }
        later.append(event);
        if (later.size() == 3) {
            break;
        }
    }
    return later;
}

void MeetingTabView::setReadiness(const OverlayReadiness& readiness) {
    assertInterfaceThread();
    // An unchanged reading leaves the pills alone; a new one is stored first, because
    // showReadiness() reads the member.
    if (readiness == m_readiness) {
        return;
    }
    m_readiness = readiness;
    showReadiness();
}

void MeetingTabView::setJoinShortcut(std::optional<ShortcutBinding> binding) {
    assertInterfaceThread();
    // Stored before the label is looked for, so a combination set while no meeting page exists is
    // not lost: makeActionRow() calls this function again with it.
    m_joinShortcut = binding;
    if (m_joinHint == nullptr) {
        return;
    }
    // Named as the settings name it, so that the two never disagree about a key.
    m_joinHint->setText(binding ? shortcutkeys::displayString(*binding) : QString());
    // The label's parent is hidden, not the label alone, since the parent carries the inset that
    // would otherwise leave a gap beside the title.
    m_joinHint->parentWidget()->setVisible(binding.has_value());
}

QString MeetingTabView::joinShortcutText() const {
    // joinButton() is asked first: it is non-null only while the meeting page shows, and then
    // m_joinHint exists and may be dereferenced.
    return joinButton() != nullptr && !m_joinHint->parentWidget()->isHidden() ? m_joinHint->text()
                                                                              : QString();
}

// An empty function is allowed and puts the countdown back on the model's own state. While the
// empty state shows, the source is just kept for the next meeting.
void MeetingTabView::setCountdownSource(std::function<CountdownState()> source) {
    assertInterfaceThread();
    m_countdownSource = std::move(source);
    updateCountdown();
}

// Every reading of the countdown in this class goes through here, so the number and its caption
// follow the same source.
CountdownState MeetingTabView::countdownState() const {
    return m_countdownSource ? m_countdownSource() : m_model.state();
}

bool MeetingTabView::showsEmptyState() const {
    // isHidden() tells whether this page itself was hidden. isVisible() would also be false while
    // a parent is not on screen, and the tab would then seem to hold no page.
    return m_emptyState != nullptr && !m_emptyState->isHidden();
}

bool MeetingTabView::showsMeeting() const {
    return m_content != nullptr && !m_content->isHidden();
}

QString MeetingTabView::countdownText() const {
    return showsMeeting() ? m_countdown->text() : QString();
}

QString MeetingTabView::headlineText() const {
    return showsMeeting() ? m_headline->text() : QString();
}

QString MeetingTabView::subtitleText() const {
    return showsMeeting() ? m_subtitle->text() : QString();
}

std::optional<QString> MeetingTabView::attendeeLabelText() const {
    // The page is tested first because the label does not exist before the page has been made.
    if (!showsMeeting() || m_attendeeLabel->isHidden()) {
        return std::nullopt;
    }
    return m_attendeeLabel->text();
}

QWidget* MeetingTabView::joinButton() const {
    // Null for a meeting without a link too, since showMeeting() hides the button then.
    return showsMeeting() && !m_join->isHidden() ? m_join : nullptr;
}

QWidget* MeetingTabView::runningLateButton() const {
    return showsMeeting() ? m_runningLate : nullptr;
}

QList<OvPill*> MeetingTabView::readinessPills() const {
    return showsMeeting() ? m_pills : QList<OvPill*>();
}

QWidget* MeetingTabView::avatarStack() const {
    return showsMeeting() && !m_avatars->isHidden() ? m_avatars : nullptr;
}

// The type is tested before the cast, which is valid for that type alone. The event goes on to
// QWidget in either case.
bool MeetingTabView::event(QEvent* event) {
    // The join button and the caption are drawn in the accent.
    if (event->type() == OvEnvironmentChangeEvent::eventType() &&
        static_cast<OvEnvironmentChangeEvent*>(event)->changed() ==
            OvEnvironmentChangeEvent::Value::accent) {
        restyle();
    }
    return QWidget::event(event);
}

void MeetingTabView::restyle() {
    // Before the page is made there is nothing to recolour, and its widgets read the accent
    // themselves when created. A page that is made but hidden is still recoloured, so it is right
    // when it returns.
    if (m_content == nullptr) {
        return;
    }
    m_headline->setColor(ovAccent(this).soft());
    m_join->setFill(ovAccent(this).color());
}

void MeetingTabView::refresh() {
    // Remembers the kind for updateCountdown(), which rewrites the caption only when the kind
    // differs from this one.
    m_shownKind = countdownState().kind;
    const std::optional<MeetingEvent>& next = m_model.nextMeeting();
    // The page not shown is hidden before the other shows, so that the tab never holds both.
    if (next) {
        if (m_emptyState != nullptr) {
            m_emptyState->hide();
        }
        if (m_content == nullptr) {
            m_content = makeContent();
            layout()->addWidget(m_content);
        }
        // Filled before it is shown, so a page coming back never appears with the previous
        // meeting's texts.
        showMeeting(*next);
        m_content->show();
    } else {
        if (m_content != nullptr) {
            m_content->hide();
        }
        // joinTitle(), laterIDs() and laterServices() return their members without asking which
        // page shows, so these must be emptied here. The later rows themselves stay in the hidden
        // page and are matched by id at the next showLater().
        m_shownEvent.reset();
        m_joinLink.reset();
        m_joinTitle.clear();
        m_laterIDs.clear();
        m_laterServices.clear();
        if (m_emptyState == nullptr) {
            m_emptyState = makeEmptyState();
            layout()->addWidget(m_emptyState);
        }
        showEmptyState();
        m_emptyState->show();
    }
}

void MeetingTabView::updateCountdown() {
    assertInterfaceThread();
    // The labels written below belong to the meeting page, which may not have been made yet.
    if (!showsMeeting()) {
        return;
    }
    const CountdownState state = countdownState();
    m_countdown->setText(notchCountdownText(state));
    // The caption changes when the kind does, for example when the meeting starts, while the
    // number is written on every call.
    if (m_shownKind != state.kind) {
        m_shownKind = state.kind;
        m_headline->setText(headline(state));
    }
}

// Builds the parts with empty texts for showEmptyState() to fill. Equal stretches above and below
// keep them in the middle of the tab.
QWidget* MeetingTabView::makeEmptyState() {
    auto* empty = new QWidget(this);
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_emptySymbol = new SymbolGlyph(QStringLiteral("checkmark.circle"), 26, Ov::Ink::c500(), empty,
                                    OvSymbolWeight::light);
    layout->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyText = new NotchLabel(QString(), Ov::UI::regular(), Ov::Ink::c400(), true, empty);
    layout->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    m_unreadable = calendarTroubleLabel(QString(), empty);
    m_unreadable->setObjectName(QStringLiteral("unreadableCalendars"));
    m_unreadable->setAlignment(Qt::AlignCenter);
    // The same 520 is passed to heightForWidth() in showEmptyState(); the two must change together
    // or the measured height will not suit the label.
    m_unreadable->setFixedWidth(520);
    layout->addWidget(m_unreadable, 0, Qt::AlignHCenter);
    m_sources = new QLabel(empty);
    m_sources->setObjectName(QStringLiteral("calendarSources"));
    m_sources->setFont(Ov::UI::caption());
    QPalette secondary = m_sources->palette();
    secondary.setColor(QPalette::WindowText, Ov::Ink::c400());
    m_sources->setPalette(secondary);
    m_sources->setWordWrap(true);
    m_sources->setAlignment(Qt::AlignCenter);
    // Plain text keeps the label from reading anything in the message as markup.
    m_sources->setTextFormat(Qt::PlainText);
    m_sources->setFixedWidth(520);
    layout->addWidget(m_sources, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return empty;
}

void MeetingTabView::showEmptyState() {
    // No green tick for a user without a calendar of their own: say where calendars come from.
    const CalendarSnapshot& snapshot = m_model.store().snapshot();
    // The cases are ranked: no calendar comes before unreadable ones, and the all-clear is what
    // remains. `unreadable` is left empty when there is no calendar, so the two explanations below
    // never show together.
    const bool noCalendar = hasNoCalendarOfTheirOwn(snapshot);
    // With every calendar unreadable an empty day is no all-clear: say so, and where.
    const auto unreadable = noCalendar ? std::nullopt : unreadableCalendars(snapshot);
    m_emptySymbol->setSymbol(noCalendar   ? QStringLiteral("calendar.badge.exclamationmark")
                             : unreadable ? QStringLiteral("exclamationmark.triangle")
                                          : QStringLiteral("checkmark.circle"),
                             unreadable ? Ov::Amber::c600() : Ov::Ink::c500());
    m_emptyText->setText(noCalendar   ? localized(module, QStringLiteral("Takvim bulunamadı"))
                         : unreadable ? localized(module, QStringLiteral("Takvimler okunamadı"))
                                      : localized(module, QStringLiteral("Yaklaşan toplantı yok")));
    if (unreadable) {
        // The text goes in before the height is measured, because heightForWidth() works on the
        // text the label holds at that moment.
        m_unreadable->setText(*unreadable);
        m_unreadable->setMinimumHeight(m_unreadable->heightForWidth(520));
    }
    m_unreadable->setVisible(unreadable.has_value());
    if (noCalendar) {
        m_sources->setText(calendarSourcesText());
        // Wrapped at a fixed width and given every line it needs: the tab's column would
        // otherwise squeeze it to the height of a line or two.
        m_sources->setMinimumHeight(m_sources->heightForWidth(520));
    }
    m_sources->setVisible(noCalendar);
}

// Creates all the widgets showMeeting() writes to, so it has to finish before that runs. refresh()
// calls it once; a second call would add three more pills to m_pills.
QWidget* MeetingTabView::makeContent() {
    auto* content = row(this, 22, QBoxLayout::LeftToRight);
    boxOf(content)->setAlignment(Qt::AlignTop);
    QWidget* leading = makeLeadingColumn();
    // The left column keeps its width whatever the title's length, and the right one takes the
    // rest through its stretch of 1.
    leading->setFixedWidth(410);
    boxOf(content)->addWidget(leading, 0, Qt::AlignTop);
    boxOf(content)->addWidget(new NotchRule(Qt::Vertical, white(0.09), content));
    QWidget* trailing = makeTrailingColumn();
    boxOf(content)->addWidget(trailing, 1, Qt::AlignTop);
    return content;
}

// Writes the whole page for one meeting and needs makeContent() to have run. As the widgets are
// reused, each optional part is either filled and shown or hidden, so that nothing of the previous
// meeting remains.
void MeetingTabView::showMeeting(const MeetingEvent& event) {
    const QList<DetectedLink> links = m_model.links(event);
    // A copy, kept for the running-late button, which reads it when clicked.
    m_shownEvent = event;
    const CountdownState state = countdownState();
    m_countdown->setText(notchCountdownText(state));
    m_headline->setText(headline(state));
    m_title->setText(event.title);
    m_subtitle->setText(subtitle(event, links));

    if (links.isEmpty()) {
        // The link and the title go together with the button, because joinTitle() returns the
        // title even while the button is hidden.
        m_joinLink.reset();
        m_joinTitle.clear();
        m_join->hide();
    } else {
        // With several links the first one is what the button opens.
        m_joinLink = links.first();
        // Qualified because the class has its own joinTitle(), which would hide the free function
        // here.
        m_joinTitle = orvel::joinTitle(m_joinLink->provider);
        m_joinTitleLabel->setText(m_joinTitle);
        // The visible title is a child label, so the button is given the same words as its name
        // for assistive technologies.
        m_join->setAccessibleName(m_joinTitle);
        m_join->show();
    }

    // Named, the attendees' count leads the header and the list's title goes to its end.
    const std::optional<QString> label = attendeeLabel(event);
    if (label) {
        m_attendeeLabel->setText(*label);
    }
    m_attendeeLabel->setVisible(label.has_value());
    // The header's items are 0 the count, 1 a stretch, 2 the list's title, 3 a stretch. With a
    // count, 1 and 0 push the title to the right end; without one, 0 and 1 leave it at the left.
    // An item put in between would shift these indices.
    m_header->setStretch(1, label ? 1 : 0);
    m_header->setStretch(3, label ? 0 : 1);
    if (event.attendees.isEmpty()) {
        m_avatars->hide();
    } else {
        const VisibleAttendees visible = visibleAttendees(event.attendees, 4);
        QList<OvAvatar> avatars;
        for (const MeetingAttendee& attendee : visible.shown) {
            avatars.append(ovAvatar(attendee.name, attendee.id));
        }
        m_avatars->setAvatars(avatars, int(visible.overflow));
        // Built from all the attendees, not just those drawn. An empty text clears the tooltip of
        // an earlier meeting.
        m_avatars->setToolTip(attendeeRosterText(event.attendees).value_or(QString()));
        m_avatars->show();
    }
    showLater(event);
}

QFont MeetingTabView::countdownFont() {
    return notchCountdownFont(Ov::Display::l());
}

QWidget* MeetingTabView::makeLeadingColumn() {
    // Parented to the tab at first; adding the column to the content's layout moves it under the
    // content widget. The action, readiness and trailing parts are made the same way.
    auto* column = row(this, 14, QBoxLayout::TopToBottom);
    QBoxLayout* layout = boxOf(column);

    auto* countdownRow = row(column, 14, QBoxLayout::LeftToRight);
    m_countdown = new NotchLabel(QString(), countdownFont(), Ov::Paper::c100(), true, countdownRow);
    boxOf(countdownRow)->addWidget(m_countdown, 0, Qt::AlignVCenter);
    auto* titles = row(countdownRow, 3, QBoxLayout::TopToBottom);
    m_headline = new OvMonoLabel(QString(), 10, 0.14, ovAccent(this).soft(), titles);
    boxOf(titles)->addWidget(m_headline);
    m_title = new NotchLabel(QString(), Ov::UI::heading(), Ov::Paper::c100(), false, titles);
    boxOf(titles)->addWidget(m_title);
    m_subtitle = new NotchLabel(QString(), Ov::Mono::xs(), Ov::Ink::c400(), false, titles);
    boxOf(titles)->addWidget(m_subtitle);
    // The titles take whatever width the countdown leaves in the row.
    boxOf(countdownRow)->addWidget(titles, 1, Qt::AlignVCenter);
    layout->addWidget(countdownRow);

    // Aligned left so that the buttons keep their natural width and are not stretched across the
    // column.
    layout->addWidget(makeActionRow(), 0, Qt::AlignLeft);
    layout->addWidget(makeReadinessRow(), 0, Qt::AlignLeft);
    return column;
}

QWidget* MeetingTabView::makeActionRow() {
    auto* actions = row(this, 9, QBoxLayout::LeftToRight);
    auto* label = row(actions, 7, QBoxLayout::LeftToRight);
    boxOf(label)->addWidget(new SymbolGlyph(QStringLiteral("video.fill"), 13, Qt::white, label));
    m_joinTitleLabel = new NotchLabel(QString(), Ov::UI::strong(), Qt::white, true, label);
    boxOf(label)->addWidget(m_joinTitleLabel);
    // Inset 3 points from the title; the inset goes with the hint when no keys are named.
    auto* hint = row(label, 0, QBoxLayout::LeftToRight, QMargins(3, 0, 0, 0));
    m_joinHint = new NotchLabel(QString(), Ov::Mono::xxs(), white(0.7), true, hint);
    boxOf(hint)->addWidget(m_joinHint);
    boxOf(label)->addWidget(hint);
    // Applies a combination set before the page existed, or hides the hint when there is none. It
    // must follow the creation of m_joinHint and its placing in the row, since it works on both.
    setJoinShortcut(m_joinShortcut);
    m_join = new NotchFilledButton(
        label, QMargins(16, 9, 16, 9), 6, ovAccent(this).color(),
        [this] {
            // The link is read at the click, not when the button is made, so one button serves
            // each meeting in turn.
            if (m_onJoin && m_joinLink) {
                m_onJoin(*m_joinLink);
            }
        },
        actions);
    boxOf(actions)->addWidget(m_join);

    auto* lateLabel = row(actions, 6, QBoxLayout::LeftToRight);
    boxOf(lateLabel)->addWidget(
        new SymbolGlyph(QStringLiteral("clock.arrow.circlepath"), 12, Ov::Ink::c100(), lateLabel));
    const QString lateTitle = localized(module, QStringLiteral("5 dk geç kalıyorum"));
    boxOf(lateLabel)->addWidget(
        new NotchLabel(lateTitle, Ov::UI::controlMedium(), Ov::Ink::c100(), true, lateLabel));
    auto* late = new NotchFilledButton(
        lateLabel, QMargins(13, 9, 13, 9), 6, white(0.08),
        [this] {
            // Like the join button, it acts on the meeting shown at the time of the click.
            if (m_onRunningLate && m_shownEvent) {
                m_onRunningLate(*m_shownEvent);
            }
        },
        actions);
    late->setAccessibleName(lateTitle);
    m_runningLate = late;
    boxOf(actions)->addWidget(late);
    return actions;
}

QWidget* MeetingTabView::makeReadinessRow() {
    auto* readiness = row(this, 7, QBoxLayout::LeftToRight);
    QBoxLayout* layout = boxOf(readiness);
    layout->addWidget(new OvMonoLabel(localized(module, QStringLiteral("Hazır")), 9, 0.14,
                                      Ov::Ink::c500(), readiness));
    layout->addSpacing(2);
    // The position in m_pills is the pill's meaning: showReadiness() writes microphone, sound and
    // camera to 0, 1 and 2.
    for (int index = 0; index < 3; ++index) {
        auto* pill = new OvPill(QString(), std::nullopt, OvPill::Tone::success, {}, readiness);
        m_pills.append(pill);
        layout->addWidget(pill);
    }
    // The pills are created without titles, so they are filled here from the readiness already
    // stored.
    showReadiness();
    return readiness;
}

void MeetingTabView::showReadiness() {
    // setReadiness() can come before the meeting page is made. The reading is kept in m_readiness,
    // and makeReadinessRow() shows it later.
    if (m_pills.size() != 3) {
        return;
    }
    // What one pill needs for both of its faces; an empty `fix` means it offers no action even
    // when it warns.
    struct State {
        bool ready;
        QString readyTitle;
        QString readySymbol;
        QString missingTitle;
        QString missingSymbol;
        std::function<void()> fix;
    };
    const auto fixMicrophone = [this] {
        if (m_onFixMicrophone) {
            m_onFixMicrophone();
        }
    };
    const auto fixCamera = [this] {
        if (m_onFixCamera) {
            m_onFixCamera();
        }
    };
    // In the order of m_pills. Microphone and sound are compared with false, not tested for true,
    // because an empty optional is unequal to false and so counts as ready. Sound has no action to
    // offer.
    const State states[] = {
        {m_readiness.microphone != false, localized(module, QStringLiteral("Mikrofon")),
         QStringLiteral("mic.fill"), localized(module, QStringLiteral("Mikrofon kapalı")),
         QStringLiteral("mic.slash.fill"), fixMicrophone},
        {m_readiness.audio != false,
         localized(module, QStringLiteral("Ses")),
         QStringLiteral("speaker.wave.2.fill"),
         localized(module, QStringLiteral("Ses kısık")),
         QStringLiteral("speaker.slash.fill"),
         {}},
        // A button only where the desktop has camera settings to open; else a plain label.
        {m_readiness.camera, localized(module, QStringLiteral("Kamera")),
         QStringLiteral("video.fill"), localized(module, QStringLiteral("Kamera kapalı")),
         QStringLiteral("video.slash.fill"),
         m_onFixCamera ? std::function<void()>(fixCamera) : std::function<void()>()},
    };
    for (int index = 0; index < 3; ++index) {
        const State& state = states[index];
        OvPill* pill = m_pills[index];
        pill->setTitle(state.ready ? state.readyTitle : state.missingTitle);
        pill->setSystemImage(state.ready ? state.readySymbol : state.missingSymbol);
        pill->setTone(state.ready ? OvPill::Tone::success : OvPill::Tone::warning);
        // Set in both cases, so that a pill turning from warning to ready loses the action it had.
        pill->setAction(state.ready ? std::function<void()>() : state.fix);
    }
}

QWidget* MeetingTabView::makeTrailingColumn() {
    auto* column = row(this, 11, QBoxLayout::TopToBottom, QMargins(0, 2, 0, 0));
    QBoxLayout* layout = boxOf(column);

    // The attendees' count, a stretch, the list's title and a stretch: one of the two stretches
    // takes the room, as the attendees are named or not.
    auto* header = row(column, 12, QBoxLayout::LeftToRight);
    m_header = boxOf(header);
    m_attendeeLabel = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), header);
    m_header->addWidget(m_attendeeLabel);
    // These two stretches start out as for a meeting with attendees; showMeeting() sets them again
    // by index for each meeting.
    m_header->addStretch(1);
    m_header->addWidget(new OvMonoLabel(localized(module, QStringLiteral("Sıradakiler")), 9, 0.14,
                                        Ov::Ink::c500(), header));
    m_header->addStretch(0);
    layout->addWidget(header);

    m_avatars = new OvAvatarStack({}, 0, 30, Qt::black, column);
    layout->addWidget(m_avatars, 0, Qt::AlignLeft);

    auto* later = row(column, 1, QBoxLayout::TopToBottom);
    // The layout is kept, as showLater() orders the rows in it and makeLaterRow() finds their
    // parent widget through it.
    m_laterColumn = boxOf(later);
    layout->addWidget(later);
    return column;
}

void MeetingTabView::showLater(const MeetingEvent& event) {
    const QList<MeetingEvent> later = laterMeetings(m_model.upcoming(), event.id);
    // The rows are put in order again only when apply() returns true. The two lists below are
    // rebuilt on each call, whatever it returned.
    if (m_later.apply(later)) {
        placeInOrder(*m_laterColumn, m_later.widgets());
    }
    m_laterIDs.clear();
    m_laterServices.clear();
    for (const MeetingEvent& meeting : later) {
        const MeetingProvider service = meetingService(m_model.links(meeting));
        m_laterIDs.append(meeting.id);
        // An unknown service still adds an empty string, so that both lists have the same length
        // and an index means the same meeting in each.
        m_laterServices.append(service != MeetingProvider::unknown ? displayName(service)
                                                                   : QString());
    }
}

QString laterStartText(Date start, Date now, const Calendar& calendar) {
    // The time is read in the calendar's zone, the same calendar that decides the day below, so
    // the clock time and the day belong together.
    const QString time = QLocale().toString(
        start.toQDateTime().toTimeZone(calendar.timeZone()).time(), QLocale::ShortFormat);
    const std::optional<std::int64_t> days = calendar.daysBetween(now, start);
    // If the days cannot be counted, the time stands alone. A start at 18:00 on the day of `now`
    // gives 0 days and just the time; any other count puts the day in front.
    if (!days || *days == 0) {
        return time;
    }
    // Another day's meeting says which day: "Yarın 09:00", not a bare time read as today.
    return dayLabel(start, now, calendar, QLocale()) + u' ' + time;
}

// The row is a child of the list's column but is not placed in its layout here; showLater() does
// that with placeInOrder().
MeetingLaterRow* MeetingTabView::makeLaterRow(const MeetingEvent& event) {
    auto* line = new MeetingLaterRow(m_laterColumn->parentWidget());
    showLaterRow(*line, event);
    return line;
}

// Sets every part of the row, since a kept row may still hold old values. The day is worded
// relative to the model's now().
void MeetingTabView::showLaterRow(MeetingLaterRow& row, const MeetingEvent& event) {
    row.time->setText(laterStartText(event.start, m_model.now(), Calendar::current()));
    row.mark->setColor(m_model.calendarColor(event));
    row.title->setText(event.title);
    const MeetingProvider service = meetingService(m_model.links(event));
    const bool known = service != MeetingProvider::unknown;
    row.service->setText(known ? displayName(service) : QString());
    // A row without a known service hides the label, which gives its room to the title.
    row.service->setVisible(known);
}

} // namespace orvel
