/*
 * Builds the menu panel from the meeting model and keeps it current. The panel is a column of four
 * replaceable slots (conflicts, card, day strip, list) above a fixed footer. Data signals are
 * gathered into one deferred updateParts pass, which collects plain data for each section,
 * compares it with the data last shown and rebuilds only the sections that differ. Countdown ticks
 * skip that pass and change the existing card in place. Members pointing into a section are reset
 * whenever that section is replaced, because its old widgets are about to be deleted.
 */
#include "OrvelUI/MenuPanelView.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/DayGrouping.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/CalendarColor.h"
#include "OrvelUI/CalendarPresence.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MeetingRowView.h"
#include "OrvelUI/MenuHeroView.h"
#include "OrvelUI/PanelWidgets.h"
#include "SettingsUI/CalendarSources.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

// One action shared by all panels. The footer looks it up at the click, so an action set after a
// panel was built still takes effect.
std::function<void()>& openSettingsAction() {
    static std::function<void()> action;
    return action;
}

// The conflict band: amber tint, with the panel's rounded corners at the top since it is always
// the first section.
class ConflictBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = Ov::Amber::c600();
        tint.setAlphaF(0.12f);
        const QRectF box(rect());
        // One less than the radius of 12 in the panel's own outline, because the band starts one
        // point inside that outline.
        const double radius = 11;
        // The panel's corner shape at the top; the bottom corners fall below the band and are
        // clipped away.
        const double below = ovContinuousCornerReach * radius;
        painter.setClipRect(box);
        painter.fillPath(ovContinuousRoundedRect(box.adjusted(0, 0, 0, below), radius), tint);
    }
};

// An opaque strip of paper behind a section header, so that a pinned header covers the rows.
class PaperStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Ov::Paper::c100()); }
};

} // namespace

// MARK: panel

void MenuPanelView::setOpenSettingsAction(std::function<void()> action) {
    openSettingsAction() = std::move(action);
}

// The model is held by reference and must outlive the panel. The instant passed as now is what the
// agenda, the day grouping, the freshness and the rows are worked out against, while the card's
// countdown comes from the model's state.
MenuPanelView::MenuPanelView(MeetingModel& model, Date now, Calendar calendar,
                             std::function<void()> onDismiss, std::function<void()> onForceDelete,
                             std::function<void()> onQuit, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_now(now)
    , m_calendar(std::move(calendar))
    , m_onDismiss(std::move(onDismiss))
    , m_onForceDelete(std::move(onForceDelete))
    , m_onQuit(std::move(onQuit)) {
    setFixedWidth(menuPanelWidth);
    setOvSurface(this, OvSurfaceKind::light);
    m_layout = new QVBoxLayout(this);
    // The 1-point border stays clear of the sections.
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    // The width is fixed, so changes of content show up as changes of height only.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The slots stay in the layout for the panel's whole life and only their contents are
    // exchanged. This keeps the order of the sections, and an empty slot stays hidden and takes no
    // room.
    for (QWidget** slot : {&m_bannerSlot, &m_cardSlot, &m_stripSlot, &m_listSlot}) {
        *slot = new QWidget(this);
        auto* column = new QVBoxLayout(*slot);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        (*slot)->hide();
        m_layout->addWidget(*slot);
    }
    m_footer = buildFooter();
    m_layout->addWidget(m_footer);

    const auto dataChanged = [this] { scheduleUpdate(); };
    connect(&m_model, &MeetingModel::nextMeetingChanged, this, dataChanged);
    connect(&m_model, &MeetingModel::conflictsChanged, this, dataChanged);
    connect(&m_model, &MeetingModel::upcomingChanged, this, dataChanged);
    connect(&m_model, &MeetingModel::filterChanged, this, dataChanged);
    connect(&m_model, &MeetingModel::statusBarStyleChanged, this, dataChanged);
    connect(&m_model.store(), &CalendarStore::snapshotChanged, this, dataChanged);
    // Connected directly and not through scheduleUpdate: a tick changes only the card's state, so
    // it needs no comparison of all the sections.
    connect(&m_model, &MeetingModel::stateChanged, this, &MenuPanelView::followState);
    // The first fill runs at once, so the panel already has its content and size when it is first
    // shown.
    updateParts();
}

MenuPanelView::~MenuPanelView() = default;

void MenuPanelView::scheduleUpdate() {
    if (m_updatePending) {
        return;
    }
    m_updatePending = true;
    // One pass per burst of changes (a recompute changes several values at once).
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a change signalled while updateParts runs schedules
        // another pass and is not lost. With the panel as the timer's context object, the pending
        // call is dropped if the panel is destroyed first.
        m_updatePending = false;
        updateParts();
    });
}

