#pragma once

#include <QProxyStyle>

// The program's one style: the platform's, with what every window of the
// program shares.
//
// Scroll bars whose handle is darker than its groove. The Fusion style draws
// the handle lighter than the groove, nearly white; on a white page a long
// handle then blends into the page, and the rest of the groove, the only grey
// left in the bar, is read as the handle: at the top of a page the bar seems
// to say "at the end", and the other way round. Other styles draw their
// scroll bars as they are.
//
// Menus that scroll when they are taller than the screen. Without that, a
// style may lay a long menu (the quiz menu with many quizzes) out in columns
// that run off the screen, and the items there cannot be reached.
class ApplicationStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps a new instance of the style that the application draws with.
    ApplicationStyle();

    // Makes it the application's style; once.
    static void install();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    bool m_darkenHandles = false;
};
