/*
 * Builds the program's single About dialog as a fixed pixel layout of child widgets, and reacts to
 * clicks on its links, buttons and logos. instance() creates the dialog on first use, and the
 * constructor sets the window's frame and size before placing every control at fixed coordinates.
 * The AboutCanvas widgets report mouse entry, exit and left clicks as signals, which the dialog
 * connects to cursor changes and to opening web pages. The text links and the two buttons first
 * hide the dialog through instance(), then open a mail address, a redirect page or the licence
 * window. event() sets the translated captions again on each show and activation.
 */
#include "AboutBox.h"

#include "App.h"
#include "LicenseAgreement.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "Strings.h"
#include "UrlOpener.h"
#include "FittedText.h"
#include "Utilities.h"
#include "mousyText.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

// Set by instance() on its first call and never reset here, so every later call returns the same
// dialog.
AboutBox *g_instance = nullptr;

// Shown as the first link's text, and also opened with a mailto: prefix by StaticText1_MouseDown,
// so changing it changes both.
const QString SupportAddress = QStringLiteral("support@example.com");
// Drawn over the artwork by StaticText4, which has no click handler.
const QString SupportTelephone = QStringLiteral("Support: +1 555 0100");

// Shown word-wrapped and top-aligned in Label1, which is 306 by 145 pixels, so added lines must
// still fit that height to be seen.
const QString PublishersNotice = QStringLiteral("Portions copyright \u00a9 2009 Greenfern Press,\n"
                                                "from A Field Guide to Acupuncture Points.\n"
                                                "\n"
                                                "Portions copyright \u00a9 2011 Keystone Books,\n"
                                                "from The Keystone Atlas of Acupuncture Charts.\n"
                                                "\n"
                                                "Used with permission.");

// Shown in Label2, which is only 77 pixels tall: three lines at a 13-pixel font leave little room
// for more.
const QString MakersNotice = QStringLiteral("All other content and software\n"
                                            "copyright \u00a9 2026 Tessaly Software.\n"
                                            "All rights reserved.");

// The publishers' pages that their logos open.
const QString GreenfernHomePage = QStringLiteral("https://www.example.org/");
const QString KeystoneBookPage = QStringLiteral("https://www.example.net/books/keystone-atlas-of-acupuncture-charts");

// The maker's redirect page; the maker's site sends each product key on to
// the right page, so the program carries no page addresses of its own.
QUrl redirectUrl(const QString &product) {
    // With product "all", the result has the http scheme, the host from Settings::MakerHost, the
    // fixed script path and the query product=all.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromLatin1(Settings::MakerHost));
    url.setPath(QStringLiteral("/desktop-redirects/tessaly-desktop.php"));
    url.setQuery(QStringLiteral("product=") + product);
    return url;
}

// The window is laid out in pixels, so its text sizes are pixel sizes too;
// point sizes would grow with the screen's resolution and overflow the fixed
// control sizes.
QFont fontOf(const QString &family, int pixelSize) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // A size of 0 or less keeps the size QFont gives by default; BevelButton1 passes 0 so that
    // only its family changes.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

// Copies the widget's palette, changes one role and sets the palette back, so the other roles keep
// their values.
void setTextColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

// The canvas never takes focus, so clicking a logo leaves the keyboard focus where it was.
AboutCanvas::AboutCanvas(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void AboutCanvas::setBackdrop(const QImage &picture) {
    m_backdrop = picture;
    update();
}

void AboutCanvas::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // When a paint handler is set, it replaces the backdrop drawing entirely.
    if (m_paintHandler) {
        m_paintHandler(painter);
        return;
    }
    // A null backdrop draws nothing and leaves the widget's background showing.
    if (!m_backdrop.isNull())
        painter.drawImage(0, 0, m_backdrop);
}

void AboutCanvas::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    emit mouseEnter();
}

void AboutCanvas::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    emit mouseExit();
}

void AboutCanvas::mousePressEvent(QMouseEvent *event) {
    // Only the left button is accepted and signalled; other buttons go to QWidget's handling and
    // emit nothing.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit mouseDown();
        return;
    }
    QWidget::mousePressEvent(event);
}

AboutBox *AboutBox::instance() {
    if (!g_instance)
        g_instance = new AboutBox;
    return g_instance;
}

// With no parent the dialog is a top-level window; Layout runs first so that the window's size is
// set before the children are placed.
AboutBox::AboutBox() : QDialog(nullptr) {
    Layout();
    CreateControls();
}

