/*
 * Reads the update service's answer and drives the single update-check window from it. The static
 * entry points find or create the window through g_window. Each check is an UpdateCheckThread that
 * sends one GET and, in its callback, calls applyAnswer, which fills the window or leaves it
 * alone. A menu check passes through the window's Timer1 first. Show() resets the texts through
 * Event_Activate before callers fill them in, and m_activationFromShow keeps the platform's later
 * activation from resetting them a second time.
 */
#include "UpdateCheck.h"

#include "AppState.h"
#include "Strings.h"
#include "UrlOpener.h"
#include "FittedText.h"
#include "Utilities.h"
#include "CorvaneWS.h"
#include "ProgressWheel.h"
#include "WebRequest.h"
#include "WebServiceSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// QPointer becomes null when the window is destroyed, as WA_DeleteOnClose does after the close
// box, so instance() then builds a new one.
QPointer<UpdateCheck> g_window;

void log(const QString &message) {
    if (AppState *app = AppState::instance())
        app->debugLog(message);
}

// Once the program is closing no window of it appears again, and no check
// starts: an answer that arrives late changes nothing.
bool programClosing() {
    const AppState *app = AppState::instance();
    return app && app->isClosing();
}

// The designed size, from which the anchored controls keep their distances.
constexpr int DesignWidth = 464;
constexpr int DesignHeight = 121;

} // namespace

UpdateAnswer parseUpdateAnswer(const QString &answer) {
    UpdateAnswer result;
    // This is compared before any trimming: "n/a" counts as Current, but "N/A " has only one
    // field, fails the offer test and gives Nothing.
    if (answer.compare(QStringLiteral("N/A"), Qt::CaseInsensitive) == 0) {
        result.kind = UpdateAnswer::Current;
        return result;
    }
    if (answer.trimmed().isEmpty())
        return result;
    const QStringList fields = answer.split(QLatin1Char('|'));
    if (fields.size() < 2 || !fields.first().startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        return result;
    result.kind = UpdateAnswer::Offer;
    result.url = fields.at(0);
    result.version = fields.at(1);
    return result;
}

// ---------------------------------------------------------------------------

UpdateCheck::UpdateCheck() : QDialog(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Tessaly Update Check"));
    setMinimumSize(64, 64);
    resize(DesignWidth, DesignHeight);
    CreateControls();
    Layout();
}

void UpdateCheck::CreateControls() {
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);

    // Created in tab order.
    m_statusLabel = new QLabel(QStringLiteral("Checking For Updates, please wait..."), this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    QFont statusFont(QStringLiteral("Helvetica"), 16);
    statusFont.setBold(true);
    m_statusLabel->setFont(statusFont);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusLabel->setPalette(black);

    m_progressWheel = new ProgressWheel(this);
    m_progressWheel->setObjectName(QStringLiteral("ProgressWheel1"));

    m_subStatusLabel = new QLabel(QStringLiteral("Checking For Updates, please wait..."), this);
    m_subStatusLabel->setObjectName(QStringLiteral("subStatusLabel"));
    m_subStatusLabel->setFont(QFont(QStringLiteral("Helvetica"), 12));
    m_subStatusLabel->setWordWrap(true);
    m_subStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_subStatusLabel->setPalette(black);
    m_subStatusLabel->setVisible(false);

    // Neither button is the default or the cancel button: Return and Escape
    // press neither.
    m_button1 = new QPushButton(QStringLiteral("Update Now"), this);
    m_button1->setObjectName(QStringLiteral("button1"));
    m_button1->setFont(QFont(QStringLiteral("Arial"), 12));
    m_button1->setAutoDefault(false);
    m_button1->setVisible(false);
    connect(m_button1, &QPushButton::clicked, this, &UpdateCheck::button1_Action);

    m_button2 = new QPushButton(QStringLiteral("Close"), this);
    m_button2->setObjectName(QStringLiteral("button2"));
    m_button2->setFont(QFont(QStringLiteral("Arial"), 12));
    m_button2->setAutoDefault(false);
    connect(m_button2, &QPushButton::clicked, this, &UpdateCheck::button2_Action);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(MenuCheckDelayMs);
    connect(m_timer1, &QTimer::timeout, this, &UpdateCheck::Timer1_Action);
}

void UpdateCheck::Layout() {
    // Controls keep their design distances from the right and bottom edges. At 564 by 141, dw is
    // 100 and dh is 20, so the sub-status label becomes 524 by 56 and both buttons move down to y
    // 101. qMax keeps the label's size non-negative below the design size.
    const int dw = width() - DesignWidth;
    const int dh = height() - DesignHeight;
    m_statusLabel->setGeometry(43, 14, 396, 20);
    m_progressWheel->setGeometry(20, 14, 16, 16);
    m_subStatusLabel->setGeometry(20, 39, qMax(0, 424 + dw), qMax(0, 36 + dh));
    m_button1->setGeometry(131, 81 + dh, 203, 20);
    m_button2->setGeometry(364, 81 + dh, 80, 20);
}

void UpdateCheck::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    Layout();
}

