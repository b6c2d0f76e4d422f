#pragma once

#include "ForceDeleteUI/ForceDeleteModel.h"
#include "OrvelDesign/Components/Controls.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvel {

// The status of a listed item as its row shows it.
[[nodiscard]] QString statusSymbol(const ForceDeleteItem& item);
[[nodiscard]] QColor statusColor(const ForceDeleteItem& item);
// For a deleted item, "Silindi" with what it took ("Silindi · 2 süreç kapatıldı").
[[nodiscard]] std::optional<QString> statusDetail(const ForceDeleteItem& item);
// One line per thing a run did to the item: each process ended, each lock cleared, each file
// left without overwriting and why.
[[nodiscard]] QStringList actionLines(const ForceDeleteItem& item);
// What the blocker is about, one line each: which entry is locked and by which flags, which
// disk image or network volume holds the item, who owns it. Empty for blockers whose own text
// says all (protection, processes, which have sections of their own, a large folder).
[[nodiscard]] QStringList blockerLines(const ForceDeleteItem& item);
[[nodiscard]] OvPill::Tone statusTone(const ForceDeleteItem& item);
// "3 ilgili", or "1 / 3 ilgili" when not all are selected; then the selected size.
[[nodiscard]] QString relatedSummary(const ForceDeleteItem& item);
// A byte count the way file sizes are shown (decimal units).
[[nodiscard]] QString fileByteCount(std::int64_t bytes);

// What ending a holding process risks, and the step the engine will take for it.
[[nodiscard]] QString riskText(const HoldingProcess& process);
[[nodiscard]] QColor riskColor(const HoldingProcess& process);
[[nodiscard]] QString stepText(const HoldingProcess& process, TerminationPolicy policy);

// One line of text that elides where it does not fit (in the middle for names, at the head for
// folders).
class ElidedText final : public QWidget {
    Q_OBJECT
public:
    ElidedText(QString text, const QFont& font, QColor color, Qt::TextElideMode mode,
               QWidget* parent = nullptr);
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_mode;
};

// A system symbol at a point size, in a colour, centred in a frame of a given width.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(QString name, double pointSize, QColor color, double frameWidth,
               QWidget* parent = nullptr);
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QColor& color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_pointSize;
    QColor m_color;
    double m_frameWidth;
};

// One process that holds the item open.
class ProcessCard final : public QWidget {
    Q_OBJECT
public:
    ProcessCard(HoldingProcess process, TerminationPolicy policy, QWidget* parent = nullptr);
    [[nodiscard]] const HoldingProcess& process() const { return m_process; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoldingProcess m_process;
};

// One related file with its check box. Tapping it flips the selection, except once it is removed.
class RelatedFileRow final : public QWidget {
    Q_OBJECT
public:
    RelatedFileRow(RelatedFile file, bool isSelected, bool isDone,
                   std::optional<DeletionFailure> failure, std::function<void()> onToggle,
                   QWidget* parent = nullptr);
    [[nodiscard]] const RelatedFile& file() const { return m_file; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QString checkSymbol() const;
    [[nodiscard]] QString trailingText() const { return m_trailing; }
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RelatedFile m_file;
    bool m_selected;
    bool m_done;
    std::function<void()> m_onToggle;
    QString m_trailing;
};

// One listed item: its status, progress and related files, and on demand why it is blocked and
// what a run did. Owns no state: everything shown comes from the item, everything done goes back
// through the actions. `present` shows a changed item in place: the view keeps one row per item
// for as long as it is listed.
class ForceDeleteRow final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onToggle;
        std::function<void()> onRemove;
        std::function<void(const RelatedFile&)> onToggleRelated;
        std::function<void(bool)> onSetAllRelated;
    };

    ForceDeleteRow(ForceDeleteItem item, bool isExpanded, TerminationPolicy policy, Actions actions,
                   QWidget* parent = nullptr);

    [[nodiscard]] const ForceDeleteItem& item() const { return m_item; }
    // Shows the item as given; rebuilds the row's contents only when something shown changed,
    // and says whether it did.
    bool present(ForceDeleteItem item, bool isExpanded, TerminationPolicy policy);
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    // The item has something to show when expanded.
    [[nodiscard]] bool isExpandable() const;
    // A tap on the header.
    void tapHeader();

    // The named parts, for tests; null when not shown.
    [[nodiscard]] QWidget* header() const { return m_header; }
    [[nodiscard]] QWidget* relatedSection() const { return m_relatedSection; }
    [[nodiscard]] QWidget* refusal() const { return m_refusal; }
    [[nodiscard]] QWidget* processes() const { return m_processes; }
    [[nodiscard]] QWidget* blockerSection() const { return m_blockerDetails; }
    [[nodiscard]] QWidget* actionsSection() const { return m_actionsDone; }
    [[nodiscard]] QPushButton* selectAllButton() const { return m_selectAll; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildHeader(QLayout* layout);
    void buildDetails(QLayout* layout);

    ForceDeleteItem m_item;
    bool m_expanded;
    TerminationPolicy m_policy;
    Actions m_actions;
    QWidget* m_header = nullptr;
    QWidget* m_relatedSection = nullptr;
    QWidget* m_refusal = nullptr;
    QWidget* m_processes = nullptr;
    QWidget* m_blockerDetails = nullptr;
    QWidget* m_actionsDone = nullptr;
    QPushButton* m_selectAll = nullptr;
};

} // namespace orvel
