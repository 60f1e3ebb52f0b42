/*
 * Builds the hidden, frameless splash window. A canvas child paints the splash picture scaled to
 * the window, a version label sits on that canvas, and a two-second single-shot timer calls
 * whatever handOver function has been installed. One instance lives in a file-level pointer that
 * instance() fills on first use and the destructor clears. The canvas's first paint logs the
 * moment the program is shown and queues the switch to the full program icon.
 */
#include "SplashScreen.h"

#include "App.h"
#include "ProjectPictures.h"
#include "Strings.h"
#include "FittedText.h"
#include "Utilities.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
// Shared by instance(), existingInstance() and the destructor. It is null until the first
// instance() call and null again once that window is deleted.
SplashScreen *g_splash = nullptr;
}

// Empty until someone assigns it; while it is empty, mainWindowTimer_Action does nothing.
std::function<void(SplashScreen *)> SplashScreen::handOver;

// The splash artwork, stretched over the whole window.
class SplashCanvas : public QWidget {
public:
    SplashCanvas(SplashScreen *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *) override {
        {
            // The inner block destroys the painter, which ends painting on the widget before the
            // first-paint work below runs.
            QPainter g(this);
            m_owner->Canvas1_Paint(g, width(), height());
        }
        // The moment the user first sees the program; the start-up benchmark
        // times the run up to this line.
        if (!m_painted) {
            // Set before the work, so later repaints from a resize or expose skip both the log
            // line and the icon switch.
            m_painted = true;
            if (App *app = App::instance())
                app->debugLog(QStringLiteral("splash screen shown"));
            // Now that the user sees the program, the windows' icon gets
            // every size, this window's too.
            QTimer::singleShot(0, m_owner, &App::useWholeProgramIcon);
        }
    }

private:
    SplashScreen *m_owner;
    bool m_painted = false;
};

SplashScreen *SplashScreen::instance() {
    // The constructor leaves the window hidden, so callers must show it themselves.
    if (!g_splash)
        g_splash = new SplashScreen();
    return g_splash;
}

SplashScreen *SplashScreen::existingInstance() { return g_splash; }

SplashScreen::~SplashScreen() {
    // The pointer is left alone when it names some other window.
    if (g_splash == this)
        g_splash = nullptr;
}

QFont SplashScreen::versionFont() {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(14);
    return font;
}

SplashScreen::SplashScreen() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashScreen"));
    setWindowTitle(QStringLiteral("Tessaly Starting..."));
    resize(320, 460);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    setPalette(pal);
    // The white fill is all that shows when Canvas1_Paint finds no picture.
    setAutoFillBackground(true);

    Canvas1 = new SplashCanvas(this, this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    // The canvas has a fixed geometry and no layout, covering the window at its initial 320 by 460
    // size.
    Canvas1->setGeometry(0, 0, 320, 460);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    mainWindowTimer = new QTimer(this);
    mainWindowTimer->setObjectName(QStringLiteral("mainWindowTimer"));
    // The timer is only configured here, not started; once started, it fires once after 2000 ms.
    mainWindowTimer->setInterval(2000);
    mainWindowTimer->setSingleShot(true);
    connect(mainWindowTimer, &QTimer::timeout, this, &SplashScreen::mainWindowTimer_Action);

    // Because the label is a child of the canvas, it is drawn above the artwork, and its own white
    // fill hides the picture behind the text.
    VersionLabel = new QLabel(Canvas1);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setGeometry(8, 442, 304, 20);
    VersionLabel->setFont(versionFont());
    QPalette labelPalette = VersionLabel->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0x1D, 0x46, 0x92));
    labelPalette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    VersionLabel->setPalette(labelPalette);
    VersionLabel->setAutoFillBackground(true);
    VersionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    VersionLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // The text is filled once at construction. TranslateUI is empty, so a later language change
    // leaves it as it is.
    VersionLabel_Open();

    setVisible(false);
}

void SplashScreen::Canvas1_Paint(QPainter &g, int width, int height) {
    const QImage picture = Default();
    // With a null picture nothing is drawn, and only the white background of the window shows.
    if (picture.isNull())
        return; // the white window alone
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is the full widget rectangle, so the picture is stretched to width by height
    // without keeping its aspect ratio. For example, the 320 by 460 canvas gets the whole image
    // squeezed into it, with smooth filtering.
    g.drawImage(QRect(0, 0, width, height), picture, picture.rect());
}

void SplashScreen::VersionLabel_Open() {
    Utilities::setFittedText(VersionLabel,
                             Strings::translate(QStringLiteral("VERSION")) + QLatin1Char(' ') + App::versionString());
}

void SplashScreen::mainWindowTimer_Action() {
    // Without an installed hand-over the timeout has no effect, and the splash window stays as it
    // is.
    if (handOver)
        handOver(this);
}

bool SplashScreen::event(QEvent *event) {
    // TranslateUI runs on every activation, before normal event handling; the base class's result
    // is returned.
    if (event->type() == QEvent::WindowActivate)
        TranslateUI();
    return QWidget::event(event);
}