UpdateCheck *UpdateCheck::instance() {
    // It shows only a window it builds itself; an existing window, hidden or not, is returned as
    // it is.
    if (!g_window) {
        g_window = new UpdateCheck;
        g_window->Show();
    }
    return g_window;
}

UpdateCheck *UpdateCheck::createHidden() {
    if (!g_window)
        g_window = new UpdateCheck;
    g_window->setVisible(false);
    return g_window;
}

void UpdateCheck::armAutomaticCheck(QTimer *mainWindowTimer) {
    AppState *app = AppState::instance();
    // updateRequested arms the timer once per run; without it, each activation of the main window
    // would restart the timer.
    if (!app || app->updateRequested || !mainWindowTimer)
        return;
    app->updateRequested = true;
    mainWindowTimer->setSingleShot(true);
    mainWindowTimer->start(AutomaticCheckDelayMs);
}

void UpdateCheck::startAutomaticCheck() {
    if (programClosing())
        return;
    // The main window's timer has already logged that a check begins.
    auto *thread = new UpdateCheckThread;
    thread->Run();
}

void UpdateCheck::checkFromMenu() {
    UpdateCheck *window = instance();
    window->Show();
    window->ProgressWheel1()->setVisible(true);
    // These are set again on each call, and start() restarts a running timer, so a second menu
    // choice within the delay still leads to a single check.
    window->Timer1()->setInterval(MenuCheckDelayMs);
    window->Timer1()->setSingleShot(true);
    window->Timer1()->start();
}

void UpdateCheck::Show() {
    if (programClosing())
        return;
    // The flag is set only when the window is not yet active, because only then does
    // activateWindow() lead to a WindowActivate.
    if (!isActiveWindow())
        m_activationFromShow = true;
    show();
    raise();
    activateWindow();
    Event_Activate();
}

bool UpdateCheck::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate) {
        // The activation that Show() caused is passed over once. Later activations, such as the
        // user clicking back into the window, reset the texts through Event_Activate.
        if (m_activationFromShow)
            m_activationFromShow = false;
        else
            Event_Activate();
    }
    return QDialog::event(event);
}

void UpdateCheck::hideEvent(QHideEvent *event) {
    // Otherwise a window that was shown but never activated would pass over the next real
    // activation.
    m_activationFromShow = false;
    QDialog::hideEvent(event);
}

void UpdateCheck::closeEvent(QCloseEvent *event) {
    QDialog::closeEvent(event);
    // Only an accepted close stops a pending menu check and forgets the window. g_window is
    // compared first so that a newer instance stays recorded.
    if (event->isAccepted()) {
        // The close box destroys the window and its timer with it.
        m_timer1->stop();
        if (g_window == this)
            g_window = nullptr;
    }
}

void UpdateCheck::keyPressEvent(QKeyEvent *event) {
    // Escape is consumed here; passed on, QDialog would reject and hide the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpdateCheck::button1_Action() {
    UrlOpener::openUrl(QUrl(newVersionURL));
    // Clicking Close reuses button2_Action, which hides the window and stops Timer1 after the
    // address has been handed on to be opened.
    m_button2->click();
}

void UpdateCheck::button2_Action() {
    // Hiding, unlike the close box, keeps the window and its texts for the next check.
    setVisible(false);
    m_timer1->stop();
}

