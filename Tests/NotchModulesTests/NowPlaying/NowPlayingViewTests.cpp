/*
 * Puts the module's own views on top of a ModuleRig and checks what they show as the players
 * change. Each test sets a player state, lets the module read it with settle(), and then walks the
 * widget tree with texts(), symbols() and buttons(), so it checks visible content and not painted
 * pixels. The views are made by the module and follow it from then on, so one view is carried
 * through several states within a test. render() also lays the view out and saves a picture for a
 * person; no picture is compared with another.
 */
#include "NowPlayingTestSupport.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/NowPlaying/NowPlayingFocusedView.h"
#include "NotchModules/NowPlaying/NowPlayingViews.h"
#include "OrvelDesign/Components/Controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::nowplayingtest;
using namespace Qt::StringLiterals;

namespace {

// The view drawn over the notch's black, written for a person to look at.
QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    // Layout requests run as the event loop would run them before the next paint.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Twice the size with a pixel ratio of 2, so the view keeps its logical size and the saved
    // picture has double the detail.
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // DrawChildren without the window background flag leaves the black fill visible behind the
    // view.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/nowplaying-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// A view the module made, owned by the test.
template <typename View> std::unique_ptr<View> made(QWidget* view) {
    // The cast is unchecked, so View has to be the type the module really makes. The views are
    // asked for with a null parent, which leaves this pointer as their only owner.
    return std::unique_ptr<View>(static_cast<View*>(view));
}

// The buttons the pane shows (it keeps the play and the pause button, one of them hidden).
QList<OvIconButton*> buttons(const QWidget& view) {
    QList<OvIconButton*> shown;
    for (OvIconButton* button : view.findChildren<OvIconButton*>()) {
        // isVisibleTo asks whether the button would show if the view did, so the result is the
        // same before the view itself has been shown.
        if (button->isVisibleTo(&view)) {
            shown.append(button);
        }
    }
    return shown;
}

// Every text the view shows, in tree order.
QStringList texts(const QWidget& view) {
    // A visible text widget adds its text even when that is empty, so an empty list means that no
    // text widget shows at all.
    QStringList found;
    for (const QWidget* child : view.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&view)) {
            continue;
        }
        if (const auto* text = qobject_cast<const NotchText*>(child)) {
            found << text->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(child)) {
            found << label->text();
        } else if (const auto* mono = qobject_cast<const OvMonoLabel*>(child)) {
            found << mono->text();
        }
    }
    return found;
}

// The symbol names shown, in tree order, which need not be the order on screen. A cover tile
// counts as "(cover)" when it has a picture and otherwise as its fallback symbol, so one list
// tells both cases apart.
QStringList symbols(const QWidget& view) {
    QStringList found;
    for (const QWidget* child : view.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&view)) {
            continue;
        }
        if (const auto* symbol = qobject_cast<const NotchSymbol*>(child)) {
            found << symbol->name();
        } else if (const auto* button = qobject_cast<const OvIconButton*>(child)) {
            found << button->systemImage();
        } else if (const auto* button = qobject_cast<const NotchIconButton*>(child)) {
            found << button->symbol();
        } else if (const auto* cover = qobject_cast<const NowPlayingArtworkView*>(child)) {
            found << (cover->artwork().isNull() ? cover->symbolName() : u"(cover)"_s);
        }
    }
    return found;
}

// Writes a diagonal two-colour cover into the rig's temporary folder and returns its address. The
// gradient lets a person see in the saved picture how the cover was scaled or cropped, which a
// plain colour would hide.
QString coverOf(ModuleRig& rig) {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(0xd2, 0x46, 0x1c));
    gradient.setColorAt(1, QColor(0x2a, 0x3f, 0x8f));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = rig.folder.filePath(u"gradient.png"_s);
    image.save(path);
    return QUrl::fromLocalFile(path).toString();
}

TEST(NowPlayingTimeText, MinutesAndSecondsRoundedToTheNearestSecond) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Rounding comes before the split into minutes: 59.6 becomes 60 and so 1:00, not 0:60. There
    // is no hour field, so 3725 s is 62 minutes and 5 seconds, and a half rounds up, from 0.5 to
    // 0:01.
    const Case cases[] = {{0, "0:00"},     {125.4, "2:05"}, {59.6, "1:00"},
                          {3725, "62:05"}, {0.5, "0:01"},   {9.49, "0:09"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NowPlayingFocusedView::timeText(c.seconds), QLatin1String(c.expected))
            << c.seconds;
    }
}

class NowPlayingPanelTest : public ::testing::Test {
protected:
    NowPlayingModule& module() { return *rig.module; }
    // The player is set before the first activation, so the first pass already finds it. On later
    // calls the module is active and the change itself starts the pass.
    void play(MediaPlayerState state, const QString& player = spotify) {
        rig.players.setPlayer(player, std::move(state));
        if (!module().isActive()) {
            module().activate();
        }
        rig.settle();
    }