void MenuPanelView::followState() {
    // A countdown tick: the card changes in place. When other values changed with it, the
    // pending pass decides whether the card is still the same meeting's.
    if (m_card != nullptr && !m_updatePending) {
        // Skipping this while a pass is pending loses nothing: updateParts either gives the kept
        // card the current state or builds a new one with it.
        m_card->setState(m_model.state());
    }
}

// Empties the slot and puts `content` in it; null leaves the slot empty and hidden. The slot must
// have the QVBoxLayout the constructor gave it, as the cast is unchecked. Old widgets are hidden
// at once but deleted from the event loop, so one that is still handling an event is not destroyed
// under it. takeAt hands over the layout item, which has to be deleted separately from its widget.
void MenuPanelView::replaceIn(QWidget* slot, QWidget* content) {
    auto* column = static_cast<QVBoxLayout*>(slot->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (content != nullptr) {
        content->setParent(slot);
        column->addWidget(content);
        content->show();
    }
    slot->setVisible(content != nullptr);
}

// Each section is rebuilt only when its data differs from what it was last built from. A list that
// has not changed therefore keeps its widgets and its scroll position when, say, only the
// conflicts change. To make a section react to a new value, add that value to the section's data
// and to its comparison.
void MenuPanelView::updateParts() {
    const QList<MeetingEvent>& conflicts = m_model.conflicts();
    if (m_shownConflicts != conflicts) {
        m_shownConflicts = conflicts;
        m_banner = conflicts.isEmpty() ? nullptr : buildConflictBanner();
        // buildConflictBanner sets these texts only when there are conflicts, so without a banner
        // the old ones have to be cleared here.
        if (m_banner == nullptr) {
            m_conflictTitle.clear();
            m_conflictDetail.clear();
        }
        replaceIn(m_bannerSlot, m_banner);
    }

    const CardData card = cardData();
    if (m_shownCard != card) {
        // Another meeting (or its links or colour changed): a new card.
        m_shownCard = card;
        // The label belongs to the outgoing card or empty state. It is reset before the builders
        // run, because buildCalendarProblem sets it again when there is an error to show.
        m_calendarProblem = nullptr;
        // Exactly one of m_card and m_empty is set from here on, depending on whether there is a
        // next meeting.
        m_card = card.event ? buildCard(card) : nullptr;
        m_empty = card.event ? nullptr : buildEmptyState(card);
        QWidget* shown = m_card != nullptr ? static_cast<QWidget*>(m_card) : m_empty;
        if (m_card != nullptr && !card.calendarProblem.isEmpty()) {
            // The card's freshness line has room for a few words only; the whole error goes
            // under the card, where it can be read and copied.
            auto* stack = new QWidget(this);
            auto* column = new QVBoxLayout(stack);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // The layout moves the card from the panel into the stack. m_card still points at the
            // card itself, so followState keeps reaching it inside the wrapper.
            column->addWidget(m_card);
            auto* note = new QWidget(stack);
            auto* noteLayout = new QVBoxLayout(note);
            noteLayout->setContentsMargins(16, 0, 16, 12);
            noteLayout->addWidget(buildCalendarProblem(card.calendarProblem, note));
            column->addWidget(note);
            shown = stack;
        }
        replaceIn(m_cardSlot, shown);
    } else if (m_card != nullptr) {
        // The state and the freshness are left out of cardData(), so a change in them does not
        // make a new card; they are passed to the existing one here.
        m_card->setState(m_model.state());
        m_card->setFreshness(freshness());
    }

    const StripData strip = stripData();
    if (m_shownStrip != strip) {
        m_shownStrip = strip;
        m_axisLabels.clear();
        m_dayStrip = nullptr;
        replaceIn(m_stripSlot, strip.blocks.isEmpty() ? nullptr : buildDayStrip(strip));
    }

    const ListData list = listData();
    if (m_shownList != list) {
        m_shownList = list;
        // These point into the old list, so they are emptied before buildList fills them again.
        // When there are no rows they stay empty, and updatePinnedHeader returns early on the null
        // m_list.
        m_sectionHeaders.clear();
        m_rows.clear();
        m_pinnedHeader = nullptr;
        m_list = nullptr;
        replaceIn(m_listSlot, list.rows.isEmpty() ? nullptr : buildList(list));
    }
}

// The next meeting already has the card, so it is taken out of the list by its id. The removal
// works on a local copy and leaves the model's list as it is.
QList<MeetingEvent> MenuPanelView::laterEvents() const {
    QList<MeetingEvent> later = m_model.upcoming();
    if (const auto& next = m_model.nextMeeting()) {
        later.removeIf([&](const MeetingEvent& event) { return event.id == next->id; });
    }
    return later;
}

// Starts from the store's whole snapshot and passes the model's filter along, whereas laterEvents
// takes the list the model has already prepared.
DayAgenda MenuPanelView::agenda() const {
    return dayAgenda(m_model.store().snapshot().events, m_now, m_calendar, m_now, m_model.filter());
}

MenuFreshness MenuPanelView::freshness() const {
    const CalendarSnapshot& snapshot = m_model.store().snapshot();
    return menuFreshness(snapshot.freshness(m_now), snapshot.lastSuccessfulRefresh,
                         snapshot.lastError, m_now);
}

// An id that matches no calendar in the snapshot gets the colour calendarColor gives for a missing
// value.
QColor MenuPanelView::color(const QString& calendarID) const {
    for (const CalendarInfo& calendar : m_model.store().snapshot().calendars) {
        if (calendar.id == calendarID) {
            return calendarColor(calendar.colorRGBA);
        }
    }
    return calendarColor(std::nullopt);
}

// Gathers what decides whether the card or the empty state must be rebuilt. Only an error of the
// provider kind fills calendarProblem; any other kind leaves it empty and reaches the card through
// freshness() alone.
MenuPanelView::CardData MenuPanelView::cardData() const {
    CardData data;
    data.event = m_model.nextMeeting();
    const CalendarSnapshot& snapshot = m_model.store().snapshot();
    if (snapshot.lastError && snapshot.lastError->kind == CalendarProviderError::Kind::provider) {
        // What failed leads the summary; a read with nothing failed, only lines about what it
        // read in spite of them (two copies of one event), is not said to have failed.
        const QString& summary = snapshot.lastError->message;
        data.calendarProblem =
            leadsWithReadableProblem(summary, snapshot.calendars)
                ? localizedFormat(module, QStringLiteral("Bir takvimde sorun var: %@"), {summary})
                : localizedFormat(module, QStringLiteral("Bir takvim okunamadı: %@"), {summary});
    }
    data.hasNoCalendars = hasNoCalendarOfTheirOwn(snapshot);
    // No value becomes an empty string, which buildEmptyState reads as nothing unreadable.
    data.unreadableCalendars = unreadableCalendars(snapshot).value_or(QString());
    // Filled only for a meeting, so a change of the status bar style does not rebuild an empty
    // state that makes no use of it.
    if (data.event) {
        data.links = m_model.links(*data.event);
        data.color = color(data.event->calendarID);
        data.showsSecondsBelow = m_model.statusBarStyle().showsSecondsBelow;
    }
    return data;
}

MenuPanelView::StripData MenuPanelView::stripData() const {
    const DayAgenda today = agenda();
    StripData data;
    // Data without blocks makes updateParts hide the whole strip, including its time labels.
    if (today.blocks.isEmpty()) {
        return data;
    }
    for (const DayAgenda::Block& block : today.blocks) {
        data.blocks.append(OvDayStripBlock{block.id, block.title, block.startFraction,
                                           block.widthFraction, int(block.lane),
                                           color(block.calendarID)});
    }
    data.nowFraction = today.nowFraction;
    data.laneCount = int(today.laneCount());
    data.axis = {shortTimeText(today.axisStart), shortTimeText(today.axisEnd)};
    return data;
}

// Flattens the days into one row list that can be compared as a whole. Two days with two meetings
// and one give the sections [A, B] and the rows [a1, a2, empty, b1, empty]. buildList recognises
// the end of a section by the empty event id, so a listed meeting must have an id that is not
// empty.
MenuPanelView::ListData MenuPanelView::listData() const {
    ListData data;
    for (const DaySection& day : groupByDay(laterEvents(), m_now, Calendar::current(), QLocale())) {
        data.sections.append(day.label);
        for (const MeetingEvent& event : day.events) {
            data.rows.append(RowData{event, m_model.links(event), color(event.calendarID)});
        }
        // An empty row marks the end of a section.
        data.rows.append(RowData{});
    }
    return data;
}

void MenuPanelView::join(const DetectedLink& link) {
    m_model.join(link);
}

// Also stores the two texts that conflictTitle() and conflictDetail() return. Three meetings named
// A, B and C give a title that starts with 3 and the detail "A · B · C". The detail line is left
// out when the joined text is empty.
QWidget* MenuPanelView::buildConflictBanner() {
    const QList<MeetingEvent>& conflicts = m_model.conflicts();
    m_conflictTitle = localizedFormat(module, QStringLiteral("%lld toplantı aynı anda başlıyor"),
                                      {std::int64_t(conflicts.size())});
    QStringList titles;
    for (const MeetingEvent& event : conflicts) {
        titles.append(event.title);
    }
    m_conflictDetail = titles.join(QStringLiteral(" · "));

    auto* band = new ConflictBand(this);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(
        new SymbolGlyph(QStringLiteral("exclamationmark.2"), 12, Ov::Amber::c600(), band), 0,
        Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(
        new TextLine(m_conflictTitle, Ov::UI::captionMedium(), Ov::Ink::c900(), band));
    if (!m_conflictDetail.isEmpty()) {
        column->addWidget(new TextLine(m_conflictDetail, ovSystemFont(10), Ov::Ink::c500(), band));
    }
    row->addLayout(column, 1);
    return band;
}

QString MenuPanelView::conflictTitle() const {
    return m_conflictTitle;
}

QString MenuPanelView::conflictDetail() const {
    return m_conflictDetail;
}

// Needs data.event to be set, as it is dereferenced unchecked; updateParts calls this only for a
// meeting. The state and the freshness are read afresh because CardData does not carry them. The
// join callback captures the panel, so the card must not outlive it, which holds while it is the
// panel's child.
MenuHeroView* MenuPanelView::buildCard(const CardData& data) {
    return new MenuHeroView(
        MenuHeroContent{*data.event, m_model.state(), data.links, data.color, freshness(),
                        [this](const DetectedLink& link) { join(link); }, data.showsSecondsBelow},
        this);
}

// The subtracted widths are the two 1-point borders and the 16-point margins on both sides: a
// panel 340 wide would leave 340 - 2 - 32 = 306 for the text. The margins are set by the callers,
// in updateParts and buildEmptyState, and have to change together with this sum.
QLabel* MenuPanelView::buildCalendarProblem(const QString& problem, QWidget* parent) {
    QLabel* label = calendarTroubleLabel(problem, parent);
    // The panel's width is fixed, and the note stands 16 points in from either side of it: the
    // note is as tall as its lines are there. A wrapping label guesses its height for another
    // width before it is laid out, and a guess a line short squeezed the card above it.
    label->setMinimumHeight(label->heightForWidth(menuPanelWidth - 2 - 2 * 16));
    m_calendarProblem = label;
    return label;
}

QWidget* MenuPanelView::buildEmptyState(const CardData& data) {
    auto* empty = new QWidget(this);
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(16, 26, 16, 26);
    column->setSpacing(8);
    // A green tick only when there is truly nothing to miss: with no calendar at all, or one that
    // cannot be read, "no upcoming meetings" would be a false all-clear.
    const bool unreadable = !data.unreadableCalendars.isEmpty();
    // This picks the symbol and its colour, not the headline. With a calendar error but no
    // unreadable calendar, the headline still says there are no upcoming meetings, but an amber
    // triangle stands above it and the error below it.
    const bool problem = !data.calendarProblem.isEmpty() || unreadable;
    // Having no calendar comes first, for the symbol as for the headline, since it explains the
    // empty panel better than any other message.
    const QString symbolName = data.hasNoCalendars
                                   ? QStringLiteral("calendar.badge.exclamationmark")
                               : problem ? QStringLiteral("exclamationmark.triangle")
                                         : QStringLiteral("checkmark.circle");
    auto* symbol = new SymbolGlyph(symbolName, 26, problem ? Ov::Amber::c600() : Ov::Ink::c400(),
                                   empty, OvSymbolWeight::light);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* text =
        new TextLine(data.hasNoCalendars ? localized(module, QStringLiteral("Takvim bulunamadı"))
                     : unreadable        ? localized(module, QStringLiteral("Takvimler okunamadı"))
                                  : localized(module, QStringLiteral("Yaklaşan toplantı yok")),
                     Ov::UI::regular(), Ov::Ink::c500(), empty);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (data.hasNoCalendars) {
        auto* sources = new QLabel(calendarSourcesText(), empty);
        sources->setObjectName(QStringLiteral("calendarSources"));
        sources->setFont(Ov::UI::caption());
        QPalette secondary = sources->palette();
        secondary.setColor(QPalette::WindowText, Ov::Ink::c500());
        sources->setPalette(secondary);
        sources->setWordWrap(true);
        sources->setAlignment(Qt::AlignCenter);
        sources->setTextFormat(Qt::PlainText);
        sources->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(sources);
    }
    if (unreadable) {
        // Where each calendar failed, as the settings' calendar list says it.
        QLabel* where = calendarTroubleLabel(data.unreadableCalendars, empty);
        where->setObjectName(QStringLiteral("unreadableCalendars"));
        where->setAlignment(Qt::AlignCenter);
        column->addWidget(where);
    }
    if (!data.calendarProblem.isEmpty()) {
        QLabel* note = buildCalendarProblem(data.calendarProblem, empty);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
    }
    return empty;
}

// Called only with at least one block. It appends to m_axisLabels, which updateParts has emptied
// just before.
QWidget* MenuPanelView::buildDayStrip(const StripData& data) {
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(5);
    m_dayStrip = new OvDayStrip(data.blocks, data.nowFraction, 26, data.laneCount, false, section);
    column->addWidget(m_dayStrip);
    auto* axis = new QHBoxLayout;
    axis->setContentsMargins(0, 0, 0, 0);
    for (const QString& edge : data.axis) {
        auto* label = new OvMonoLabel(edge, 9, 0.14, Ov::Ink::c400(), section);
        m_axisLabels.append(label);
        axis->addWidget(label);
        // The stretch goes in after the first label only, which pushes the start time to the left
        // edge and the end time to the right. The test relies on m_axisLabels having been empty
        // when the loop began.
        if (m_axisLabels.size() == 1) {
            axis->addStretch(1);
        }
    }
    column->addLayout(axis);
    return section;
}

QStringList MenuPanelView::axisLabels() const {
    QStringList labels;
    for (const OvMonoLabel* label : m_axisLabels) {
        labels.append(label->text());
    }
    return labels;
}

// Makes both the headers in the list and the pinned copy, so the copy matches the header it stands
// in for in height and text position.
QWidget* MenuPanelView::buildSectionHeader(const QString& label, QWidget* parent) {
    auto* header = new PaperStrip(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 6);
    auto* text = new OvMonoLabel(label, 9, 0.14, Ov::Ink::c500(), header);
    text->setAccessibleDescription(QStringLiteral("header"));
    row->addWidget(text);
    row->addStretch(1);
    return header;
}

// Walks the flat rows from listData. An empty row moves on to the next section label, and a header
// is made only when a meeting follows, so the index into data.sections stays right even for a
// section without rows.
QWidget* MenuPanelView::buildList(const ListData& data) {
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OvHairline(Qt::Horizontal, section));

    m_list = new QScrollArea(section);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setWidgetResizable(true);
    // The rows lie on the panel's own paper.
    m_list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));

    // Has no parent at first; setWidget below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 8);
    rows->setSpacing(1);
    const auto onJoin = [this](const DetectedLink& link) { join(link); };
    const int timeWidth = MeetingRowView::startTimeWidth();
    qsizetype sectionIndex = 0;
    bool startsSection = true;
    for (const RowData& row : data.rows) {
        if (row.event.id.isEmpty()) {
            ++sectionIndex;
            startsSection = true;
            continue;
        }
        if (startsSection) {
            const QString& label = data.sections.at(sectionIndex);
            QWidget* header = buildSectionHeader(label, content);
            // Stored from top to bottom, the order updatePinnedHeader relies on.
            m_sectionHeaders.append({header, label});
            rows->addWidget(header);
            startsSection = false;
        }
        auto* view =
            new MeetingRowView(row.event, row.links, row.color, m_now, onJoin, content, timeWidth);
        m_rows.append(view);
        rows->addWidget(view);
    }
    rows->addStretch(1);
    m_list->setWidget(content);
    // A short list is as tall as its content and a longer one stops at 320 and scrolls: content of
    // 180 gives 180, content of 500 gives 320. This must come after the rows are added, as the
    // size hint is taken from them.
    m_list->setFixedHeight(std::min(320, content->sizeHint().height()));

    // The header of the section at the top stays in view while its rows scroll under it.
    m_pinnedHeader = nullptr;
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MenuPanelView::updatePinnedHeader);
    column->addWidget(m_list);
    return section;
}

