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

QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

QWidget* row(QWidget* parent, int spacing, QBoxLayout::Direction direction, QMargins margins = {}) {
    auto* widget = new QWidget(parent);
    auto* layout = new QBoxLayout(direction, widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return widget;
}

QBoxLayout* boxOf(QWidget* widget) {
    return static_cast<QBoxLayout*>(widget->layout());
}

} // namespace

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
    , m_onFixMicrophone(std::move(onFixMicrophone)) {
    assertInterfaceThread();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    connect(&m_model, &MeetingModel::nextMeetingChanged, this, &MeetingTabView::rebuild);
    connect(&m_model, &MeetingModel::upcomingChanged, this, &MeetingTabView::rebuild);
    // A calendar added or removed changes what the empty state says.
    connect(&m_model.store(), &CalendarStore::snapshotChanged, this, [this] {
        if (m_emptyState != nullptr) {
            rebuild();
        }
    });
    connect(&m_model, &MeetingModel::stateChanged, this, &MeetingTabView::updateCountdown);
    rebuild();
}

MeetingTabView::~MeetingTabView() = default;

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
    if (event.attendees.isEmpty()) {
        return std::nullopt;
    }
    return localizedFormat(module, QStringLiteral("Katılımcılar · %@ kabul"),
                           {attendeeSummary(event.attendees).acceptedRatioText()});
}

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
    if (readiness == m_readiness) {
        return;
    }
    m_readiness = readiness;
    rebuildReadiness();
}

void MeetingTabView::setJoinShortcut(std::optional<ShortcutBinding> binding) {
    assertInterfaceThread();
    m_joinShortcut = binding;
    if (m_joinHint == nullptr) {
        return;
    }
    // Named as the settings name it, so that the two never disagree about a key.
    m_joinHint->setText(binding ? shortcutkeys::displayString(*binding) : QString());
    m_joinHint->parentWidget()->setVisible(binding.has_value());
}

QString MeetingTabView::joinShortcutText() const {
    return m_joinHint != nullptr && !m_joinHint->parentWidget()->isHidden() ? m_joinHint->text()
                                                                            : QString();
}

void MeetingTabView::setCountdownSource(std::function<CountdownState()> source) {
    assertInterfaceThread();
    m_countdownSource = std::move(source);
    updateCountdown();
}

CountdownState MeetingTabView::countdownState() const {
    return m_countdownSource ? m_countdownSource() : m_model.state();
}

QString MeetingTabView::countdownText() const {
    return m_countdown ? m_countdown->text() : QString();
}

QString MeetingTabView::headlineText() const {
    return m_headline ? m_headline->text() : QString();
}

QString MeetingTabView::subtitleText() const {
    return m_subtitle ? m_subtitle->text() : QString();
}

std::optional<QString> MeetingTabView::attendeeLabelText() const {
    if (!m_attendeeLabel) {
        return std::nullopt;
    }
    return m_attendeeLabel->text();
}

QList<OvPill*> MeetingTabView::readinessPills() const {
    return m_readinessRow ? m_readinessRow->findChildren<OvPill*>(Qt::FindDirectChildrenOnly)
                          : QList<OvPill*>();
}

bool MeetingTabView::event(QEvent* event) {
    // The join button and the caption are drawn in the accent: a new accent redraws the tab.
    if (event->type() == OvEnvironmentChangeEvent::eventType() &&
        static_cast<OvEnvironmentChangeEvent*>(event)->changed() ==
            OvEnvironmentChangeEvent::Value::accent) {
        rebuild();
    }
    return QWidget::event(event);
}

void MeetingTabView::rebuild() {
    delete m_body;
    m_body = nullptr;
    m_emptyState = nullptr;
    m_countdown = nullptr;
    m_headline = nullptr;
    m_subtitle = nullptr;
    m_attendeeLabel = nullptr;
    m_join = nullptr;
    m_joinHint = nullptr;
    m_joinTitle.clear();
    m_runningLate = nullptr;
    m_readinessRow = nullptr;
    m_avatars = nullptr;
    m_laterIDs.clear();
    m_laterServices.clear();
    m_shownKind = countdownState().kind;

    const std::optional<MeetingEvent>& next = m_model.nextMeeting();
    m_body = next ? makeContent(*next) : makeEmptyState();
    layout()->addWidget(m_body);
    m_body->show();
}