    UsageGuard usage;
    ModuleRig rig;
};

TEST_F(NowPlayingPanelTest, APlayingTrackWithItsCoverProgressAndButtons) {
    auto state = playingState(u"Gece Yarısı Treni"_s, u"Ada Bora"_s, coverOf(rig));
    state.positionMicroseconds = 62'000'000;
    state.lengthMicroseconds = 215'000'000;
    play(state);
    const auto madePane = made<NowPlayingFocusedView>(module().focusedView(nullptr));
    NowPlayingFocusedView& pane = *madePane;
    render(pane, QSize(1060, 280), u"nowplaying-pane-playing"_s);
    EXPECT_EQ(pane.content(), NowPlayingFocusedView::Content::track);
    const QStringList shown = texts(pane);
    EXPECT_TRUE(shown.contains(u"Gece Yarısı Treni"_s));
    EXPECT_TRUE(shown.contains(u"Ada Bora"_s));
    EXPECT_TRUE(shown.contains(u"Spotify"_s));
    EXPECT_TRUE(shown.contains(u"Kulaklık"_s));
    // 62 s is 1:02 and 215 s is 3:35, both taken from the microseconds set above.
    EXPECT_EQ(pane.elapsedText(), u"1:02"_s);
    EXPECT_EQ(pane.lengthText(), u"3:35"_s);
    EXPECT_EQ(symbols(pane), (QStringList{u"hifispeaker"_s, u"(cover)"_s, u"backward.fill"_s,
                                          u"pause.fill"_s, u"forward.fill"_s}));

    // The clock runs the progress on between readings.
    rig.scheduler.advance(3);
    pane.tick();
    EXPECT_EQ(pane.elapsedText(), u"1:05"_s);
    EXPECT_NEAR(pane.progressBar()->value(), 65.0 / 215.0, 1e-9);

    // The buttons reach the player.
    for (auto* button : buttons(pane)) {
        button->click();
    }
    rig.settle();
    EXPECT_EQ(rig.players.commands().size(), 3);
}

TEST_F(NowPlayingPanelTest, WithoutCoverTheTileShowsThePlayersSymbolAndWithoutLengthNoProgress) {
    auto state = playingState(u"Uzun bir şarkı adı ki iki satıra bile zor sığar, gerçekten uzun "
                              u"ve daha da uzun"_s,
                              u"Sanatçı"_s);
    state.lengthMicroseconds = std::nullopt;
    play(state);
    {
        // The lock is confined to this block because the next pass takes the same mutex to read
        // the device; held across settle(), it would block that pass.
        std::lock_guard lock(rig.deviceMutex);
        rig.device = std::nullopt;
    }
    // A new device raises no player change here, so the module learns of it only from the next
    // poll, due within 6 s.
    rig.scheduler.advance(6);
    rig.settle();
    const auto madePane = made<NowPlayingFocusedView>(module().focusedView(nullptr));
    NowPlayingFocusedView& pane = *madePane;
    render(pane, QSize(1060, 280), u"nowplaying-pane-no-artwork"_s);
    EXPECT_EQ(symbols(pane), (QStringList{u"music.note.list"_s, u"backward.fill"_s, u"pause.fill"_s,
                                          u"forward.fill"_s}))
        << "no device line, Spotify's symbol on the tile";
    EXPECT_TRUE(pane.elapsedText().isEmpty() || pane.progressBar()->isHidden());
    EXPECT_FALSE(texts(pane).contains(u"Kulaklık"_s));

    // Both players play for a moment. Removing Spotify leaves one candidate, so the check does not
    // depend on which of the two the module prefers.
    play(playingState(u"Müzikten"_s), music);
    rig.players.removePlayer(spotify);
    rig.settle();
    EXPECT_TRUE(symbols(pane).contains(u"music.note"_s)) << "the desktop's music player";
}

// A reading of 300 s in a 200 s track would fill the bar to 1.5. The value is held at 1.0, at the
// reading itself and as the clock runs on.
TEST_F(NowPlayingPanelTest, APositionPastTheLengthShowsAFullBar) {
    auto state = playingState(u"Gece"_s);
    state.positionMicroseconds = 300'000'000;
    state.lengthMicroseconds = 200'000'000;
    play(state);
    const auto madePane = made<NowPlayingFocusedView>(module().focusedView(nullptr));
    NowPlayingFocusedView& pane = *madePane;
    pane.tick();
    EXPECT_EQ(pane.progressBar()->value(), 1.0);
    rig.scheduler.advance(2);
    pane.tick();
    EXPECT_EQ(pane.progressBar()->value(), 1.0) << "running on stops at the length";
}

