// What callers of StatusItem rely on, run against the in-process fake, the bare
// StatusNotifierItem and the TrayStatusItem the application uses, the last two against the test
// services' StatusNotifierWatcher and tray on a private bus, so the fake cannot drift from a tray.

#include "Platform/StatusItem/InProcessStatusItem.h"
#include "Platform/StatusItem/StatusNotifierItem.h"
#include "Platform/StatusItem/TrayStatusItem.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"
#include "TrayControl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

using namespace orvel;

namespace {

// Plays the tray on the far side of an item: for the fake through its setters, for the D-Bus
// items by starting and telling the test services' tray.
class TrayDriver {
public:
    virtual ~TrayDriver() = default;
    virtual StatusItem& item() = 0;
    // A tray starts, with or without a host that shows items.
    virtual void startTray(bool withHost = true) = 0;
    virtual void setHostRegistered(bool registered) = 0;
    // Whether the tray shows the item.
    virtual bool showsItem() = 0;
    // The label the tray shows beside the item's icon.
    virtual QString shownLabel() = 0;
    // The user clicks the item at `position` ((0, 0) when the tray does not know where).
    virtual void click(QPoint position) = 0;
    // Waits until the tray has answered everything the item asked it so far.
    virtual void settle() = 0;
    // Whether the item moves to a tray that starts after it was installed.
    [[nodiscard]] virtual bool followsTrayRestarts() const { return true; }
};

class InProcessTrayDriver final : public TrayDriver {
public:
    InProcessTrayDriver() { m_item.setPlacement({false, QStringLiteral("no tray")}); }
    StatusItem& item() override { return m_item; }
    void startTray(bool withHost) override { setHostRegistered(withHost); }
    void setHostRegistered(bool registered) override {
        m_item.setPlacement(registered ? StatusItemPlacement{true, QStringLiteral("in the tray")}
                                       : StatusItemPlacement{false, QStringLiteral("no tray")});
    }
    bool showsItem() override { return m_item.isInstalled(); }
    QString shownLabel() override { return m_item.appearance().label; }
    void click(QPoint position) override { m_item.click(position); }
    void settle() override {}

private:
    InProcessStatusItem m_item;
};

// The test services' tray, for either D-Bus item.
class DBusTrayDriver : public TrayDriver {
public:
    DBusTrayDriver() { EXPECT_TRUE(m_bus.isRunning()); }
    void startTray(bool withHost) override {
        const auto& services =
            m_bus.startServices({testsupport::TrayControl::mode() +
                                 (withHost ? QString() : QStringLiteral("=no-host"))});
        ASSERT_TRUE(services.isReady());
        m_tray.use(&services);
    }
    void setHostRegistered(bool registered) override {
        m_tray.call(QStringLiteral("SetHostRegistered"), {registered});
    }
    bool showsItem() override {
        const QString service = serviceName();
        return !service.isEmpty() && m_tray.items().contains(service);
    }
    QString shownLabel() override {
        return m_tray.property(serviceName(), QStringLiteral("XAyatanaLabel")).toString();
    }
    void click(QPoint position) override {
        m_tray.call(QStringLiteral("Activate"), {serviceName(), position.x(), position.y()});
    }
    void settle() override {
        StatusItem& shown = item();
        ASSERT_TRUE(testsupport::waitUntilAnswered(shown));
        if (auto* tray = qobject_cast<TrayStatusItem*>(&shown);
            tray != nullptr && tray->statusNotifierItem() != nullptr) {
            ASSERT_TRUE(testsupport::waitUntilAnswered(*tray->statusNotifierItem()));
        }
    }

protected:
    virtual QString serviceName() = 0;

    testsupport::PrivateBus m_bus;
    testsupport::TrayControl m_tray;
};

class StatusNotifierTrayDriver final : public DBusTrayDriver {
public:
    StatusItem& item() override { return m_item; }
    bool followsTrayRestarts() const override { return false; }

protected:
    QString serviceName() override { return m_item.serviceName(); }

private:
    StatusNotifierItem m_item{QStringLiteral("OrvelStatusItem"), m_bus.connection()};
};

// The application's item with no XEmbed fallback, so it can only reach the watcher's tray.
class TrayStatusItemDriver final : public DBusTrayDriver {
public:
    StatusItem& item() override { return m_item; }

protected:
    QString serviceName() override {
        return m_item.statusNotifierItem() != nullptr ? m_item.statusNotifierItem()->serviceName()
                                                      : QString();
    }

private:
    TrayStatusItem m_item{QStringLiteral("OrvelStatusItem"), m_bus.connection(),
                          TrayStatusItem::Fallback{}};
};

struct Backend {
    const char* name;
    std::function<std::unique_ptr<TrayDriver>()> make;
};

// Names the backend in the test names CTest lists.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

StatusItemAppearance labelled(const QString& label) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    return StatusItemAppearance{
        {icon}, label, QStringLiteral("Orvel, ") + label, QStringLiteral("Orvel"), label};
}

class StatusItemContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { driver = GetParam().make(); }
    StatusItem& item() { return driver->item(); }
    bool isPlaced() { return item().placement().isPlaced; }

    std::unique_ptr<TrayDriver> driver;
};

TEST_P(StatusItemContract, InstallingPutsItInTheTrayAndRemovingTakesItOut) {
    driver->startTray();
    EXPECT_FALSE(isPlaced()) << "not placed before it is installed";
    item().install();
    item().install(); // a second install changes nothing
    EXPECT_TRUE(item().isInstalled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return driver->showsItem() && isPlaced(); }));

    item().remove();
    EXPECT_FALSE(item().isInstalled());
    EXPECT_FALSE(isPlaced());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !driver->showsItem(); }));

    item().install();
    EXPECT_TRUE(testsupport::waitUntil([&] { return driver->showsItem() && isPlaced(); }))
        << "installing again brings it back";
}

TEST_P(StatusItemContract, TheTrayShowsTheAppearanceAndEachChange) {
    driver->startTray();
    item().setAppearance(labelled(QStringLiteral("10dk")));
    item().install();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return driver->showsItem() && driver->shownLabel() == QStringLiteral("10dk"); }));
    EXPECT_TRUE(item().showsLabel());

    item().setAppearance(labelled(QStringLiteral("9dk")));
    EXPECT_EQ(item().appearance(), labelled(QStringLiteral("9dk")));
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return driver->shownLabel() == QStringLiteral("9dk"); }));
}

TEST_P(StatusItemContract, ClicksAreReportedWithTheirPosition) {
    driver->startTray();
    item().install();
    ASSERT_TRUE(testsupport::waitUntil([&] { return driver->showsItem(); }));
    QSignalSpy clicks(&item(), &StatusItem::activated);

    driver->click({640, 12});
    ASSERT_TRUE(testsupport::waitUntil([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks.at(0).at(0).toPoint(), QPoint(640, 12));
    driver->click({0, 0});
    ASSERT_TRUE(testsupport::waitUntil([&] { return clicks.size() == 2; }));
    EXPECT_TRUE(clicks.at(1).at(0).toPoint().isNull()) << "(0, 0) means the tray did not say";
}

TEST_P(StatusItemContract, IsNotPlacedUntilATrayHostShowsIt) {
    driver->startTray(false);
    item().install();
    ASSERT_TRUE(testsupport::waitUntil([&] { return driver->showsItem(); }));
    driver->settle();
    const auto placement = item().placement();
    EXPECT_FALSE(placement.isPlaced);
    EXPECT_FALSE(placement.description.isEmpty()) << "the log says why";

    driver->setHostRegistered(true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return isPlaced(); }));
}

TEST_P(StatusItemContract, WithoutATrayItIsNotPlacedAndATrayThatStartsLaterTakesIt) {
    item().setAppearance(labelled(QStringLiteral("5dk")));
    item().install();
    driver->settle();
    EXPECT_FALSE(isPlaced());
    if (!driver->followsTrayRestarts()) {
        GTEST_SKIP() << "following the tray is TrayStatusItem's part";
    }
    driver->startTray();
    ASSERT_TRUE(testsupport::waitUntil([&] { return driver->showsItem() && isPlaced(); }));
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return driver->shownLabel() == QStringLiteral("5dk"); }));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StatusItemContract,
    ::testing::Values(
        Backend{"InProcess", [] { return std::make_unique<InProcessTrayDriver>(); }},
        Backend{"StatusNotifierItem", [] { return std::make_unique<StatusNotifierTrayDriver>(); }},
        Backend{"TrayStatusItem", [] { return std::make_unique<TrayStatusItemDriver>(); }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

} // namespace
