#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The window shown while the program starts: the splash artwork with the
// version underneath. Its timer hands over to the main window.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    // The single splash window, created hidden on first use.
    static SplashScreen *instance();
    static SplashScreen *existingInstance();
    // A deleted splash window is no longer the instance; the next use makes
    // a new one.
    ~SplashScreen() override;
    // The font of the version line.
    static QFont versionFont();

    QWidget *Canvas1 = nullptr;
    QTimer *mainWindowTimer = nullptr;
    QLabel *VersionLabel = nullptr;

    // The timer's action: the main window takes over through handOver.
    void mainWindowTimer_Action();
    // Taking over: create the main window, fit its height to the main screen,
    // centre it on the splash window, hide the splash window and set the main
    // window up. The main window's library provides it and main() installs
    // it, so that the shell's library does not depend on the windows'.
    static std::function<void(SplashScreen *)> handOver;
    // The splash window has no texts that change with the language.
    void TranslateUI() {}

protected:
    bool event(QEvent *event) override;

private:
    SplashScreen();
    void Canvas1_Paint(QPainter &g, int width, int height);
    void VersionLabel_Open();
    friend class SplashCanvas;
};