// One pane goes through all its contents: playing, paused, idle, refused. Pausing changes only the
// button's symbol, while losing the player empties the pane.
TEST_F(NowPlayingPanelTest, PausedKeepsTheTrackAndButtonsNoPlayerShowsTheIdleLine) {
    auto state = playingState(u"Gece"_s, u"Ada"_s);
    play(state);
    const auto madePane = made<NowPlayingFocusedView>(module().focusedView(nullptr));
    NowPlayingFocusedView& pane = *madePane;
    EXPECT_EQ(pane.playPauseSymbol(), u"pause.fill"_s);
    state.status = MediaPlaybackStatus::paused;
    play(state);
    // Paused from here or from the player: it can be resumed from the pane.
    EXPECT_EQ(pane.content(), NowPlayingFocusedView::Content::track);
    render(pane, QSize(1060, 280), u"nowplaying-pane-paused"_s);
    EXPECT_TRUE(texts(pane).contains(u"Gece"_s));
    EXPECT_EQ(buttons(pane).size(), 3);
    EXPECT_EQ(pane.playPauseSymbol(), u"play.fill"_s);

    rig.players.removePlayer(spotify);
    rig.settle();
    render(pane, QSize(1060, 280), u"nowplaying-pane-no-player"_s);
    EXPECT_EQ(pane.content(), NowPlayingFocusedView::Content::idle);

    // Spotify was removed above, so the refusal is the only answer the module gets. The pane has
    // to tell it apart from having no player, which would show the idle line.
    rig.players.setFailing(spotify, MediaPlayerError::refused);
    rig.settle();
    render(pane, QSize(1060, 280), u"nowplaying-pane-refused"_s);
    EXPECT_EQ(pane.content(), NowPlayingFocusedView::Content::refused);
    EXPECT_TRUE(texts(pane).contains(u"Oynatıcıya erişilemiyor"_s));
    EXPECT_TRUE(buttons(pane).isEmpty()) << "the notice has no button";
}

TEST_F(NowPlayingPanelTest, TheExpandedRowTheHintAndTheGlyphFollowTheModule) {
    // The views are made before activation, so everything they show later has reached them through
    // the module's changes and not through their construction.
    const auto madeRow = made<NowPlayingExpandedView>(module().expandedView(nullptr));
    NowPlayingExpandedView& row = *madeRow;
    const auto madeHint = made<NowPlayingEventView>(module().eventView(nullptr));
    NowPlayingEventView& hint = *madeHint;
    const auto madeGlyph = made<NowPlayingGlyphView>(module().glyphView(nullptr));
    NowPlayingGlyphView& glyph = *madeGlyph;
    module().activate();
    rig.settle();
    EXPECT_EQ(row.content(), NowPlayingExpandedView::Content::idle);
    EXPECT_EQ(texts(row), (QStringList{u"Şu an çalan"_s, u"Şu an bir şey çalmıyor"_s}));
    // The hint shows no text widget while there is no track to announce.
    EXPECT_TRUE(texts(hint).isEmpty());
    EXPECT_EQ(glyph.symbolName(), u"music.note"_s);
    render(row, QSize(250, 70), u"nowplaying-row-idle"_s);

    play(playingState(u"Gece"_s, u"Ada"_s, coverOf(rig)));
    EXPECT_EQ(row.content(), NowPlayingExpandedView::Content::track);
    EXPECT_EQ(texts(row), (QStringList{u"Gece"_s, u"Ada"_s}));
    // The row has a single combined play and pause symbol, unlike the pane, which swaps between
    // two buttons.
    EXPECT_EQ(symbols(row), (QStringList{u"(cover)"_s, u"backward.fill"_s, u"playpause.fill"_s,
                                         u"forward.fill"_s}));
    EXPECT_EQ(texts(hint), (QStringList{u"Gece"_s, u"Ada"_s}));
    // The glyph changes from the general note to the symbol of the track's player, the same one
    // the pane's tile shows for Spotify without a cover.
    EXPECT_EQ(glyph.symbolName(), u"music.note.list"_s);
    render(row, QSize(250, 70), u"nowplaying-row-playing"_s);
    render(hint, QSize(300, 36), u"nowplaying-hint"_s);

    // Index 1 is the middle of the row's three buttons in tree order, between previous and next,
    // so the player must receive playPause.
    row.findChildren<NotchIconButton*>().at(1)->click();
    rig.settle();
    ASSERT_EQ(rig.players.commands().size(), 1);
    EXPECT_EQ(rig.players.commands().front().second, MediaPlayerCommand::playPause);

    rig.players.setFailing(spotify, MediaPlayerError::refused);
    rig.settle();
    EXPECT_EQ(row.content(), NowPlayingExpandedView::Content::refused);
    EXPECT_EQ(texts(row),
              QStringList{u"Oynatıcıya erişilemiyor — oturum veri yolu izin vermedi"_s});
}

} // namespace
