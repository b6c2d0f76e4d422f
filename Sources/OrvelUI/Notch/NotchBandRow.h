#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orvel {

class NotchController;
class NotchModule;
class NotchModuleRegistry;

// The band row of the expanded notch, between the chrome row and the tab: the expanded views of
// the registry's band modules (the now-playing row, the timer's chips, the shelf strip, the
// weather row, notices of modules that cannot read what they show), in their expandedOrder, each
// at most its module's expandedMaxWidth wide, side by side and wrapping onto further lines when
// they do not fit. It follows modules being switched on and off, keeping the views of the
// modules that stay, and tells the notch controller how tall it is, so the expanded notch grows
// by its height. Views that show nothing take no room. Each view is named "band.<module id>";
// the row itself "notchBandRow".
class NotchBandRow final : public QWidget {
    Q_OBJECT
public:
    // Between two views of a line, and between two lines.
    static constexpr int spacing = 16;
    static constexpr int lineSpacing = 10;
    // Above the first line (below the chrome row) and below the last (above the tab).
    static constexpr int topMargin = 4;
    static constexpr int bottomMargin = 12;

    // `horizontalInset`: how much narrower than the expanded notch the row is laid out (the
    // expanded content's padding on both sides).
    NotchBandRow(NotchController& controller, NotchModuleRegistry& registry, int horizontalInset,
                 QWidget* parent = nullptr);
    ~NotchBandRow() override;

    // The modules whose views the row holds, in order, and their views.
    [[nodiscard]] const QStringList& moduleIDs() const { return m_ids; }
    [[nodiscard]] QList<QWidget*> views() const;
    [[nodiscard]] QWidget* view(const QString& moduleID) const;
    // The modules whose views take room now (the others show nothing), in order.
    [[nodiscard]] QStringList shownModuleIDs() const;
    // The height the row needs at `width`: 0 when no view takes room.
    [[nodiscard]] int rowHeight(int width) const;
    // The height last told to the controller.
    [[nodiscard]] int reportedHeight() const { return m_reported; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return rowHeight(width); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A row kept out of sight (while a module's pane shows) speaks for the notch again.
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        QString id;
        QPointer<NotchModule> module;
        QPointer<QWidget> view;
    };
    struct Placed {
        QWidget* view = nullptr;
        QRect frame;
    };

    // Brings the views in line with the registry's band modules.
    void sync();
    // Where each view goes at `width` and the height all of them take.
    [[nodiscard]] QList<Placed> place(int width, int* height) const;
    void layoutViews();
    // The width the row has in the expanded notch (its own width before it is laid out).
    [[nodiscard]] int targetWidth() const;
    void report();

    NotchController& m_controller;
    NotchModuleRegistry& m_registry;
    int m_horizontalInset;
    QList<Entry> m_entries;
    QStringList m_ids;
    int m_reported = -1;
    bool m_laying = false;
};

} // namespace orvel