void MeetingTabView::updateCountdown() {
    assertInterfaceThread();
    if (!m_countdown) {
        return;
    }
    const CountdownState state = countdownState();
    m_countdown->setText(notchCountdownText(state));
    if (m_shownKind != state.kind) {
        m_shownKind = state.kind;
        m_headline->setText(headline(state));
    }
}

QWidget* MeetingTabView::makeEmptyState() {
    auto* empty = new QWidget(this);
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    // No green tick for a user without a calendar of their own: say where calendars come from.
    const CalendarSnapshot& snapshot = m_model.store().snapshot();
    const bool noCalendar = hasNoCalendarOfTheirOwn(snapshot);
    // With every calendar unreadable an empty day is no all-clear: say so, and where.
    const auto unreadable = noCalendar ? std::nullopt : unreadableCalendars(snapshot);
    auto* symbol = new SymbolGlyph(noCalendar   ? QStringLiteral("calendar.badge.exclamationmark")
                                   : unreadable ? QStringLiteral("exclamationmark.triangle")
                                                : QStringLiteral("checkmark.circle"),
                                   26, unreadable ? Ov::Amber::c600() : Ov::Ink::c500(), empty,
                                   OvSymbolWeight::light);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* text =
        new NotchLabel(noCalendar   ? localized(module, QStringLiteral("Takvim bulunamadı"))
                       : unreadable ? localized(module, QStringLiteral("Takvimler okunamadı"))
                                    : localized(module, QStringLiteral("Yaklaşan toplantı yok")),
                       Ov::UI::regular(), Ov::Ink::c400(), true, empty);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    if (unreadable) {
        QLabel* where = calendarTroubleLabel(*unreadable, empty);
        where->setObjectName(QStringLiteral("unreadableCalendars"));
        where->setAlignment(Qt::AlignCenter);
        where->setFixedWidth(520);
        where->setMinimumHeight(where->heightForWidth(520));
        layout->addWidget(where, 0, Qt::AlignHCenter);
    }
    if (noCalendar) {
        auto* sources = new QLabel(calendarSourcesText(), empty);
        sources->setObjectName(QStringLiteral("calendarSources"));
        sources->setFont(Ov::UI::caption());
        QPalette secondary = sources->palette();
        secondary.setColor(QPalette::WindowText, Ov::Ink::c400());
        sources->setPalette(secondary);
        sources->setWordWrap(true);
        sources->setAlignment(Qt::AlignCenter);
        sources->setTextFormat(Qt::PlainText);
        // Wrapped at a fixed width and given every line it needs: the tab's column would
        // otherwise squeeze it to the height of a line or two.
        sources->setFixedWidth(520);
        sources->setMinimumHeight(sources->heightForWidth(520));
        layout->addWidget(sources, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    m_emptyState = empty;
    return empty;
}

QWidget* MeetingTabView::makeContent(const MeetingEvent& event) {
    const QList<DetectedLink> links = m_model.links(event);
    auto* content = row(this, 22, QBoxLayout::LeftToRight);
    boxOf(content)->setAlignment(Qt::AlignTop);
    QWidget* leading = makeLeadingColumn(event, links);
    leading->setFixedWidth(410);
    boxOf(content)->addWidget(leading, 0, Qt::AlignTop);
    boxOf(content)->addWidget(new NotchRule(Qt::Vertical, white(0.09), content));
    QWidget* trailing = makeTrailingColumn(event);
    boxOf(content)->addWidget(trailing, 1, Qt::AlignTop);
    return content;
}

QWidget* MeetingTabView::makeLeadingColumn(const MeetingEvent& event,
                                           const QList<DetectedLink>& links) {
    auto* column = row(this, 14, QBoxLayout::TopToBottom);
    QBoxLayout* layout = boxOf(column);

    auto* countdownRow = row(column, 14, QBoxLayout::LeftToRight);
    const CountdownState state = countdownState();
    m_countdown = new NotchLabel(notchCountdownText(state), notchCountdownFont(Ov::Display::l()),
                                 Ov::Paper::c100(), true, countdownRow);
    boxOf(countdownRow)->addWidget(m_countdown, 0, Qt::AlignVCenter);
    auto* titles = row(countdownRow, 3, QBoxLayout::TopToBottom);
    m_headline = new OvMonoLabel(headline(state), 10, 0.14, ovAccent(this).soft(), titles);
    boxOf(titles)->addWidget(m_headline);
    boxOf(titles)->addWidget(
        new NotchLabel(event.title, Ov::UI::heading(), Ov::Paper::c100(), false, titles));
    m_subtitle =
        new NotchLabel(subtitle(event, links), Ov::Mono::xs(), Ov::Ink::c400(), false, titles);
    boxOf(titles)->addWidget(m_subtitle);
    boxOf(countdownRow)->addWidget(titles, 1, Qt::AlignVCenter);
    layout->addWidget(countdownRow);

    layout->addWidget(makeActionRow(event, links), 0, Qt::AlignLeft);

    m_readinessRow = row(column, 7, QBoxLayout::LeftToRight);
    rebuildReadiness();
    layout->addWidget(m_readinessRow, 0, Qt::AlignLeft);
    return column;
}

QWidget* MeetingTabView::makeActionRow(const MeetingEvent& event,
                                       const QList<DetectedLink>& links) {
    auto* actions = row(this, 9, QBoxLayout::LeftToRight);
    if (!links.isEmpty()) {
        const DetectedLink link = links.first();
        m_joinTitle = orvel::joinTitle(link.provider);
        auto* label = row(actions, 7, QBoxLayout::LeftToRight);
        boxOf(label)->addWidget(
            new SymbolGlyph(QStringLiteral("video.fill"), 13, Qt::white, label));
        boxOf(label)->addWidget(
            new NotchLabel(m_joinTitle, Ov::UI::strong(), Qt::white, true, label));
        // Inset 3 points from the title; the inset goes with the hint when no keys are named.
        auto* hint = row(label, 0, QBoxLayout::LeftToRight, QMargins(3, 0, 0, 0));
        m_joinHint = new NotchLabel(QString(), Ov::Mono::xxs(), white(0.7), true, hint);
        boxOf(hint)->addWidget(m_joinHint);
        boxOf(label)->addWidget(hint);
        setJoinShortcut(m_joinShortcut);
        auto* join = new NotchFilledButton(
            label, QMargins(16, 9, 16, 9), 6, ovAccent(this).color(),
            [this, link] {
                if (m_onJoin) {
                    m_onJoin(link);
                }
            },
            actions);
        join->setAccessibleName(m_joinTitle);
        m_join = join;
        boxOf(actions)->addWidget(join);
    }
    auto* label = row(actions, 6, QBoxLayout::LeftToRight);
    boxOf(label)->addWidget(
        new SymbolGlyph(QStringLiteral("clock.arrow.circlepath"), 12, Ov::Ink::c100(), label));
    const QString lateTitle = localized(module, QStringLiteral("5 dk geç kalıyorum"));
    boxOf(label)->addWidget(
        new NotchLabel(lateTitle, Ov::UI::controlMedium(), Ov::Ink::c100(), true, label));
    auto* late = new NotchFilledButton(
        label, QMargins(13, 9, 13, 9), 6, white(0.08),
        [this, event] {
            if (m_onRunningLate) {
                m_onRunningLate(event);
            }
        },
        actions);
    late->setAccessibleName(lateTitle);
    m_runningLate = late;
    boxOf(actions)->addWidget(late);
    return actions;
}

void MeetingTabView::rebuildReadiness() {
    if (!m_readinessRow) {
        return;
    }
    QBoxLayout* layout = boxOf(m_readinessRow);
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new OvMonoLabel(localized(module, QStringLiteral("Hazır")), 9, 0.14,
                                      Ov::Ink::c500(), m_readinessRow));
    layout->addSpacing(2);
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
    const auto ready = [this](const QString& title, const QString& symbol) {
        return new OvPill(title, symbol, OvPill::Tone::success, {}, m_readinessRow);
    };
    const auto missing = [this](const QString& title, const QString& symbol,
                                std::function<void()> fix) {
        return new OvPill(title, symbol, OvPill::Tone::warning, std::move(fix), m_readinessRow);
    };
    layout->addWidget(
        m_readiness.microphone != false
            ? ready(localized(module, QStringLiteral("Mikrofon")), QStringLiteral("mic.fill"))
            : missing(localized(module, QStringLiteral("Mikrofon kapalı")),
                      QStringLiteral("mic.slash.fill"), fixMicrophone));
    layout->addWidget(
        m_readiness.audio != false
            ? ready(localized(module, QStringLiteral("Ses")), QStringLiteral("speaker.wave.2.fill"))
            : missing(localized(module, QStringLiteral("Ses kısık")),
                      QStringLiteral("speaker.slash.fill"), {}));
    layout->addWidget(
        m_readiness.camera
            ? ready(localized(module, QStringLiteral("Kamera")), QStringLiteral("video.fill"))
            // A button only where the desktop has camera settings to open; else a plain label.
            : missing(localized(module, QStringLiteral("Kamera kapalı")),
                      QStringLiteral("video.slash.fill"),
                      m_onFixCamera ? std::function<void()>(fixCamera) : std::function<void()>()));
}

QWidget* MeetingTabView::makeTrailingColumn(const MeetingEvent& event) {
    auto* column = row(this, 11, QBoxLayout::TopToBottom, QMargins(0, 2, 0, 0));
    QBoxLayout* layout = boxOf(column);

    auto* header = row(column, 12, QBoxLayout::LeftToRight);
    const QString nextTitle = localized(module, QStringLiteral("Sıradakiler"));
    if (const auto label = attendeeLabel(event)) {
        m_attendeeLabel = new OvMonoLabel(*label, 9, 0.14, Ov::Ink::c500(), header);
        boxOf(header)->addWidget(m_attendeeLabel);
        boxOf(header)->addStretch(1);
        boxOf(header)->addWidget(new OvMonoLabel(nextTitle, 9, 0.14, Ov::Ink::c500(), header));
    } else {
        boxOf(header)->addWidget(new OvMonoLabel(nextTitle, 9, 0.14, Ov::Ink::c500(), header));
        boxOf(header)->addStretch(1);
    }
    layout->addWidget(header);

    if (!event.attendees.isEmpty()) {
        const VisibleAttendees visible = visibleAttendees(event.attendees, 4);
        QList<OvAvatar> avatars;
        for (const MeetingAttendee& attendee : visible.shown) {
            avatars.append(ovAvatar(attendee.name, attendee.id));
        }
        auto* stack = new OvAvatarStack(avatars, int(visible.overflow), 30, Qt::black, column);
        stack->setToolTip(attendeeRosterText(event.attendees).value_or(QString()));
        m_avatars = stack;
        layout->addWidget(stack, 0, Qt::AlignLeft);
    }

    auto* later = row(column, 1, QBoxLayout::TopToBottom);
    for (const MeetingEvent& meeting : laterMeetings(m_model.upcoming(), event.id)) {
        boxOf(later)->addWidget(makeUpcomingRow(meeting));
    }
    layout->addWidget(later);
    return column;
}

QString laterStartText(Date start, Date now, const Calendar& calendar) {
    const QString time = QLocale().toString(
        start.toQDateTime().toTimeZone(calendar.timeZone()).time(), QLocale::ShortFormat);
    const std::optional<std::int64_t> days = calendar.daysBetween(now, start);
    if (!days || *days == 0) {
        return time;
    }
    // Another day's meeting says which day: "Yarın 09:00", not a bare time read as today.
    return dayLabel(start, now, calendar, QLocale()) + u' ' + time;
}

QWidget* MeetingTabView::makeUpcomingRow(const MeetingEvent& event) {
    auto* line = row(this, 11, QBoxLayout::LeftToRight, QMargins(9, 7, 9, 7));
    QBoxLayout* layout = boxOf(line);
    auto* time = new NotchLabel(laterStartText(event.start, m_model.now(), Calendar::current()),
                                Ov::Mono::xs(), Ov::Ink::c400(), true, line);
    time->setMinimumWidth(40);
    layout->addWidget(time);
    layout->addWidget(new ColorMark(QSize(3, 18), 2, m_model.calendarColor(event), 1, line));
    layout->addWidget(new NotchLabel(event.title, Ov::UI::control(), Ov::Ink::c100(), false, line),
                      1);
    const MeetingProvider service = meetingService(m_model.links(event));
    const bool known = service != MeetingProvider::unknown;
    if (known) {
        layout->addWidget(
            new NotchLabel(displayName(service), Ov::Mono::xxs(), Ov::Ink::c500(), true, line));
    }
    m_laterIDs.append(event.id);
    m_laterServices.append(known ? displayName(service) : QString());
    return line;
}

} // namespace orvel
