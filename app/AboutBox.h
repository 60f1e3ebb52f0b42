#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class mousyText;

// A fixed-size picture area of the About window. By default it shows its
// backdrop picture at the picture's own size from the top-left corner, cut at
// the edges; a paint handler, when set, draws instead.
class AboutCanvas : public QWidget {
    Q_OBJECT
public:
    explicit AboutCanvas(QWidget *parent = nullptr);

    void setBackdrop(const QImage &picture);
    QImage backdrop() const { return m_backdrop; }
    void setPaintHandler(std::function<void(QPainter &)> handler) { m_paintHandler = std::move(handler); }

signals:
    void mouseEnter();
    void mouseExit();
    void mouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_backdrop;
    std::function<void(QPainter &)> m_paintHandler;
};

// The About window: the artwork with the version, the publishers' and the
// maker's notices with the publishers' logos, the support telephone number,
// three text links, the licence-agreement button and Close. One instance,
// created hidden on first use, afterwards only shown and hidden. The text
// links and the buttons hide it; the logos leave it open.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    // The single instance. The first call creates the window, hidden; the
    // caller shows it.
    static AboutBox *instance();

    AboutCanvas *Canvas1() const { return m_canvas1; }
    mousyText *StaticText1() const { return m_staticText1; }
    mousyText *StaticText2() const { return m_staticText2; }
    mousyText *StaticText3() const { return m_staticText3; }
    QPushButton *button1() const { return m_button1; }
    QPushButton *BevelButton1() const { return m_bevelButton1; }
    QLabel *VersionLabel() const { return m_versionLabel; }
    AboutCanvas *Canvas2() const { return m_canvas2; }
    AboutCanvas *Canvas3() const { return m_canvas3; }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QFrame *Separator1() const { return m_separator1; }

    void TranslateUI();

protected:
    bool event(QEvent *event) override;

private:
    AboutBox();
    void Layout();
    void CreateControls();

    void Canvas1_Paint(QPainter &g);
    void StaticText1_MouseDown();
    void StaticText2_MouseDown();
    void StaticText3_MouseDown();
    void button1_Action();
    void BevelButton1_Action();
    void VersionLabel_Open();
    void Canvas2_MouseEnter();
    void Canvas2_MouseExit();
    void Canvas2_MouseDown();
    void Canvas3_MouseEnter();
    void Canvas3_MouseExit();
    void Canvas3_MouseDown();

    AboutCanvas *m_canvas1 = nullptr;
    mousyText *m_staticText1 = nullptr;
    mousyText *m_staticText2 = nullptr;
    mousyText *m_staticText3 = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_bevelButton1 = nullptr;
    QLabel *m_staticText4 = nullptr;
    QLabel *m_versionLabel = nullptr;
    AboutCanvas *m_canvas2 = nullptr;
    AboutCanvas *m_canvas3 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QFrame *m_separator1 = nullptr;
};
