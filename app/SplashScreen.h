#pragma once

#include <QRect>
#include <QWidget>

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

    QWidget *Canvas1 = nullptr;
    QTimer *mainWindowTimer = nullptr;
    QLabel *VersionLabel = nullptr;

    // Creates the main window, fits its height to the main screen, centres it
    // on the splash window, hides the splash window and sets the main window
    // up.
    void mainWindowTimer_Action();
    // The splash window has no texts that change with the language.
    void TranslateUI() {}

    // Where the main window goes, in screen pixels: its height lowered to the
    // screen's when the screen is lower, centred on the splash window.
    static QRect handOverGeometry(const QRect &screen, const QRect &splash, const QSize &mainWindow);

protected:
    bool event(QEvent *event) override;

private:
    SplashScreen();
    void Canvas1_Paint(QPainter &g, int width, int height);
    void VersionLabel_Open();
    friend class SplashCanvas;
};
