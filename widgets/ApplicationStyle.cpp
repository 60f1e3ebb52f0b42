/*
 * Wraps the style the application draws with in a proxy that makes menus scroll and, only when the
 * wrapped style is Fusion, paints scroll bar handles itself. The constructor makes a new instance
 * of the style behind the current one, looking through any proxies, and decides once whether to
 * darken handles. install swaps it in unless an ApplicationStyle is already the application's
 * style. All other hints and drawing are left to the wrapped style.
 */
#include "ApplicationStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {

// The key of the style that a style draws as, looking through proxies.
QString styleKey(const QStyle *style) {
    // Follows a chain of proxies down to the innermost style, so an installed proxy still yields
    // the key of the style that actually paints; a null style gives an empty key.
    if (const auto *proxy = qobject_cast<const QProxyStyle *>(style); proxy && proxy->baseStyle())
        return styleKey(proxy->baseStyle());
    return style ? style->name() : QString();
}

bool drawsPaleHandles(const QString &key) { return key.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0; }

} // namespace

ApplicationStyle::ApplicationStyle()
    : QProxyStyle(QStyleFactory::create(styleKey(QApplication::style()))),
      m_darkenHandles(drawsPaleHandles(styleKey(baseStyle()))) {}

void ApplicationStyle::install() {
    if (qobject_cast<ApplicationStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new ApplicationStyle);
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                QStyleHintReturn *returnData) const {
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!m_darkenHandles || control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }

    // The groove and the arrows as the style draws them, the handle ours.
    QStyleOptionSlider rest = *bar;
    // The wrapped style draws the groove and arrows without the slider, and the handle is then
    // painted over the space it left.
    rest.subControls &= ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);

    const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool active = bar->activeSubControls & SC_ScrollBarSlider;
    const bool pressed = active && (bar->state & State_Sunken);
    const bool hovered = active && (bar->state & State_MouseOver);
    const bool enabled = bar->state & State_Enabled;

    // Darker than the groove on a light window, lighter on a dark one.
    const QColor window = bar->palette.color(QPalette::Window);
    const bool dark = window.lightness() < 128;
    const int strength = !enabled ? 120 : pressed ? 190 : hovered ? 170 : 150;
    // On a light window of lightness 240, an enabled handle that is neither hovered nor pressed
    // gets strength 150: a fill darker by that factor and an edge darker again by 125. On a dark
    // window of lightness 60, a pressed handle is lightened by 230.
    const QColor fill = dark ? window.lighter(strength + 40) : window.darker(strength);
    const QColor edge = dark ? fill.lighter(130) : fill.darker(125);

    const QRectF handle = QRectF(slider).adjusted(horizontal ? 1 : 2.5, horizontal ? 2.5 : 1, horizontal ? -1 : -2.5,
                                                  horizontal ? -2.5 : -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(handle, 3, 3);
    painter->restore();
}
