#pragma once

#include <QString>

#include <functional>

// The program's modal message box with a fixed English text. This layer only
// passes the text on: the application object installs the real message box
// (a window) as the presenter, and tests install a handler to see the
// messages without a modal dialog blocking the run. With neither, the text
// goes to the debug log.
void MsgBox(const QString &message);

using MsgBoxHandler = std::function<void(const QString &)>;
// Replaces the handler and returns the previous one; an empty handler restores
// the presenter.
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);
// The real message box; a handler, while one is set, takes its place.
void setMsgBoxPresenter(MsgBoxHandler presenter);