void AboutBox::Layout() {
    // CustomizeWindowHint together with these explicit hints gives a title bar with a system menu
    // and minimize and close buttons, but no maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("About Tessaly"));
    // While the dialog is shown, it blocks input to the program's other windows.
    setModal(true);
    // The children's coordinates assume this size: the separator spans all 566 pixels, and Close
    // ends at 454 of the 474.
    resize(566, 474);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void AboutBox::CreateControls() {
    // Created in this order so that the version and telephone labels lie over
    // the artwork.
    m_canvas1 = new AboutCanvas(this);
    m_canvas1->setObjectName(QStringLiteral("Canvas1"));
    m_canvas1->setBackdrop(Default());
    m_canvas1->setGeometry(20, 14, 208, 300);
    // The handler stretches the artwork and outlines it, so it replaces the backdrop drawing set
    // on the line before.
    m_canvas1->setPaintHandler([this](QPainter &g) { Canvas1_Paint(g); });

    const QColor linkColour(0, 1, 216);
    QFont linkFont = fontOf(QStringLiteral("Arial"), 12);
    linkFont.setUnderline(true);
    // makeLink captures linkFont and linkColour by reference, which holds because it is only
    // called within this function; each link is 320 wide at x 123, so it is centred at 283, the
    // middle of the 566-pixel window.
    auto makeLink = [&](const char *name, const QString &text, int top, void (AboutBox::*handler)()) {
        auto *link = new mousyText(this);
        link->setObjectName(QString::fromLatin1(name));
        link->setFont(linkFont);
        link->setTextFormat(Qt::PlainText);
        link->setText(text);
        setTextColour(link, QPalette::WindowText, linkColour);
        link->setAlignment(Qt::AlignCenter);
        link->setAutoFillBackground(true);
        link->setGeometry(123, top, 320, 20);
        // Each handler connected here hides the dialog before it opens anything.
        connect(link, &mousyText::mouseDown, this, handler);
        return link;
    };
    // The tops 371, 390 and 408 stack the links between the licence button (341 to 363) and Close
    // (434).
    m_staticText1 = makeLink("StaticText1", SupportAddress, 371, &AboutBox::StaticText1_MouseDown);
    m_staticText2 = makeLink("StaticText2", QStringLiteral("Tessaly Website"), 390, &AboutBox::StaticText2_MouseDown);
    m_staticText3 = makeLink("StaticText3", QStringLiteral("Check out other great acupuncture products!"), 408,
                             &AboutBox::StaticText3_MouseDown);

    m_button1 = new QPushButton(QStringLiteral("Close"), this);
    m_button1->setObjectName(QStringLiteral("button1"));
    m_button1->setGeometry(243, 434, 80, 20);
    // With autoDefault off, no button becomes the default through focus, so Return does not press
    // Close.
    m_button1->setAutoDefault(false);
    m_button1->setDefault(false);
    connect(m_button1, &QPushButton::clicked, this, &AboutBox::button1_Action);

    // This caption is only the initial text: TranslateUI replaces it with the fitted translation
    // on every show.
    m_bevelButton1 = new QPushButton(Strings::LICENSE_AGREEMENT(), this);
    m_bevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    m_bevelButton1->setFont(fontOf(QStringLiteral("Arial"), 0));
    setTextColour(m_bevelButton1, QPalette::ButtonText, Qt::black);
    m_bevelButton1->setGeometry(131, 341, 306, 22);
    m_bevelButton1->setAutoDefault(false);
    m_bevelButton1->setFocusPolicy(Qt::NoFocus);
    connect(m_bevelButton1, &QPushButton::clicked, this, &AboutBox::BevelButton1_Action);

    const QColor artworkTextColour(16, 51, 130);
    // Each artwork label is 246 wide from x 0, so it is centred at 123, one pixel left of the
    // canvas centre at 124 (20 plus 208/2).
    auto makeArtworkLabel = [&](const char *name, const QString &text, int top) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(fontOf(QStringLiteral("Helvetica"), 14));
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        setTextColour(label, QPalette::WindowText, artworkTextColour);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(false); // the artwork shows between the letters
        label->setGeometry(0, top, 246, 20);
        return label;
    };
    // Created after Canvas1, so both labels lie above it; their tops, 295 and 261, fall inside the
    // canvas's span of 14 to 314.
    m_staticText4 = makeArtworkLabel("StaticText4", SupportTelephone, 295);
    // The placeholder text is replaced at once by VersionLabel_Open.
    m_versionLabel = makeArtworkLabel("VersionLabel", QStringLiteral("Version 1.0.0"), 261);
    VersionLabel_Open();

    m_canvas2 = new AboutCanvas(this);
    m_canvas2->setObjectName(QStringLiteral("Canvas2"));
    m_canvas2->setBackdrop(greenfern());
    // The two 100 by 30 logos sit side by side in the gap between Label1, which ends at 166, and
    // Label2, which starts at 237.
    m_canvas2->setGeometry(289, 179, 100, 30);
    connect(m_canvas2, &AboutCanvas::mouseEnter, this, &AboutBox::Canvas2_MouseEnter);
    connect(m_canvas2, &AboutCanvas::mouseExit, this, &AboutBox::Canvas2_MouseExit);
    connect(m_canvas2, &AboutCanvas::mouseDown, this, &AboutBox::Canvas2_MouseDown);

    m_canvas3 = new AboutCanvas(this);
    m_canvas3->setObjectName(QStringLiteral("Canvas3"));
    m_canvas3->setBackdrop(keystone());
    m_canvas3->setGeometry(397, 179, 100, 30);
    connect(m_canvas3, &AboutCanvas::mouseEnter, this, &AboutBox::Canvas3_MouseEnter);
    connect(m_canvas3, &AboutCanvas::mouseExit, this, &AboutBox::Canvas3_MouseExit);
    connect(m_canvas3, &AboutCanvas::mouseDown, this, &AboutBox::Canvas3_MouseDown);

    auto makeNotice = [&](const char *name, const QString &text, const QRect &geometry) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(fontOf(QStringLiteral("Arial"), 13));
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        setTextColour(label, QPalette::WindowText, Qt::black);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setAutoFillBackground(true);
        label->setGeometry(geometry);
        return label;
    };
    m_label1 = makeNotice("Label1", PublishersNotice, QRect(240, 21, 306, 145));
    m_label2 = makeNotice("Label2", MakersNotice, QRect(240, 237, 306, 77));

    m_separator1 = new QFrame(this);
    m_separator1->setObjectName(QStringLiteral("Separator1"));
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);
    // A 9-pixel sunken line at 323 separates the artwork, which ends at 314, from the licence
    // button at 341.
    m_separator1->setGeometry(0, 323, 566, 9);
}

