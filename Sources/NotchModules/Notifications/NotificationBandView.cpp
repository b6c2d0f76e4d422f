/*
 * Lays out one notice in a row: a bell, title over detail, a gap, then a pill for each action. The
 * constructor builds the fixed parts empty and calls apply(), which fills them from the held
 * notice; setSnapshot() swaps the notice and calls it again. Pills are kept by a key made of all
 * they show, so an unchanged action keeps its widget between notices. A pressed pill passes its
 * action's id to the callback given at construction.
 */
#include "NotchModules/Notifications/NotificationBandView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace orvel {

NotificationBandView::NotificationBandView(const std::optional<NotchNotification>& notice,
                                           std::function<void(const QString&)> choose,
                                           QWidget* parent)
    : QWidget(parent)
    , m_notice(notice)
    , m_choose(std::move(choose))
    , m_row(new QHBoxLayout(this))
    , m_pills({
          // A pill is its action: another title or tone is another pill.
          [](const NotchNotificationAction& action) {
              // A primary action with id "open" and title "Show" gets the key "open", "Show" and
              // "*" on three lines; made neutral, it loses the last line and so gets a new pill.
              return action.id + QLatin1Char('\n') + action.title +
                     (action.isPrimary ? QStringLiteral("\n*") : QString());
          },
          [this](const NotchNotificationAction& action) {
              // Copied because the pill can be pressed long after this action reference has gone.
              const QString actionID = action.id;
              auto* pill = new OvPill(
                  action.title, std::nullopt,
                  action.isPrimary ? OvPill::Tone::accent : OvPill::Tone::neutral,
                  [this, actionID] {
                      if (m_choose) {
                          m_choose(actionID);
                      }
                  },
                  this);
              pill->setObjectName(QStringLiteral("notifications.band.action.") + action.id);
              // A kept pill needs no update step, so the function after this one is left empty:
              // whatever could change is part of the key.
              return pill;
          },
          {},
      }) {
    setObjectName(QStringLiteral("notifications.band"));
    // The band is drawn on the notch's black.
    setOvSurface(this, OvSurfaceKind::dark);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    m_bell = new NotchSymbol(QStringLiteral("bell.fill"), 12, ovAccent(this).soft(),
                             OvSymbolWeight::regular, this);
    m_row->addWidget(m_bell, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    m_title = new NotchText(QString(), Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1.0, this);
    m_title->setObjectName(QStringLiteral("notifications.band.title"));
    texts->addWidget(m_title);
    m_detail = new NotchText(QString(), Ov::UI::caption(), Ov::Ink::c400(), 1, 1.0, this);
    m_detail->setObjectName(QStringLiteral("notifications.band.detail"));
    texts->addWidget(m_detail);
    m_row->addLayout(texts, 1);
    m_gap = new QSpacerItem(8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_row->addSpacerItem(m_gap);
    // Must come last, since it writes to the labels and the gap created above.
    apply();
}

void NotificationBandView::setSnapshot(const std::optional<NotchNotification>& notice) {
    if (notice != m_notice) {
        m_notice = notice;
        apply();
    }
}

void NotificationBandView::apply() {
    m_title->setText(m_notice ? m_notice->title : QString());
    m_detail->setText(m_notice ? m_notice->detail.value_or(QString()) : QString());
    // The pills stand after the bell, the texts and the spacing.
    if (m_pills.apply(m_notice ? m_notice->actions : QList<NotchNotificationAction>())) {
        placeInOrder(*m_row, m_pills.widgets(), 3, Qt::AlignVCenter);
    }
    // Without a notice the band takes no room at all.
    m_gap->changeSize(m_notice ? 8 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A spacer does not tell its layout of a new size; without this the row would keep the old
    // gap.
    m_row->invalidate();
    // A notice without a detail shows the bell and title alone.
    setShown({{m_bell, m_notice.has_value()},
              {m_title, m_notice.has_value()},
              {m_detail, m_notice && m_notice->detail}});
}

} // namespace orvel
