#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

// The main window's picture area. It holds the composed view of the shown
// item as an image and paints it; red frames of chart tap areas lie over it
// until the next composed view replaces it.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // Replaces the view, drops the frames and repaints.
    void setImage(const QImage &image);
    const QList<QRect> &frames() const { return m_frames; }
    void addFrame(const QRect &rect);

    // Called at the start of every paint, before the view is painted.
    std::function<void(PictureCanvas *)> paintHandler;
    // Called for a press of the left mouse button at x, y, with the keyboard
    // modifiers held at that moment.
    std::function<void(PictureCanvas *, int, int, Qt::KeyboardModifiers)> mouseDownHandler;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    bool m_painting = false;
    QList<QRect> m_frames;
};
