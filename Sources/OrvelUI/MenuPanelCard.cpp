/*
 * Assembles a simpler card for the next or running meeting from ordinary Qt layouts and returns it
 * as a plain widget. It is a snapshot: state word, countdown, caption and freshness are worked out
 * once from the content passed in, and nothing here updates them, so a changed state needs a new
 * card. The parts run from top to bottom as header, title and countdown row, with a join control
 * only when the meeting has links.
 */
#include "OrvelUI/MenuPanelCard.h"

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/MeetingRowView.h"
#include "OrvelUI/PanelWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvel {

namespace {
const char* const module = "OrvelUI";
}

// Every state other than a running meeting, including one with nothing left to count, gets the
// word for "next".
QString menuCardStateWord(const CountdownState& state) {
    return state.kind == CountdownState::Kind::inProgress
               ? localized(module, QStringLiteral("Şu an"))
               : localized(module, QStringLiteral("Sıradaki"));
}

// `content` is only read during the call; what the join handler needs later is copied. With a null
// parent the caller owns the returned card, otherwise the parent does. The parts belong to the
// card.
QWidget* makeBasicMenuCard(const MenuHeroContent& content, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("menuCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new ColorMark(QSize(7, 7), 3.5, content.calendarColor, 1, card), 0,
                      Qt::AlignVCenter);
    header->addWidget(
        new OvMonoLabel(menuCardStateWord(content.state), 9, 0.14, Ov::Ink::c500(), card));
    // Takes up the spare width, so the freshness text sits at the trailing edge.
    header->addStretch(1);
    auto* freshness = new OvMonoLabel(
        content.freshness.text, 9, 0.14,
        content.freshness.needsAttention ? Ov::Amber::c600() : Ov::Ink::c400(), card);
    freshness->setObjectName(QStringLiteral("freshness"));
    header->addWidget(freshness);
    column->addLayout(header);

    auto* title = new QLabel(content.event.title, card);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Ov::UI::title());
    // The title wraps onto as many lines as it needs; there is no line limit here.
    title->setWordWrap(true);
    // QLabel guesses the format by default and would render a title containing markup as rich
    // text; this shows it literally.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Ov::Ink::c900().name()));
    column->addWidget(title);

    auto* countdownRow = new QHBoxLayout;
    countdownRow->setSpacing(12);
    // An absent, zero or negative remaining time is shown as "—". The same string is used again in
    // the accessible name, so both always agree.
    const auto remaining = content.state.remainingSeconds();
    const QString countdown = remaining && *remaining > 0
                                  ? formatRemaining(*remaining, 60, Locale::orvelInterface())
                                  : QStringLiteral("—");
    auto* countdownText = new TextLine(
        countdown, Ov::Display::xxs(),
        content.state.isImminent() ? OvAccent::defaultAccent().color() : Ov::Ink::c900(), card);
    countdownText->setObjectName(QStringLiteral("countdown"));
    // The countdown and the time range keep their whole width; the gap before the join
    // control gives way first.
    countdownText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    countdownRow->addWidget(countdownText, 0, Qt::AlignBottom);
    auto* timing = new QVBoxLayout;
    timing->setSpacing(1);
    auto* range = new TextLine(shortTimeText(content.event.start) + QStringLiteral(" – ") +
                                   shortTimeText(content.event.end),
                               Ov::Mono::xs(), Ov::Ink::c500(), card);
    // Fixed like the countdown, so a narrow card squeezes neither; the stretch added after this
    // column gives up its width first.
    range->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timing->addWidget(range);
    timing->addWidget(new TextLine(content.state.kind == CountdownState::Kind::inProgress
                                       ? localized(module, QStringLiteral("bitişine"))
                                       : localized(module, QStringLiteral("başlamasına")),
                                   Ov::UI::caption(), Ov::Ink::c400(), card));
    countdownRow->addLayout(timing);
    countdownRow->addStretch(1);
    // One link gets a pill that joins directly, several get a menu to choose from, and none leaves
    // the row ending in the stretch.
    if (content.links.size() == 1) {
        const DetectedLink link = content.links.first();
        // Copied along with the link, because the handler runs long after `content` may be gone.
        auto onJoin = content.onJoin;
        countdownRow->addWidget(new OvPill(
                                    joinTitle(link.provider), QStringLiteral("video.fill"),
                                    OvPill::Tone::accent,
                                    [onJoin, link] {
                                        // An empty callback makes the click do nothing instead of
                                        // throwing.
                                        if (onJoin) {
                                            onJoin(link);
                                        }
                                    },
                                    card),
                                0, Qt::AlignVCenter);
    } else if (content.links.size() > 1) {
        countdownRow->addWidget(new JoinMenuButton(localized(module, QStringLiteral("Katıl")),
                                                   content.links, Ov::UI::controlStrong(),
                                                   content.onJoin, card),
                                0, Qt::AlignVCenter);
    }
    column->addLayout(countdownRow);
    // Sums the card up in one phrase, for example "Sıradaki: Sprint, 25dk".
    card->setAccessibleName(menuCardStateWord(content.state) + QStringLiteral(": ") +
                            content.event.title + QStringLiteral(", ") + countdown);
    return card;
}

} // namespace orvel
