#pragma once

#include <QString>

// The program's message box: modal, with the text and an OK button.
void showMessageBox(const QString &message);
