/*
 * Shows a modal warning box with the message and an OK button.
 */
#include "MessageBox.h"

#include <QMessageBox>

void showMessageBox(const QString &message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessaly"), message, QMessageBox::Ok);
    box.exec();
}
