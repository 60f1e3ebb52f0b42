#pragma once

#include <QProxyStyle>

// The program's style: the platform's, with scroll bars whose handle is
// darker than its groove. The Fusion style draws the handle lighter than the
// groove, nearly white; on a white page a long handle then blends into the
// page, and the rest of the groove, the only grey left in the bar, is read
// as the handle: at the top of a page the bar seems to say "at the end", and
// the other way round. Other styles draw their scroll bars as they are.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps the application's current style.
    ScrollBarStyle();

    // Makes it the application's style; once, and only for a style that
    // needs it (see above).
    static void install();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
