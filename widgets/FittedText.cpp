#include "FittedText.h"

#include "Utilities.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>

namespace Utilities {

void setFittedText(QLabel *label, const QString &text) {
    if (!label)
        return;
    label->setText(fitText(text, label->font(), label->contentsRect().size(), label->wordWrap()));
}

void setFittedText(QAbstractButton *button, const QString &text) {
    if (!button)
        return;
    // The frame and padding of a push button take a few pixels of each side.
    const QSize box(std::max(1, button->width() - 12), button->height());
    button->setText(fitText(text, button->font(), box, false));
}

} // namespace Utilities