// Default() is fetched on every paint and scaled to the canvas's current size (208 by 300),
// whatever the picture's own size is; smooth transformation softens the scaling.
void AboutBox::Canvas1_Paint(QPainter &g) {
    const int width = m_canvas1->width();
    const int height = m_canvas1->height();
    // The whole artwork, stretched over the whole canvas.
    const QImage picture = Default();
    if (!picture.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRect(0, 0, width, height), picture, picture.rect());
    }
    // A one-pixel black outline on the canvas's outermost pixels.
    g.setPen(QPen(Qt::black, 0));
    g.setBrush(Qt::NoBrush);
    // With a cosmetic pen, a rectangle of width minus 1 covers pixels 0 to 207 of a 208-wide
    // canvas; passing the full width would put the right and bottom edges outside the widget.
    g.drawRect(0, 0, width - 1, height - 1);
}

void AboutBox::StaticText1_MouseDown() {
    // Hides the single dialog, then hands the mailto: address to UrlOpener.
    instance()->hide();
    UrlOpener::openUrl(QUrl(QStringLiteral("mailto:") + SupportAddress));
}

void AboutBox::StaticText2_MouseDown() {
    instance()->hide();
    // The maker's redirect page chooses the target from the product key.
    UrlOpener::openUrl(redirectUrl(QStringLiteral("Tessaly")));
}

void AboutBox::StaticText3_MouseDown() {
    instance()->hide();
    UrlOpener::openUrl(redirectUrl(QStringLiteral("all")));
}

void AboutBox::button1_Action() { instance()->hide(); }

// Hides About, then brings the licence window to the front; activating it makes the licence window
// set its texts again.
void AboutBox::BevelButton1_Action() {
    instance()->hide();
    LicenseAgreement *licence = LicenseAgreement::instance();
    licence->show();
    licence->raise();
    licence->activateWindow();
}

// Joins the translated word for VERSION, a space and App::versionString(), then fits the result
// into the 246 by 20 label.
void AboutBox::VersionLabel_Open() {
    Utilities::setFittedText(m_versionLabel,
                             Strings::translate(QStringLiteral("VERSION")) + QLatin1Char(' ') + App::versionString());
}

// The pointing hand shows only while the mouse is over the logo, because Canvas2_MouseExit sets
// the arrow back.
void AboutBox::Canvas2_MouseEnter() { m_canvas2->setCursor(Qt::PointingHandCursor); }

void AboutBox::Canvas2_MouseExit() { m_canvas2->setCursor(Qt::ArrowCursor); }

// Unlike the text links, the logos open their page without hiding the dialog.
void AboutBox::Canvas2_MouseDown() { UrlOpener::openUrl(QUrl(GreenfernHomePage)); }

void AboutBox::Canvas3_MouseEnter() { m_canvas3->setCursor(Qt::PointingHandCursor); }

void AboutBox::Canvas3_MouseExit() { m_canvas3->setCursor(Qt::ArrowCursor); }

void AboutBox::Canvas3_MouseDown() { UrlOpener::openUrl(QUrl(KeystoneBookPage)); }

// Only these three captions are translated; the notices, the other links and the labels keep their
// fixed text.
void AboutBox::TranslateUI() {
    Utilities::setFittedText(m_bevelButton1, Strings::translate(QStringLiteral("LICENSE_AGREEMENT")));
    Utilities::setFittedText(m_staticText3,
                             Strings::translate(QStringLiteral("CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS")));
    Utilities::setFittedText(m_button1, Strings::translate(QStringLiteral("CLOSE")));
}

// TranslateUI runs before QDialog::event handles the event, and the base result is returned
// unchanged, so the event's normal handling is unaffected.
bool AboutBox::event(QEvent *event) {
    // Every activation sets the captions again, also the first showing.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        TranslateUI();
    return QDialog::event(event);
}
