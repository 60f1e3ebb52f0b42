#include "LicenseAgreement.h"

#include "Strings.h"
#include "FittedText.h"
#include "Utilities.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

namespace {

LicenseAgreement *g_instance = nullptr;

// The window is laid out in pixels, so its text sizes are pixel sizes too;
// point sizes would grow with the screen's resolution and overflow the
// fixed control sizes.
QFont arial(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The agreement's paragraphs may be separated by carriage returns.
QString withLineFeeds(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LicenseAgreement *LicenseAgreement::instance() {
    if (!g_instance) {
        g_instance = new LicenseAgreement;
        g_instance->show();
    }
    return g_instance;
}

LicenseAgreement::LicenseAgreement() : QDialog(nullptr) {
    Layout();
    CreateControls();
}

void LicenseAgreement::Layout() {
    // A plain box without a title bar: the heading and the Close button inside
    // take the place of the title bar and its close box.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("License Agreement"));
    resize(612, 546);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void LicenseAgreement::CreateControls() {
    m_textArea1 = new QTextEdit(this);
    m_textArea1->setObjectName(QStringLiteral("TextArea1"));
    m_textArea1->setFont(arial(14));
    m_textArea1->setPlainText(withLineFeeds(Strings::EULA()));
    m_textArea1->setGeometry(20, 62, 572, 431);
    {
        QPalette palette = m_textArea1->palette();
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        m_textArea1->setPalette(palette);
    }
    m_textArea1->setFrameShape(QFrame::StyledPanel);
    m_textArea1->setLineWrapMode(QTextEdit::WidgetWidth);
    m_textArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea1->setReadOnly(false);
    m_textArea1->setTabChangesFocus(true);
    m_textArea1->setFocusPolicy(Qt::StrongFocus);

    m_pushButton1 = new QPushButton(QStringLiteral("Close"), this);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setFont(arial(14));
    m_pushButton1->setGeometry(266, 505, 80, 20);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &LicenseAgreement::PushButton1_Action);

    m_label1 = new QLabel(QStringLiteral("Tessaly\u2122 License Agreement"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(arial(18, true));
    m_label1->setGeometry(145, 22, 303, 28);
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setAutoFillBackground(true);
    {
        QPalette palette = m_label1->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        m_label1->setPalette(palette);
    }
}

void LicenseAgreement::PushButton1_Action() { instance()->hide(); }

void LicenseAgreement::TranslateUI() {
    Utilities::setFittedText(m_pushButton1, Strings::translate(QStringLiteral("CLOSE")));
    Utilities::setFittedText(m_label1, Strings::translate(QStringLiteral("LICENSE_AGREEMENT")));
    m_textArea1->setPlainText(withLineFeeds(Strings::translate(QStringLiteral("EULA"))));
}

bool LicenseAgreement::event(QEvent *event) {
    // Every activation sets the texts again, also the first showing.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        TranslateUI();
    return QDialog::event(event);
}

void LicenseAgreement::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // Without a title bar the window would have no edge against what lies
    // behind it: draw the plain box's one-pixel frame.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
