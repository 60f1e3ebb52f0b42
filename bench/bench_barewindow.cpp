// The floor of the start-up benchmark: a bare Qt window of the splash
// window's size, started the way the program starts, that writes the same
// debug line at its first paint and then waits to be ended.

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QWidget>

Q_LOGGING_CATEGORY(lcBare, "tessaly")

namespace {
class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        resize(320, 460);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!m_painted) {
            m_painted = true;
            qCDebug(lcBare).noquote() << "splash screen shown";
        }
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char *argv[]) {
    qCDebug(lcBare, "start-up: libraries loaded");
    QApplication application(argc, argv);
    qCDebug(lcBare, "start-up: application ready");
    BareWindow window;
    window.show();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
    }
    return QApplication::exec();
}
