#include "ClipboardUI/ClipboardPaneView.h"

#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardModule.h"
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

} // namespace

ClipboardPaneView::ClipboardPaneView(ClipboardModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(&module) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new OvMonoLabel(module.displayName(), 9, 0.14, Ov::Ink::c500(), this));
    connect(&module.viewModel(), &ClipboardViewModel::itemsChanged, this,
            &ClipboardPaneView::rebuild);
    connect(&module, &ClipboardModule::storeProblemChanged, this, &ClipboardPaneView::rebuild);
    connect(&module, &ClipboardModule::pasteProblemChanged, this, &ClipboardPaneView::rebuild);
    rebuild();
}

void ClipboardPaneView::rebuild() {
    if (!m_module) {
        return;
    }
    auto* root = static_cast<QVBoxLayout*>(layout());
    if (m_body != nullptr) {
        root->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    m_rowTexts.clear();
    ClipboardViewModel& model = m_module->viewModel();
    const QList<ClipItem>& items = model.items();
    for (const std::optional<QString>& problem :
         {m_module->storeProblem(), m_module->captureProblem(), m_module->pasteProblem()}) {
        if (problem) {
            body->addWidget(
                new NotchText(*problem, Ov::UI::caption(), Ov::Ink::c500(), 1, 1, m_body));
        }
    }
    if (items.isEmpty()) {
        auto* empty =
            new NotchText(localized("ClipboardUI", QStringLiteral("Henüz kopyalanan bir şey yok")),
                          Ov::UI::caption(), Ov::Ink::c500(), 1, 1, m_body);
        body->addWidget(empty);
    } else {
        for (qsizetype index = 0; index < items.size() && index < shownClips; ++index) {
            const ClipItem clip = items[index];
            const ClipTextPrefix prefix =
                clipTextPrefix(clip.preview, rowPrefixCharacters, rowPrefixLines);
            QString text = prefix.text;
            if (prefix.cut) {
                text += QChar(0x2026);
            }
            text.replace(u'\n', u' ');
            m_rowTexts.append(text);
            QPointer<ClipboardModule> module = m_module;
            body->addWidget(new ClipRow(
                text,
                [module, clip] {
                    if (module) {
                        module->viewModel().copyToPasteboard(clip);
                    }
                },
                m_body));
        }
    }
    root->addWidget(m_body);
}

void ClipboardPaneView::clickRow(int index) {
    const QList<OvComponent*> rows = m_body->findChildren<OvComponent*>();
    QList<OvComponent*> buttons;
    for (OvComponent* row : rows) {
        if (row->isButton()) {
            buttons.append(row);
        }
    }
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->click();
    }
}

} // namespace orvel
