#pragma once

#include "myIconCanvas.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QLineEdit;
class WindowMenuBar;

// Asks for the name of a new quiz. Saving stores the quiz, empty, and opens
// the quiz editor on it. There is one window, created on first use and
// afterwards only shown and hidden; it is not modal.
class CreateNewQuizWindow : public QDialog, public myIconCanvasInterface {
    Q_OBJECT
public:
    // The single window, created on first use.
    static CreateNewQuizWindow *instance();
    // The window if one exists, without creating it.
    static CreateNewQuizWindow *existingInstance();
    ~CreateNewQuizWindow() override;

    // Controls.
    QLabel *Label1 = nullptr;
    QLineEdit *QuizNameField = nullptr;
    QLabel *Label2 = nullptr;
    myIconCanvas *SaveIcon = nullptr;
    myIconCanvas *CancelIcon = nullptr;

    // Handlers.
    // Return and Enter save as the save button does; true when the key was
    // taken.
    bool QuizNameField_KeyDown(int key);
    void SaveIcon_Open(myIconCanvas *button);
    bool SaveIcon_MouseDown(int x, int y);
    void CancelIcon_Open(myIconCanvas *button);
    // Hides the window; nothing is written and the name stays typed.
    bool CancelIcon_MouseDown(int x, int y);

    // myIconCanvasInterface
    qint32 getBGHeight() override;
    qint32 getBGTopOffset(qint32 top) override;

    // Stores a quiz with the name as typed, hides the window and opens the
    // editor on the new quiz. A name that a quiz already has is refused with
    // a message, and so is any database failure; then the window stays with
    // the name as typed and nothing is stored. True when the quiz was made.
    bool CreateNewQuiz();

    static const QString HelpText;
    static const QString DuplicateNameMessage;

    WindowMenuBar *menuBar() const { return m_menuBar; }
    // The area below the menu bar, in which the controls are placed.
    QWidget *contentArea() const { return m_content; }

public slots:
    // Escape and closing the window cancel.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CreateNewQuizWindow();

    QPixmap m_background;
    WindowMenuBar *m_menuBar = nullptr;
    QWidget *m_content = nullptr;
};
