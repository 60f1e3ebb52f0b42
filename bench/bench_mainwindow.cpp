// Benchmarks of the main window through its real widgets, offscreen, over the
// full content in the build's resource folder: a selection of every row of
// the fully opened list, from the selection until picture and page have been
// painted; opening the whole list; one search over the full content; a page
// of 1 MB shown, searched and resized; a key press in the notes editor on a
// long note; and the peak memory after browsing every item.
//
// The user's own folders are never touched: the per-user and temporary
// folders point into a scratch folder for the run.

#include "App.h"
#include "MainWindowRun.h"
#include "BriefRun.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"

#include <QApplication>
#include <cmath>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

App *g_app = nullptr;
Window1 *g_window = nullptr;

CustomListBox *list() { return g_window->itemList(); }

// The peak resident size of the process so far, in MB.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::lround(p * double(values.size() - 1))))];
}

void openEverything() {
    g_app->myDBUtils->searchTerm.clear();
    list()->setAllExpanded(false);
    list()->setAllExpanded(true);
}

// Selects each row in turn and paints the canvas and the page, as the screen
// would show them.
void BM_SelectEveryRow(benchmark::State &state) {
    openEverything();
    const int rows = list()->ListCount();
    std::vector<double> times;
    times.reserve(size_t(rows));
    for (auto _ : state) {
        times.clear();
        for (int row = 0; row < rows; ++row) {
            QElapsedTimer clock;
            clock.start();
            list()->setListIndex(row);
            g_window->canvas()->repaint();
            g_window->pageView()->viewport()->repaint();
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    state.counters["rows"] = rows;
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_OpenWholeList(benchmark::State &state) {
    g_app->myDBUtils->searchTerm.clear();
    for (auto _ : state) {
        state.PauseTiming();
        list()->setAllExpanded(false);
        state.ResumeTiming();
        list()->setAllExpanded(true);
    }
    state.counters["rows"] = list()->ListCount();
}

// What a search does to the list: every folder closed, then opened again
// under the new term.
void BM_SearchFullContent(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        g_app->myDBUtils->searchTerm.clear();
        list()->setAllExpanded(false);
        list()->setExpanded(0, true);
        state.ResumeTiming();
        g_app->myDBUtils->searchTerm = QStringLiteral("headache");
        list()->setAllExpanded(false);
        list()->setAllExpanded(true);
        list()->scrollToTop();
    }
    state.counters["rows"] = list()->ListCount();
    g_app->myDBUtils->searchTerm.clear();
}

// Points whose page is about 1 MB: the user's note on each holds 1 MB of
// text, in short lines on the first and in one paragraph on the second (the
// page shows notes as typed, so the whole note is on the page). The time to
// show one from a selection, with and without a search term to highlight,
// until picture and page are painted.
constexpr int LargeNoteBytes = 1 << 20;

int largePageRow(bool oneParagraph) {
    static int rows[2] = {-1, -1};
    openEverything();
    int &row = rows[oneParagraph ? 1 : 0];
    if (row < 0) {
        row = oneParagraph ? largePageRow(false) + 1 : 1;
        while (row < list()->ListCount() && list()->rowKind(row) != RowKind::Point)
            ++row;
        QString note;
        note.reserve(LargeNoteBytes);
        while (note.size() < LargeNoteBytes)
            note += QStringLiteral("Line %1: cough & wheezing < 3 days, needle 0.5 cun obliquely, moxa 3 cones.")
                        .arg(note.size()) +
                    (oneParagraph ? QLatin1Char(' ') : QLatin1Char('\n'));
        if (SqlConnection *notes = g_app->myDBUtils->notes.forWriting())
            notes->exec(QStringLiteral("insert into notes(item_id, item_type, value) values (?, ?, ?)"),
                        {CustomListBox::cellNumber(list()->cell(row, 1)), list()->cell(row, 3), note});
    }
    return row;
}

void BM_LargePageSelect(benchmark::State &state) {
    const bool search = state.range(0) != 0;
    const int row = largePageRow(state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        g_app->myDBUtils->searchTerm = search ? QStringLiteral("cough") : QString();
        list()->setListIndex(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list()->setListIndex(row);
        g_window->canvas()->repaint();
        g_window->pageView()->viewport()->repaint();
    }
    state.counters["page_KB"] = g_window->pageView()->document()->characterCount() / 1024.0;
    g_app->myDBUtils->searchTerm.clear();
}

// The window made taller and back by 40 pixels while the large page is shown,
// until the item has been shown again and painted.
void BM_LargePageResize(benchmark::State &state) {
    const int row = largePageRow(false);
    g_app->myDBUtils->searchTerm.clear();
    list()->setListIndex(row);
    QCoreApplication::processEvents();
    int step = 40;
    for (auto _ : state) {
        g_window->resize(g_window->width(), g_window->height() + step);
        step = -step;
        QCoreApplication::processEvents();
        g_window->canvas()->repaint();
        g_window->pageView()->viewport()->repaint();
    }
}

// A key press at the end of a note of 100 KB in one paragraph, misspellings
// throughout, in the notes editor, until the spell checking of the changed
// paragraph is done and the text area is painted. A typist notices 100 ms.
void BM_LongNoteKeyPress(benchmark::State &state) {
    QString note;
    while (note.size() < 100 * 1000)
        note += QStringLiteral("Paragraf %1 of the pacient's notes: cough, wheezing and obliqely needling. ")
                    .arg(note.size());
    // A key of its own, which no item of the content has.
    const qint32 itemID = -7;
    const QString itemType = QStringLiteral("Bench");
    SqlConnection *notes = g_app->myDBUtils->notes.forWriting();
    if (!notes || !notes->exec(QStringLiteral("insert into notes(item_id, item_type, value) values (?, ?, ?)"),
                               {itemID, itemType, note})) {
        state.SkipWithError("the note could not be stored");
        return;
    }
    NotesEditWindow *editor = NotesEditWindow::instance();
    if (!editor->loadNoteFromItemIDAndType(itemID, itemType) || editor->NotesTextArea->toPlainText() != note) {
        state.SkipWithError("the note could not be read");
        return;
    }
    editor->show();
    QTextEdit *area = editor->NotesTextArea;
    area->setFocus();
    QTextCursor end = area->textCursor();
    end.movePosition(QTextCursor::End);
    area->setTextCursor(end);
    QCoreApplication::processEvents();

    const QString typed = QStringLiteral(" Beter");
    std::vector<double> times;
    qsizetype next = 0;
    for (auto _ : state) {
        const QChar c = typed[next++ % typed.size()];
        const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.toLower().unicode() - 'a');
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(area, &press);
        QKeyEvent release(QEvent::KeyRelease, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(area, &release);
        area->viewport()->repaint();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    editor->hide();
    notes->exec(QStringLiteral("delete from notes where item_id = ? and item_type = ?"), {itemID, itemType});
    state.counters["note_KB"] = double(area->toPlainText().size()) / 1024.0;
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["max_ms"] = percentile(times, 1.0);
}

BENCHMARK(BM_SelectEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Bench::runs(3));
BENCHMARK(BM_OpenWholeList)->Unit(benchmark::kMillisecond)->Repetitions(Bench::runs(5))->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchFullContent)->Unit(benchmark::kMillisecond)->Repetitions(Bench::runs(5))->ReportAggregatesOnly(true);
BENCHMARK(BM_LargePageSelect)
    ->ArgNames({"search", "paragraph"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::runs(3));
BENCHMARK(BM_LargePageResize)->Unit(benchmark::kMillisecond)->Iterations(Bench::runs(6));
BENCHMARK(BM_LongNoteKeyPress)->Unit(benchmark::kMillisecond)->Iterations(Bench::runs(60));

} // namespace

int main(int argc, char **argv) {
    return Bench::runOverMainWindow(argc, argv, [](App *app, Window1 *window) {
        g_app = app;
        g_window = window;
    });
}
