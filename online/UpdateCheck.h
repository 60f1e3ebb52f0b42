#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;
class ProgressWheel;

// What the update service answered.
struct UpdateAnswer {
    enum Kind {
        Nothing, // nothing to report: empty, failed, or not understood
        Current, // "N/A" in any letter case, exactly: the running version is current
        Offer,   // "http://address|version[|...]"
    };
    Kind kind = Nothing;
    QString url;
    QString version;
};

// Reads an answer of the update service. An offer is at least two fields
// separated by "|" whose first field starts with "http://" (letter case
// ignored); later fields are ignored. Nothing is trimmed, so a leading blank,
// "https://" or a trailing line break make the answer nothing to report.
UpdateAnswer parseUpdateAnswer(const QString &answer);

// The update-check window: one instance at a time. The close box destroys it;
// the next instance() builds a new one, shown at once, as its design says.
//
// The main window uses only the static entry points below:
//   start-up:                           UpdateCheck::createHidden();
//   Window1's activation:               UpdateCheck::armAutomaticCheck(timer1);
//   Window1's Timer1 (5000 ms) action:  UpdateCheck::startAutomaticCheck();
//   File > Check For Updates:           UpdateCheck::checkFromMenu();
class UpdateCheck : public QDialog {
    Q_OBJECT
public:
    static constexpr int AutomaticCheckDelayMs = 5000;
    static constexpr int MenuCheckDelayMs = 1000;

    // The open window, or a new one, which is shown at once.
    static UpdateCheck *instance();
    // Start-up: the window, created hidden (without first showing it).
    static UpdateCheck *createHidden();

    // On every activation of the main window: the first one in a run sets
    // AppState::updateRequested and starts the given timer as a single shot of
    // AutomaticCheckDelayMs; later ones do nothing.
    static void armAutomaticCheck(QTimer *mainWindowTimer);
    // The action of that timer: starts one check, which shows the window only
    // when a newer version is offered.
    static void startAutomaticCheck();
    // "Check For Updates" from the File menu: shows the window with its wheel
    // turning and starts its Timer1 as a single shot of MenuCheckDelayMs,
    // which then starts the check.
    static void checkFromMenu();

    // The download address of the last offer.
    QString newVersionURL;

    QLabel *statusLabel() const { return m_statusLabel; }
    ProgressWheel *ProgressWheel1() const { return m_progressWheel; }
    QLabel *subStatusLabel() const { return m_subStatusLabel; }
    QPushButton *button1() const { return m_button1; }
    QPushButton *button2() const { return m_button2; }
    QTimer *Timer1() const { return m_timer1; }

    // Shows, raises and activates the window. The reset of the texts that
    // every activation makes runs here at once, so that whatever the caller
    // fills in next is not undone when the platform's activation arrives.
    void Show();

    void button1_Action();
    void button2_Action();
    void Timer1_Action();
    void Event_Activate();
    void TranslateUI();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    UpdateCheck();
    void CreateControls();
    void Layout();

    QLabel *m_statusLabel = nullptr;
    ProgressWheel *m_progressWheel = nullptr;
    QLabel *m_subStatusLabel = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
    QTimer *m_timer1 = nullptr;
    // Show() has already done the work of the activation it causes.
    bool m_activationFromShow = false;
};

// One check: an HTTPS GET to the update service, then the window filled in
// from the answer in one step on the UI thread. Created with new; Run()
// returns at once and the object deletes itself when the check has ended.
class UpdateCheckThread : public QObject {
    Q_OBJECT
public:
    UpdateCheckThread();
    void Run();

private:
    void Event_Run();
    void applyAnswer(const QString &answer);
};
