#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/Shelf/ShelfItem.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvel {

class FileRevealer;
class ShelfDesktop;
class Workspace;

// A short list of files put aside for a moment: files dropped on the notch, saved screenshots.
// The shelf holds references, never copies, and only in memory, so every launch starts empty. It
// shows a tray with the count beside the calm notch, a hint when files arrive, a strip of its
// files in the expanded notch and a panel with a selection that can go to force delete.
//
// A drop can hold hundreds of files, and resolving each path touches the disk: files arrive
// through `add`, which resolves them on a serial background lane (drops land in the order they
// came) and stops once the shelf's capacity is made; the shelf changes when the answer comes
// back, and the hint tells how many files did not fit.
class ShelfModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr double paneWidth = 1060;
    static constexpr double paneHeight = 300;
    static constexpr int defaultCapacity = 12;
    // How long the hint of a drop stays after the latest drop.
    static constexpr TimeInterval eventDuration = 2;

    using Item = ShelfItem;

    // The desktop services the views use to show, open and reveal a file. `workspace`,
    // `revealer` and `desktop` are required.
    struct Services {
        // Opens a file with its default application.
        std::shared_ptr<Workspace> workspace;
        // Shows a file selected in the file manager.
        std::shared_ptr<FileRevealer> revealer;
        // The icon for a file path; the icon theme's (as Qt finds it) when empty.
        std::function<QIcon(const QString& path)> icon;
        // Where dropped paths lead.
        std::shared_ptr<ShelfDesktop> desktop;
        // Runs the file-system work of the shelf, one job at a time in order; a serial lane of
        // the process's pool when empty.
        BackgroundExecutor lane;
    };

    // What one `add` did.
    struct Drop {
        // Items made (new to the shelf).
        int made = 0;
        // Files of the call left out because the shelf's capacity was made before them.
        int notFitted = 0;

        friend bool operator==(const Drop&, const Drop&) = default;
    };

    // Empty `now` reads the system clock.
    ShelfModule(Scheduler& scheduler, std::function<Date()> now, Services services,
                QObject* parent = nullptr);
    ~ShelfModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] int expandedOrder() const override { return 50; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;

    // MARK: the shelf
    // Puts the files not yet on the shelf in front, newest first, in the order given; a file
    // listed twice (also through a symbolic link) is taken once, and a file that is gone is
    // shelved by its path like any other. Resolves the paths on the lane, in the order given,
    // and stops once `capacity` new items are made: the rest did not fit. The shelf then keeps
    // at most `capacity` items, dropping the oldest. `done` hears what the call did, on the
    // interface thread, once the shelf has changed (not when the module went first).
    void add(const QList<QUrl>& urls, std::function<void(Drop)> done = {});
    // Takes every item with the item's id off the shelf.
    void remove(const Item& item);
    void clear();
    // Takes off the items whose file no longer exists, once the lane has looked; nothing runs it
    // unasked. `done` follows the change.
    void pruneMissing(std::function<void()> done = {});
    // How many files of the latest drop did not fit (0 when all did).
    [[nodiscard]] int lastNotFitted() const { return m_lastNotFitted; }

    [[nodiscard]] const QList<Item>& items() const { return m_items; }
    void setItems(const QList<Item>& items);
    [[nodiscard]] int capacity() const { return m_capacity; }
    void setCapacity(int capacity);

    // Where the panel's "send to force delete" goes; the module itself never calls it.
    [[nodiscard]] const std::function<void(const QList<QUrl>&)>& onSendToForceDelete() const {
        return m_onSendToForceDelete;
    }
    void setOnSendToForceDelete(std::function<void(const QList<QUrl>&)> handler) {
        m_onSendToForceDelete = std::move(handler);
    }

    // MARK: what the views use
    [[nodiscard]] Scheduler& scheduler() const { return m_scheduler; }
    [[nodiscard]] QIcon icon(const Item& item) const;
    // Opens the file with its default application; a file that is gone fails silently.
    void open(const Item& item) const;
    // Shows the file selected in the file manager (its folder where no file manager answers).
    void reveal(const Item& item) const;
    // What the views do with the shelf's files.
    [[nodiscard]] ShelfActions actions();

signals:
    // The items changed (every other reading of the module follows `changed()`).
    void itemsChanged();

private:
    // One file of a drop with its identity resolved on the lane.
    struct Resolved {
        QUrl url;
        QString id;
    };
    // Puts the resolved files of one drop on the shelf; answers how many items it made.
    int place(const QList<Resolved>& files, int notFitted);
    void emitDropEvent();
    void itemsDidChange();

    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    Services m_services;
    QString m_displayName;
    QList<Item> m_items;
    int m_capacity = defaultCapacity;
    TaskHandle m_eventClear;
    std::function<void(const QList<QUrl>&)> m_onSendToForceDelete;
    int m_lastNotFitted = 0;
    // The file-system work; answers for a module that is gone are dropped.
    BackgroundRunner m_lane;
};

} // namespace orvel
