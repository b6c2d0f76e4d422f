#include "NotchModules/Notifications/NotificationsFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Notifications/NotificationsModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/ChildWidgets.h"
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
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvel {

namespace {

const char* const module = "NotchModules";

// One notice on a faint rounded card.
class NoticeRow final : public QWidget {
public:
    explicit NoticeRow(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(card, QColor(255, 255, 255, qRound(255 * 0.04)));
    }
};

} // namespace

NotificationsFocusedView::NotificationsFocusedView(NotificationsModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_stack(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("notifications.focused"));
    setOvSurface(this, OvSurfaceKind::dark);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(12);
    connect(&module, &NotchModule::changed, this, &NotificationsFocusedView::refresh);
    refresh();
}

QString NotificationsFocusedView::summary() const {
    return localizedFormat(module, QStringLiteral("%lld uyarı · bu oturumda"),
                           {static_cast<qint64>(m_module.history().size())});
}

QString NotificationsFocusedView::timeText(Date createdAt) {
    return QLocale().toString(createdAt.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

void NotificationsFocusedView::refresh() {
    clearPaneLayout(m_stack);
    buildHeader();
    if (m_module.history().isEmpty()) {
        buildEmptyState();
    } else {
        buildList();
    }
    showNewChildren(this);
}

void NotificationsFocusedView::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    auto* label = new OvMonoLabel(summary(), 9, 0.14, Ov::Ink::c500(), this);
    label->setObjectName(QStringLiteral("notifications.summary"));
    header->addWidget(label, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    header->addStretch(1);
    if (!m_module.history().isEmpty()) {
        QPointer<NotificationsModule> target(&m_module);
        auto* clear = new OvPill(
            localized(module, QStringLiteral("Geçmişi temizle")), std::nullopt,
            OvPill::Tone::neutral,
            [target] {
                if (target) {
                    target->clearHistory();
                }
            },
            this);
        clear->setObjectName(QStringLiteral("notifications.clear"));
        header->addWidget(clear, 0, Qt::AlignVCenter);
    }
    m_stack->addLayout(header);
}

void NotificationsFocusedView::buildList() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("notifications.list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 4);
    rows->setSpacing(6);
    for (const NotchNotification& notification : m_module.history()) {
        rows->addWidget(row(notification, content));
    }
    rows->addStretch(1);
    scroll->setWidget(content);
    // The list stands on the notch's black: setWidget() asks the content to fill itself.
    content->setAutoFillBackground(false);
    m_stack->addWidget(scroll, 1);
}

QWidget* NotificationsFocusedView::row(const NotchNotification& notification,
                                       QWidget* parent) const {
    auto* card = new NoticeRow(parent);
    card->setObjectName(QStringLiteral("notifications.row.") + notification.id);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);

    auto* bell = new NotchSymbol(QStringLiteral("bell.fill"), 11, OvOn::amber(),
                                 OvSymbolWeight::regular, card);
    bell->setFixedSize(18, 18);
    layout->addWidget(bell, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* title =
        new NotchText(notification.title, Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1.0, card);
    title->setObjectName(QStringLiteral("notifications.row.title"));
    texts->addWidget(title);
    if (notification.detail) {
        auto* detail =
            new NotchText(*notification.detail, Ov::UI::caption(), Ov::Ink::c400(), 2, 1.0, card);
        detail->setObjectName(QStringLiteral("notifications.row.detail"));
        texts->addWidget(detail);
    }
    layout->addLayout(texts, 1);
    layout->addSpacing(8);

    auto* time = new OvMonoLabel(timeText(notification.createdAt), 9, 0.14, Ov::Ink::c500(), card);
    time->setObjectName(QStringLiteral("notifications.row.time"));
    layout->addWidget(time, 0, Qt::AlignTop);
    return card;
}

void NotificationsFocusedView::buildEmptyState() {
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("notifications.empty"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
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
    note->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(Ov::Ink::c500().name(QColor::HexArgb)));
    column->addWidget(note);
    column->addStretch(1);
    m_stack->addWidget(empty, 1);
}

} // namespace orvel
