/*
 * Routes each message to the installed handler when one is set, or else to a blocking warning box;
 * setMsgBoxHandler swaps that single shared handler slot.
 */
#include "app/MsgBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MsgBoxHandler &handler() {
    static MsgBoxHandler h;
    return h;
}
} // namespace

void MsgBox(const QString &message) {
    if (handler()) {
        handler()(message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessaly"), message, QMessageBox::Ok);
    box.exec();
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler h) {
    MsgBoxHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}