// Runs on each scroll and on each resize of the panel, and replaces the pinned copy every time.
// The last header at or above the scroll offset wins: with headers at 0 and 200, an offset of 150
// pins the first label and 210 the second.
void MenuPanelView::updatePinnedHeader() {
    if (m_list == nullptr) {
        return;
    }
    const int offset = m_list->verticalScrollBar()->value();
    QString current;
    for (const auto& [header, label] : m_sectionHeaders) {
        if (header->y() <= offset) {
            current = label;
        }
    }
    if (m_pinnedHeader != nullptr) {
        // The old copy lives until the event loop deletes it, so the new one is raised above it
        // further down.
        m_pinnedHeader->deleteLater();
        m_pinnedHeader = nullptr;
    }
    // At the top of the list the real header is in view, so no copy is needed.
    if (offset <= 0 || current.isEmpty()) {
        return;
    }
    // A child of the viewport and not of the scrolled content, so it stays put while the rows
    // move. No layout manages it there, hence the explicit geometry, show and raise.
    m_pinnedHeader = buildSectionHeader(current, m_list->viewport());
    // Lets clicks and the wheel through to the list underneath.
    m_pinnedHeader->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pinnedHeader->setGeometry(0, 0, m_list->viewport()->width(),
                                m_pinnedHeader->sizeHint().height());
    m_pinnedHeader->show();
    m_pinnedHeader->raise();
}

