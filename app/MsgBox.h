#pragma once

#include <QString>

#include <functional>

// The program's modal message box with a fixed English text. Tests install a
// handler to see the messages without a modal dialog blocking the run.
void MsgBox(const QString &message);

using MsgBoxHandler = std::function<void(const QString &)>;
// Replaces the handler and returns the previous one; an empty handler restores
// the real message box.
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);
