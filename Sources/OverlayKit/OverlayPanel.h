#pragma once

#include <QPointer>
#include <QWidget>

class QScreen;

namespace orvel {

// The window of the takeover on one screen: frameless, above every other window (full-screen
// applications included), covering the whole screen, transparent where its content is. On X11
// the window manager is asked for _NET_WM_STATE_ABOVE and _NET_WM_STATE_FULLSCREEN, on every
// workspace and outside the task bar and pager.
class OverlayPanel final : public QWidget {
    Q_OBJECT
public:
    // The only way to make a panel: from the screen it covers.
    explicit OverlayPanel(QScreen* screen);
    ~OverlayPanel() override;

    [[nodiscard]] QScreen* targetScreen() const;

    // Hosts `view` as the whole content (the panel takes ownership). Replacing or clearing
    // (nullptr) the content releases the previous view.
    void setContentView(QWidget* view);
    [[nodiscard]] QWidget* contentView() const { return m_content; }

    // Brings the panel to the front on its screen, whether or not the application is active;
    // with `takesKeyboard` it also becomes the window that receives key presses, without it it
    // never takes the input focus (it does not accept it).
    void present(bool takesKeyboard);
    // Takes the panel off the screen.
    void orderOut();
    // Makes the panel the window that receives key presses, also when it was presented without
    // the keyboard: the user clicked it, so their keys are now meant for it.
    void takeKeyboard();
    // Whether the user gave the panel the keyboard (takeKeyboard), as against a window manager
    // handing it over on its own.
    [[nodiscard]] bool wasGivenKeyboard() const { return m_givenKeyboard; }

signals:
    // takeKeyboard() asked the window system for the keyboard; whether it was given shows later.
    void keyboardAsked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A click anywhere the content leaves to the panel gives it the keyboard.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void prepareNativeWindow();

    QPointer<QScreen> m_screen;
    QPointer<QWidget> m_content;
    bool m_givenKeyboard = false;
};

} // namespace orvel
