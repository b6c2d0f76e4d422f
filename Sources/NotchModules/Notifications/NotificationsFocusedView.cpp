/*
 * Draws the notice history as a scrolling list of cards, or a centred text when it is empty, under
 * a header with the count and a clear pill. The constructor builds these parts and calls
 * refresh(); later setSnapshot() takes each new history and refreshes only if it differs. Rows are
 * keyed by notice id, so a changed notice keeps its card and NoticeRow::present() rewrites it.
 * While rows come and go, syncRows() holds the scroll position, with settleList() forcing the
 * layout it has to measure.
 */
#include "NotchModules/Notifications/NotificationsFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel {

namespace {

// One notice on a faint rounded card; shows a later version of its notice in place.
class NoticeRow final : public QWidget {
public:
    NoticeRow(const NotchNotification& notification, QWidget* parent)
        : QWidget(parent)
        , m_texts(new QVBoxLayout) {
        setObjectName(QStringLiteral("notifications.row.") + notification.id);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(12);
        layout->setAlignment(Qt::AlignTop);

        auto* bell = new NotchSymbol(QStringLiteral("bell.fill"), 11, OvOn::amber(),
                                     OvSymbolWeight::regular, this);
        bell->setFixedSize(18, 18);
        layout->addWidget(bell, 0, Qt::AlignTop);

        m_texts->setContentsMargins(0, 0, 0, 0);
        m_texts->setSpacing(2);
        m_title = new NotchText(notification.title, Ov::UI::controlStrong(), Ov::Paper::c100(), 1,
                                1.0, this);
        m_title->setObjectName(QStringLiteral("notifications.row.title"));
        m_texts->addWidget(m_title);
        layout->addLayout(m_texts, 1);
        layout->addSpacing(8);

        m_time = new OvMonoLabel(timeText(notification.createdAt), 9, 0.14, Ov::Ink::c500(), this);
        m_time->setObjectName(QStringLiteral("notifications.row.time"));
        layout->addWidget(m_time, 0, Qt::AlignTop);
        // The detail label is made in here, and only for a notice that has a detail.
        present(notification);
    }

    // Brings the row to the given notice. The detail label has three cases: made when a detail
    // first appears, rewritten while there is one, and taken out when the detail goes, so that no
    // empty line is left in the card.
    void present(const NotchNotification& notification) {
        if (notification == m_shown) {
            return;
        }
        m_title->setText(notification.title);
        m_time->setText(timeText(notification.createdAt));
        if (notification.detail && m_detail == nullptr) {
            m_detail = new NotchText(*notification.detail, Ov::UI::caption(), Ov::Ink::c400(), 2,
                                     1.0, this);
            m_detail->setObjectName(QStringLiteral("notifications.row.detail"));
            m_texts->addWidget(m_detail);
        } else if (notification.detail) {
            m_detail->setText(*notification.detail);
        } else if (m_detail != nullptr) {
            m_texts->removeWidget(m_detail);
            m_detail->hide();
            // Detached at once, so the row no longer has the old label as a child while its
            // deletion waits for the event loop.
            m_detail->setParent(nullptr);
            m_detail->deleteLater();
            // Cleared so that a later detail makes a new label instead of writing to the deleted
            // one.
            m_detail = nullptr;
        }
        m_shown = notification;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 6, 6);
        // White at 4 percent: 255 * 0.04 is 10.2, rounded to an alpha of 10.
        painter.fillPath(card, QColor(255, 255, 255, qRound(255 * 0.04)));
    }

private:
    static QString timeText(Date createdAt) {
        return NotificationsFocusedView::timeText(createdAt);
    }

    QVBoxLayout* m_texts;
    NotchText* m_title = nullptr;
    NotchText* m_detail = nullptr;
    OvMonoLabel* m_time = nullptr;
    // What the row shows; none at first, so the first notice fills every text.
    NotchNotification m_shown;
};

} // namespace

