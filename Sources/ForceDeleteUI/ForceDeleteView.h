#pragma once

#include "ForceDeleteUI/ForceDeleteModel.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMimeData;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orvel {

class ForceDeleteRow;
class OvSegmentBase;

// The chooser of "Dosya seç…": several files and folders at once. Each click on an entry adds it
// to the selection or takes it out, with no modifier key held; Open (or Enter) takes what is
// selected or typed, folders included; double-clicking a folder opens it, and a typed path that
// ends in "/" goes there. `chosen` holds the result once the dialog was accepted.
class ItemChooserDialog final : public QFileDialog {
    Q_OBJECT
public:
    explicit ItemChooserDialog(QWidget* parent = nullptr);
    [[nodiscard]] const QList<QUrl>& chosen() const { return m_chosen; }

    void accept() override;

private:
    QList<QUrl> m_chosen;
};

// The force-delete window's whole content: a header with the summary line, the helper banner,
// the drop zone or the list of rows, and the action bar with the mode, the termination policy
// and the run button; while a run is under way a working layer with its activity covers it.
// Drops of local files anywhere on it add them to the model.
class ForceDeleteView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 880;
    static constexpr int contentHeight = 560;

    // Opens a chooser and hands the chosen files and folders to the callback (never when
    // cancelled). The view's own is `ItemChooserDialog`.
    using FileChooser = std::function<void(QWidget* parent, std::function<void(QList<QUrl>)>)>;

    ForceDeleteView(ForceDeleteModel& model, std::function<void()> onClose,
                    QWidget* parent = nullptr);

    // The summary line of `summary` ("2 dosya silinecek · 1 engelli"); with no items the hint.
    [[nodiscard]] static QString summaryLine(const ForceDeleteSummary& summary);

    // The path of the one expanded row.
    [[nodiscard]] const std::optional<QString>& selection() const { return m_selection; }
    // Rebuilds from the model now (the view otherwise follows it after each change).
    void refresh();
    // Adds the local files of a drop, in order, in one call; true when the drop had addresses.
    bool acceptDrop(const QMimeData& data);
    void chooseFiles();
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Parts, for tests.
    [[nodiscard]] QList<ForceDeleteRow*> rows() const { return m_rows.widgets(); }
    [[nodiscard]] QLabel* summaryLabel() const { return m_summary; }
    [[nodiscard]] QPushButton* clearButton() const { return m_clear; }
    [[nodiscard]] QAbstractButton* runButton() const { return m_run; }
    [[nodiscard]] QWidget* banner() const { return m_banner; }
    [[nodiscard]] QLabel* bannerText() const { return m_bannerText; }
    [[nodiscard]] QPushButton* approvalButton() const { return m_approval; }
    [[nodiscard]] QWidget* dropZone() const { return m_dropZone; }
    [[nodiscard]] QWidget* workingLayer() const { return m_working; }
    [[nodiscard]] QLabel* activityLabel() const { return m_activity; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] OvSegmentBase* modePicker() const { return m_modePicker; }
    [[nodiscard]] QWidget* policyPicker() const { return m_policyPicker; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildBanner();
    QWidget* buildDropZone();
    QWidget* buildActionBar();
    QWidget* buildWorkingLayer();
    void scheduleRefresh();
    void rebuildRows();
    ForceDeleteRow* makeRow(const ForceDeleteItem& item);
    void toggle(const QString& path);

    ForceDeleteModel& m_model;
    std::function<void()> m_onClose;
    std::optional<QString> m_selection;
    FileChooser m_chooser;
    bool m_refreshQueued = false;

    QLabel* m_summary = nullptr;
    QPushButton* m_clear = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_bannerSymbol = nullptr;
    QLabel* m_bannerText = nullptr;
    QPushButton* m_approval = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_dropZone = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    NotchKeyedWidgets<ForceDeleteItem, ForceDeleteRow> m_rows;
    OvSegmentBase* m_modePicker = nullptr;
    QWidget* m_policyPicker = nullptr;
    QAbstractButton* m_run = nullptr;
    QWidget* m_working = nullptr;
    QLabel* m_activity = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvel
