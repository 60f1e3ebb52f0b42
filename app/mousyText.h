#pragma once

#include <QLabel>

// A label that acts as a text link: the pointing hand while the mouse is over
// it, the arrow again when it leaves, and mouseDown() on a click.
class mousyText : public QLabel {
    Q_OBJECT
public:
    explicit mousyText(QWidget *parent = nullptr);

    void Event_MouseEnter();
    void Event_MouseExit();

signals:
    void mouseDown();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
