#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// What a window that hosts icon buttons tells them about its background
// picture, so that each button can paint the slice of it that lies behind it.
class myIconCanvasInterface {
public:
    virtual ~myIconCanvasInterface() = default;
    // The height to which the host stretches its background picture.
    virtual qint32 getBGHeight() = 0;
    // The y, in the button's own coordinates, at which the host's background
    // picture starts, given the button's top in the host.
    virtual qint32 getBGTopOffset(qint32 top) = 0;
};

// The program's icon button: one of up to four pictures (normal, hover, on,
// disabled) drawn over a slice of the host window's background. While the
// button is enabled, the mouse over it shows the hover picture and the
// pointing hand. The button itself does nothing on a click: the host
// connects to mouseDown.
class myIconCanvas : public QWidget {
    Q_OBJECT
public:
    explicit myIconCanvas(QWidget *parent = nullptr);

    QColor bgColor = QColor(0, 0, 0);
    QImage bgImage;
    qint32 bgImageHeight = 0;
    qint32 bgImageTopOffset = 0;
    QImage currImage;
    QImage disabledIcon;
    QImage icon;
    bool lockIcon = false;
    QImage onIcon;
    QImage overIcon;
    myIconCanvasInterface *parentWindowInterface = nullptr;

    // 1 icon, 2 overIcon, 3 onIcon, 4 disabledIcon, any other value icon;
    // then repaints.
    void showIcon(int iconState);
    // Asks for a repaint of the button.
    void refresh(bool eraseFirst = true);
    // Paints the whole button into a painter of the button's size.
    void draw(QPainter &g, int width, int height);

signals:
    // A press of the left mouse button at x, y in the button. A disabled
    // button receives none.
    void mouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
