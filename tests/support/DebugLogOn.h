#pragma once

// Turns the program's debug log ("tessaly" category) on for as long as it
// lives, whatever the logging rules of the environment say
// (QT_LOGGING_RULES=tessaly.debug=false included), for tests whose subject
// is what the program writes to that log. Header-only, so that any test can
// include it without build changes.

#include <QLoggingCategory>
#include <QtGlobal>

namespace TestSupport {

class DebugLogOn {
public:
    // Only the outermost one installs the filter: a nested one would take
    // the filter itself for the one before it and call itself without end.
    DebugLogOn() {
        if (s_active++ == 0)
            s_previous = QLoggingCategory::installFilter(&filter);
    }
    ~DebugLogOn() {
        if (--s_active == 0)
            QLoggingCategory::installFilter(s_previous);
    }
    DebugLogOn(const DebugLogOn &) = delete;
    DebugLogOn &operator=(const DebugLogOn &) = delete;

private:
    static void filter(QLoggingCategory *category) {
        if (s_previous)
            s_previous(category);
        if (qstrcmp(category->categoryName(), "tessaly") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static inline QLoggingCategory::CategoryFilter s_previous = nullptr;
    static inline int s_active = 0;
};

} // namespace TestSupport
