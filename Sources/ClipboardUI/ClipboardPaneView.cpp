#include "ClipboardUI/ClipboardPaneView.h"

#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

// A row shows one line of a few hundred pixels; more text than this is never drawn.
constexpr qsizetype rowPrefixCharacters = 300;
constexpr qsizetype rowPrefixLines = 20;

// One clip's preview on one line, a plain button.
class ClipRow final : public OvComponent {
public:
    ClipRow(QString text, std::function<void()> action, QWidget* parent)
        : OvComponent(parent)
        , m_text(std::move(text)) {
        setAction(std::move(action));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(m_text);
    }
    [[nodiscard]] QSize sizeHint() const override {
        const QFontMetricsF metrics(Ov::UI::caption());
        return {static_cast<int>(metrics.horizontalAdvance(m_text)) + 1,
                static_cast<int>(std::ceil(metrics.height()))};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    void paint(QPainter& painter) const override {
        const QFontMetricsF metrics(Ov::UI::caption());
        painter.setFont(Ov::UI::caption());
        painter.setPen(Ov::Ink::c100());
        painter.drawText(QPointF(0, metrics.ascent()),
                         metrics.elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

// A row's text: the start of the clip's preview on one line.
QString rowText(const ClipItem& clip) {
    const ClipTextPrefix prefix = clipTextPrefix(clip.preview, rowPrefixCharacters, rowPrefixLines);
    QString text = prefix.text;
    if (prefix.cut) {
        text += QChar(0x2026);
    }
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

ClipboardPaneView::ClipboardPaneView(const ClipboardPaneSnapshot& snapshot,
                                     std::function<void(const ClipItem&)> onPick, QWidget* parent)
    : QWidget(parent)
    , m_onPick(std::move(onPick)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title = new OvMonoLabel(snapshot.title, 9, 0.14, Ov::Ink::c500(), this);
    layout->addWidget(m_title);
    m_notices = new QVBoxLayout;
    m_notices->setSpacing(4);
    layout->addLayout(m_notices);
    m_empty =
        new NotchText(localized("ClipboardUI", QStringLiteral("Henüz kopyalanan bir şey yok")),
                      Ov::UI::caption(), Ov::Ink::c500(), 1, 1, this);
    layout->addWidget(m_empty);
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(4);
    layout->addLayout(m_rowLayout);
    apply(snapshot);
}

void ClipboardPaneView::apply(const ClipboardPaneSnapshot& snapshot) {
    m_title->setText(snapshot.title);
    // The notices: the lines there are take the new texts; more or fewer lines are added or
    // taken away.
    for (qsizetype index = 0; index < snapshot.notices.size(); ++index) {
        if (index < m_notices->count()) {
            static_cast<NotchText*>(m_notices->itemAt(int(index))->widget())
                ->setText(snapshot.notices[index]);
        } else {
            // A notice is a sentence the user needs whole: it wraps at the band's width.
            m_notices->addWidget(new NotchText(snapshot.notices[index], Ov::UI::caption(),
                                               Ov::Ink::c500(), noticeLines, 1, this));
        }
    }
    while (m_notices->count() > snapshot.notices.size()) {
        QLayoutItem* item = m_notices->takeAt(m_notices->count() - 1);
        QWidget* extra = item->widget();
        delete item;
        extra->hide();
        extra->deleteLater();
    }
    m_empty->setVisible(snapshot.clips.isEmpty());
    // The rows, by clip: a row whose clip is still among the newest stays.
    QList<QWidget*> rows;
    QList<ClipItem> clips;
    m_rowTexts.clear();
    for (qsizetype index = 0; index < snapshot.clips.size() && index < shownClips; ++index) {
        const ClipItem& clip = snapshot.clips[index];
        const QString text = rowText(clip);
        QWidget* row = nullptr;
        for (qsizetype old = 0; old < m_rowClips.size(); ++old) {
            if (m_rows[old] != nullptr && m_rowClips[old].id == clip.id &&
                m_rowClips[old].preview == clip.preview) {
                row = std::exchange(m_rows[old], nullptr);
                break;
            }
        }
        if (row == nullptr) {
            row = new ClipRow(
                text,
                [this, clip] {
                    if (m_onPick) {
                        m_onPick(clip);
                    }
                },
                this);
        }
        m_rowLayout->removeWidget(row);
        m_rowLayout->insertWidget(int(index), row);
        rows.append(row);
        clips.append(clip);
        m_rowTexts.append(text);
    }
    for (QWidget* gone : std::as_const(m_rows)) {
        if (gone != nullptr) {
            m_rowLayout->removeWidget(gone);
            // Not deleted at once: the row may be the one whose click asked for the change.
            gone->hide();
            gone->deleteLater();
        }
    }
    m_rows = rows;
    m_rowClips = clips;
}

void ClipboardPaneView::clickRow(int index) {
    if (index >= 0 && index < m_rows.size()) {
        static_cast<OvComponent*>(m_rows[index])->click();
    }
}

} // namespace orvel