void UpdateCheck::Timer1_Action() {
    if (programClosing())
        return;
    auto *thread = new UpdateCheckThread;
    thread->Run();
}

void UpdateCheck::Event_Activate() { TranslateUI(); }

void UpdateCheck::TranslateUI() {
    Utilities::setFittedText(m_statusLabel, Strings::translate(QStringLiteral("CHECKING_FOR_UPDATES__PLEASE_WAIT")));
    // This clears the offer text of an earlier answer; applyAnswer fills it in again after Show().
    m_subStatusLabel->setText(QString());
    Utilities::setFittedText(m_button1, Strings::translate(QStringLiteral("UPDATE_NOW")));
    Utilities::setFittedText(m_button2, Strings::translate(QStringLiteral("CLOSE")));
}

// ---------------------------------------------------------------------------

// Owned by the application object only so that a check still running at exit
// is cleaned up.
UpdateCheckThread::UpdateCheckThread() : QObject(QCoreApplication::instance()) {}

void UpdateCheckThread::Run() { Event_Run(); }

void UpdateCheckThread::Event_Run() {
    QUrl url = CorvaneWS::endpoint();
    // The version text is digits and dots: nothing needs escaping.
    url.setQuery(QStringLiteral("request_type=checkForUpdatesTessaly&version=") + CorvaneWS::versionText());
    log(QStringLiteral("requesting new update notification from webservices."));
    log(QStringLiteral("URL: ") + url.toString());
    WebRequest::get(url, WebServiceSettings::current().updateCheckTimeoutMs, this,
                    [this](const WebRequest::Result &result) {
                        // An unanswered request becomes an empty text, which parseUpdateAnswer
                        // turns into Nothing, so a failed check changes no window.
                        const QString answer = result.answered ? QString::fromUtf8(result.body) : QString();
                        log(QStringLiteral("update check response: ") + answer);
                        applyAnswer(answer);
                        deleteLater();
                    });
}

// Runs on the UI thread as one step: the visibility test and the changes that
// depend on it cannot be separated by another event.
void UpdateCheckThread::applyAnswer(const QString &answer) {
    const UpdateAnswer parsed = parseUpdateAnswer(answer);
    // Nothing, whether from a failure or from an unreadable answer, leaves the window as it is,
    // and the wheel keeps turning if it is shown.
    if (parsed.kind == UpdateAnswer::Nothing || programClosing())
        return;

    if (parsed.kind == UpdateAnswer::Current) {
        // instance() shows a window only when it has to build one. An existing hidden window fails
        // the test below, so an automatic check shows no window when the version is current.
        UpdateCheck *window = UpdateCheck::instance();
        if (!window->isVisible())
            return;
        Utilities::setFittedText(window->statusLabel(),
                                 Strings::translate(QStringLiteral("YOU_ARE_USING_THE_LATEST_VERSION")));
        window->subStatusLabel()->setVisible(false);
        window->button1()->setVisible(false);
        window->button2()->setVisible(true);
        window->ProgressWheel1()->setVisible(false);
        return;
    }

    log(QStringLiteral("newURL = ") + parsed.url);
    UpdateCheck *window = UpdateCheck::instance();
    // Show() resets the texts through Event_Activate, so it must come before the texts below are
    // set.
    if (!window->isVisible())
        window->Show();
    window->ProgressWheel1()->setVisible(false);
    Utilities::setFittedText(window->statusLabel(), Strings::translate(QStringLiteral("NEW_VERSION_AVAILABLE")));
    Utilities::setFittedText(window->subStatusLabel(),
                             Strings::translate(QStringLiteral("YOU_ARE_USING_VERSION")) + CorvaneWS::versionText() +
                                 QStringLiteral(".  ") + parsed.version + QStringLiteral(" ") +
                                 Strings::translate(QStringLiteral("IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW")));
    // It is kept on the window for button1_Action, which opens it when the user chooses to update.
    window->newVersionURL = parsed.url;
    window->subStatusLabel()->setVisible(true);
    window->button1()->setVisible(true);
    window->button2()->setVisible(true);
}