QStringList MenuPanelView::sectionLabels() const {
    QStringList labels;
    for (const auto& header : m_sectionHeaders) {
        labels.append(header.second);
    }
    return labels;
}

// Built once in the constructor and left alone by updateParts. The handlers hold the panel weakly
// and copy the callbacks they need before calling any, because a callback may destroy the panel
// and its members with it.
QWidget* MenuPanelView::buildFooter() {
    auto* footer = new QWidget(this);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OvHairline(Qt::Horizontal, footer));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    QPointer<MenuPanelView> weak(this);
    auto* settings = makeFooterButton(
        localized(module, QStringLiteral("Ayarlar…")),
        [weak] {
            if (!weak) {
                return;
            }
            const auto dismiss = weak->m_onDismiss;
            if (dismiss) {
                dismiss();
            }
            // The settings window raises and activates itself when it opens.
            if (const auto& open = openSettingsAction()) {
                open();
            }
        },
        footer);
    row->addWidget(settings);
    m_footerButtons.append(settings);
    // The button exists only if a callback was given at construction. A callback set later would
    // not add it.
    if (m_onForceDelete) {
        auto* forceDelete = makeFooterButton(
            localized(module, QStringLiteral("Zorla Sil…")),
            [weak] {
                if (!weak) {
                    return;
                }
                const auto dismiss = weak->m_onDismiss;
                // Both copies are taken before dismiss() runs; after it the panel may be gone, and
                // weak with it.
                const auto forceDelete = weak->m_onForceDelete;
                if (dismiss) {
                    dismiss();
                }
                if (forceDelete) {
                    forceDelete();
                }
            },
            footer);
        row->addWidget(forceDelete);
        m_footerButtons.append(forceDelete);
    }
    row->addStretch(1);
    auto* quit = makeFooterButton(
        localized(module, QStringLiteral("Çıkış")),
        [weak] {
            if (!weak) {
                return;
            }
            // Unlike the other buttons, this one does not dismiss the panel first; it leaves
            // everything to the callback.
            const auto quit = weak->m_onQuit;
            if (quit) {
                quit();
            }
        },
        footer);
    row->addWidget(quit);
    m_footerButtons.append(quit);
    column->addLayout(row);
    return footer;
}

void MenuPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is one point wide and centred on the path. Moving the path in by half a point puts
    // the whole stroke inside the widget, within the 1-point margin the constructor keeps free;
    // otherwise its outer half would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Ov::Ink::c100(), 1));
    painter.setBrush(Ov::Paper::c100());
    painter.drawPath(ovContinuousRoundedRect(box, 12));
}

void MenuPanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pinned header has no layout to follow the new width, so it is rebuilt here.
    updatePinnedHeader();
}

} // namespace orvel
