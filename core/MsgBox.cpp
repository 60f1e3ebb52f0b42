/*
 * Sends each message to the test handler when one is set, else to the installed presenter, else to
 * the debug log when the program state exists; both function objects are function-local statics
 * made on first use.
 */
#include "MsgBox.h"

#include "AppState.h"

namespace {
MsgBoxHandler &handler() {
    static MsgBoxHandler h;
    return h;
}
MsgBoxHandler &presenter() {
    static MsgBoxHandler p;
    return p;
}
} // namespace

void MsgBox(const QString &message) {
    if (handler()) {
        handler()(message);
        return;
    }
    if (presenter()) {
        presenter()(message);
        return;
    }
    if (AppState *state = AppState::instance())
        state->debugLog(QStringLiteral("Message for the user: ") + message);
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler h) {
    MsgBoxHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void setMsgBoxPresenter(MsgBoxHandler p) { presenter() = std::move(p); }
