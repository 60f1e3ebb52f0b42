#pragma once

#include <QColor>

class QWidget;

// The main window as the quiz windows see it: the window whose place and size
// a quiz run takes over and gives back, which hides while a quiz runs and
// shows again after it, and whose background colour the quiz windows' icon
// buttons show. The main window installs itself when it is made, so that the
// quiz windows need nothing else of it.
class QuizHost {
public:
    // The installed host, or null while there is no main window.
    static QuizHost *current();
    static void setCurrent(QuizHost *host);

    virtual QWidget *quizHostWindow() = 0;
    virtual QColor quizHostBackgroundColor() const = 0;

protected:
    ~QuizHost() = default;
};

// The host's window, or null.
QWidget *quizHostWindow();
// The host's background colour; black without a host.
QColor quizHostBackgroundColor();
