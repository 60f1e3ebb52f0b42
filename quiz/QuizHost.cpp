/*
 * Holds the installed host in one file-level pointer, and the free functions forward to it, giving
 * null or black when no host is installed.
 */
#include "QuizHost.h"

namespace {
// Null until setCurrent installs a host; passing null to setCurrent removes it again.
QuizHost *g_host = nullptr;
} // namespace

QuizHost *QuizHost::current() { return g_host; }

void QuizHost::setCurrent(QuizHost *host) { g_host = host; }

QWidget *quizHostWindow() { return g_host ? g_host->quizHostWindow() : nullptr; }

QColor quizHostBackgroundColor() { return g_host ? g_host->quizHostBackgroundColor() : QColor(0, 0, 0); }
