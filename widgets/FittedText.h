#pragma once

#include <QString>

class QAbstractButton;
class QLabel;

namespace Utilities {

// Sets a label's or a button's text fitted to its present size (see
// Utilities::fitText): a text of any length shows no more than fits.
void setFittedText(QLabel *label, const QString &text);
void setFittedText(QAbstractButton *button, const QString &text);

} // namespace Utilities