NotificationsFocusedView::NotificationsFocusedView(const QList<NotchNotification>& history,
                                                   std::function<void()> clearHistory,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_stack(new QVBoxLayout(this))
    , m_rowList({
          [](const NotchNotification& notification) { return notification.id; },
          [this](const NotchNotification& notification) {
              // The row's parent is the list's content, so no row can be made before buildList()
              // has run.
              return new NoticeRow(notification, m_content);
          },
          [](QWidget& row, const NotchNotification& notification) {
              static_cast<NoticeRow&>(row).present(notification);
          },
      }) {
    setObjectName(QStringLiteral("notifications.focused"));
    setOvSurface(this, OvSurfaceKind::dark);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(12);
    // The build order is also the order from top to bottom. refresh() must follow all three, as it
    // touches the widgets each of them creates.
    buildHeader(std::move(clearHistory));
    buildEmptyState();
    buildList();
    refresh();
}

QString NotificationsFocusedView::summary() const {
    const qsizetype count = m_history.size();
    // One alert has a text of its own: languages that inflect the noun ("1 alert").
    if (count == 1) {
        return localized(module, QStringLiteral("1 uyarı · bu oturumda"));
    }
    // Zero takes this path too. The cast gives the 64-bit value that %lld stands for.
    return localizedFormat(module, QStringLiteral("%lld uyarı · bu oturumda"),
                           {static_cast<qint64>(count)});
}

QString NotificationsFocusedView::timeText(Date createdAt) {
    // Gives the time of day without the date, in the viewer's time zone and the default locale's
    // short form: 13:05 UTC reads 16:05 at UTC+3 in a 24-hour locale.
    return QLocale().toString(createdAt.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

void NotificationsFocusedView::setSnapshot(const QList<NotchNotification>& history) {
    // An equal history leaves rows and scroll position untouched.
    if (history != m_history) {
        m_history = history;
        refresh();
    }
}

void NotificationsFocusedView::refresh() {
    const bool empty = m_history.isEmpty();
    m_summary->setText(summary());
    // The empty text and the list trade places: just one of them is visible, and a hidden widget
    // takes no room in the stack. With nothing to clear, the pill goes as well.
    m_clear->setVisible(!empty);
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    syncRows();
}

void NotificationsFocusedView::buildHeader(std::function<void()> clearHistory) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    m_summary = new OvMonoLabel(summary(), 9, 0.14, Ov::Ink::c500(), this);
    m_summary->setObjectName(QStringLiteral("notifications.summary"));
    header->addWidget(m_summary, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    header->addStretch(1);
    // The pill only runs the callback. The rows stay until setSnapshot() brings the emptied
    // history.
    m_clear = new OvPill(localized(module, QStringLiteral("Geçmişi temizle")), std::nullopt,
                         OvPill::Tone::neutral, std::move(clearHistory), this);
    m_clear->setObjectName(QStringLiteral("notifications.clear"));
    header->addWidget(m_clear, 0, Qt::AlignVCenter);
    m_stack->addLayout(header);
}

void NotificationsFocusedView::buildList() {
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("notifications.list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are hidden, but the vertical one still holds the scroll value and range that
    // syncRows() reads and writes.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    m_content = new QWidget;
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 4);
    m_rows->setSpacing(6);
    // Takes the spare height, so that a few rows keep their own size instead of being stretched
    // over the view.
    m_rows->addStretch(1);
    m_scroll->setWidget(m_content);
    // The list stands on the notch's black: setWidget() asks the content to fill itself.
    m_content->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll, 1);
}

// Matches the rows to the history without moving what is being read. Say the view is scrolled to
// 100 and the third row spans 92 to 131: it is the anchor, with offset 92 - 100 = -8. If a row of
// 40 plus 6 spacing arrives above, the anchor moves to 138 and the scroll value becomes 138 + 8 =
// 146, so the row looks still.
void NotificationsFocusedView::syncRows() {
    // The row at the top of the view and how far it stands above the view's edge: it stays
    // there, whatever arrives above it.
    QWidget* anchor = nullptr;
    int anchorOffset = 0;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // At the very top nothing is anchored, so a notice arriving above comes into view.
    if (scrolled > 0) {
        for (QWidget* row : m_rowList.widgets()) {
            // The first row not wholly above the edge. If the edge falls in the spacing between
            // two rows, this is the lower one and its offset is positive.
            if (row->geometry().bottom() >= scrolled) {
                anchor = row;
                anchorOffset = row->y() - scrolled;
                break;
            }
        }
    }
    const bool changed = m_rowList.apply(m_history);
    if (!changed) {
        return;
    }
    placeInOrder(*m_rows, m_rowList.widgets());
    // The anchor's notice may have left the history. The pointer is only compared here, and is
    // used only if the row is still in the list.
    if (anchor != nullptr && m_rowList.widgets().contains(anchor)) {
        // Needed before y() is read: the rows have not been laid out yet, and setValue() would be
        // cut to the old scroll range.
        settleList();
        m_scroll->verticalScrollBar()->setValue(anchor->y() - anchorOffset);
    }
}

// Carries out the layout now instead of at the next event loop pass, so that row positions and the
// scroll range are right for the caller.
void NotificationsFocusedView::settleList() {
    m_rows->activate();
    const int width = m_scroll->viewport()->width();
    // Wrapped details make the height depend on the width, so it is asked for at the view's width
    // where the layout supports that.
    const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                      : m_content->sizeHint().height();
    // The scroll area takes the new size at once and updates its range with it.
    m_content->resize(width, std::max(height, m_scroll->viewport()->height()));
    // Finishes any layout work the resize left pending, before the caller reads a row's position.
    m_rows->activate();
}

void NotificationsFocusedView::buildEmptyState() {
    m_empty = new QWidget(this);
    auto* empty = m_empty;
    empty->setObjectName(QStringLiteral("notifications.empty"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which centres the symbol and
    // texts vertically.
    column->addStretch(1);
    auto* symbol = new NotchSymbol(QStringLiteral("bell.slash"), 24, Ov::Ink::c500(),
                                   OvSymbolWeight::light, empty);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new NotchText(localized(module, QStringLiteral("Bu oturumda uyarı olmadı")),
                                Ov::UI::control(), Ov::Ink::c400(), 1, 1.0, empty);
    title->setObjectName(QStringLiteral("notifications.empty.title"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    // Centred on every line, wrapping as the pane's width asks.
    auto* note = new QLabel(
        localized(module, QStringLiteral("Orvel'un uyarıları burada birikir; başka uygulamaların "
                                         "bildirimleri görünmez.")),
        empty);
    note->setObjectName(QStringLiteral("notifications.empty.note"));
    note->setFont(Ov::UI::caption());
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The colour is written with its alpha first, so a translucent ink keeps its strength in the
    // style sheet.
    note->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(Ov::Ink::c500().name(QColor::HexArgb)));
    column->addWidget(note);
    column->addStretch(1);
    // Has the same stretch as the list, so whichever is visible fills the room under the header.
    m_stack->addWidget(empty, 1);
}

} // namespace orvel
