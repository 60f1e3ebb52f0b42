// Benchmarks of a long note through the real notes editor and main window,
// offscreen, over the full content in the build's resource folder: a note of
// pasted text (paragraphs of prose with a few misspellings) of 1 MB
// (1,000,000 characters, the longest note the editor takes) and of 10 MB
// (stored by an earlier version: still opened and shown whole, its Save
// refused with a message), on a point, then
//   - opened in the editor, until the editor is shown and painted;
//   - saved from the editor, until the editor has closed, the item tree has
//     been rebuilt and the point's page is shown again and painted;
//   - shown on the point's page from a selection, until it is painted;
// with the peak memory of the process after each. Then, in the editor, a
// note of 1,000,000 characters in paragraphs and in one paragraph:
//   - pasted into the empty editor, until the paste is shown and painted
//     (the one paragraph also from a clipboard that offers only markdown);
//   - typed into at its end, ten keys, each until it is painted; then how
//     long after the last key the program stays busy (the caret blinks on,
//     which must not lay the note out anew each time).
//
// The user's own folders are never touched: the per-user and temporary
// folders point into a scratch folder for the run.

#include "App.h"
#include "BriefRun.h"
#include "MainWindowRun.h"
#include "DBUtils.h"
#include "MsgBox.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMimeData>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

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

// Pasted text of the given length: paragraphs of a few hundred
// characters of prose, a word in twenty misspelled.
QString pastedText(qsizetype bytes) {
    static const QStringList words = {
        QStringLiteral("the"),       QStringLiteral("patient"),   QStringLiteral("reported"),
        QStringLiteral("cough"),     QStringLiteral("and"),       QStringLiteral("wheezing"),
        QStringLiteral("after"),     QStringLiteral("needling"),  QStringLiteral("obliqely"),
        QStringLiteral("with"),      QStringLiteral("moxa"),      QStringLiteral("on"),
        QStringLiteral("three"),     QStringLiteral("cones"),     QStringLiteral("pacient's"),
        QStringLiteral("pulse"),     QStringLiteral("was"),       QStringLiteral("wiry"),
        QStringLiteral("tongue"),    QStringLiteral("pale"),      QStringLiteral("sleep"),
        QStringLiteral("improved"),  QStringLiteral("slowly"),    QStringLiteral("over"),
        QStringLiteral("weeks"),     QStringLiteral("treatment"), QStringLiteral("continued"),
        QStringLiteral("Zhongfu"),   QStringLiteral("headache"),  QStringLiteral("recieved"),
        QStringLiteral("shoulder"),  QStringLiteral("stiffness"), QStringLiteral("morning"),
        QStringLiteral("evening"),   QStringLiteral("appetite"),  QStringLiteral("digestion"),
        QStringLiteral("breathing"), QStringLiteral("deeply"),    QStringLiteral("calm"),
        QStringLiteral("energy"),
    };
    QString text;
    text.reserve(bytes + 1024);
    quint32 seed = 12345;
    int inParagraph = 0;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += words.at(int((seed >> 16) % quint32(words.size())));
        if (++inParagraph % 12 == 0)
            text += QLatin1Char('.');
        if (inParagraph >= 100 + int((seed >> 8) % 60)) {
            text += QLatin1Char('\n');
            inParagraph = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    text.truncate(bytes);
    return text;
}

constexpr qsizetype Megabyte = 1000 * 1000;

// The shapes of the note of the paste and typing cases: in paragraphs, as
// one paragraph, and as one paragraph that the clipboard offers as markdown
// only (pasted only).
enum Shape { Paragraphs = 0, OneParagraph = 1, OneParagraphMarkdown = 2 };

// Ends in a full stop, which markdown keeps as it is (it drops white space at
// a paragraph's end).
QString noteOfShape(qsizetype length, int shape) {
    QString text = pastedText(length);
    if (shape != Paragraphs)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.back() = QLatin1Char('.');
    return text;
}

// The processor time of the process so far, in ms.
double processorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The row of LU 1 (the first point row) and its key.
struct PointRow {
    int row = -1;
    qint32 id = 0;
    QString type;
};

PointRow firstPoint() {
    g_app->myDBUtils->searchTerm.clear();
    list()->setAllExpanded(false);
    list()->setAllExpanded(true);
    PointRow p;
    for (int row = 0; row < list()->ListCount(); ++row) {
        if (list()->rowKind(row) == RowKind::Point) {
            p.row = row;
            p.id = CustomListBox::cellNumber(list()->cell(row, 1));
            p.type = list()->cell(row, 3);
            break;
        }
    }
    return p;
}

bool storeNote(const PointRow &p, const QString &note) {
    SqlConnection *notes = g_app->myDBUtils->notes.forWriting();
    return notes &&
           notes->exec(QStringLiteral("delete from notes where item_id = ? and item_type = ?"), {p.id, p.type}) &&
           notes->exec(QStringLiteral("insert into notes(item_id, item_type, value) values (?, ?, ?)"),
                       {p.id, p.type, note});
}

// Stores the note for the point; when it cannot, the benchmark is skipped
// with the reason.
bool noteStored(benchmark::State &state, const PointRow &p, const QString &note) {
    if (p.row >= 0 && storeNote(p, note))
        return true;
    state.SkipWithError("the note could not be stored");
    return false;
}

// Runs the editor on the point's note as the notes icon does. `whileShown`
// runs once the editor is shown, inside its modal loop, and must close it.
template <typename Steps> bool runEditor(const PointRow &p, Steps whileShown) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        NotesEditWindow *editor = NotesEditWindow::existingInstance();
        if (!editor || !editor->isVisible())
            return;
        ran = true;
        whileShown(editor);
        if (editor->isVisible())
            editor->reject();
    });
    NotesEditWindow::editNoteFor(p.id, p.type);
    return ran;
}

// From the click on the notes icon until the editor shows the note, painted.
void BM_LongNoteOpenEditor(benchmark::State &state) {
    const PointRow p = firstPoint();
    const QString note = pastedText(state.range(0) * Megabyte);
    if (!noteStored(state, p, note))
        return;
    list()->setListIndex(p.row);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool whole = false;
        const bool ran = runEditor(p, [&](NotesEditWindow *editor) {
            editor->NotesTextArea->viewport()->repaint();
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            whole = editor->NotesTextArea->toPlainText() == note;
        });
        if (!ran || !whole) {
            state.SkipWithError("the editor did not show the whole note");
            break;
        }
    }
    state.counters["note_MB"] = double(note.size()) / Megabyte;
    state.counters["peak_MB"] = peakMegabytes();
}

// From the click on Save until the editor has closed, the item tree has been
// rebuilt and the point's page shows the note again, painted.
void BM_LongNoteSave(benchmark::State &state) {
    const PointRow p = firstPoint();
    const QString note = pastedText(state.range(0) * Megabyte);
    if (!noteStored(state, p, note))
        return;
    list()->setListIndex(p.row);
    QCoreApplication::processEvents();
    // The refusal of a note that is too long is told, not shown in a box
    // that would wait for a click.
    QStringList told;
    setMsgBoxHandler([&told](const QString &message) { told << message; });
    bool saved = false;
    for (auto _ : state) {
        told.clear();
        QElapsedTimer clock;
        const bool ran = runEditor(p, [&](NotesEditWindow *editor) {
            clock.start();
            editor->SaveIcon_MouseDown(0, 0);
            saved = !editor->isVisible();
        });
        if (saved)
            g_window->pageView()->viewport()->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ran || saved != (note.size() <= NotesEditWindow::MaxNoteLength) ||
            told != (saved ? QStringList() : QStringList{NotesEditWindow::TooLongToSaveMessage})) {
            state.SkipWithError("the note was not saved or refused as it should be");
            break;
        }
    }
    setMsgBoxHandler({});
    state.counters["saved"] = saved ? 1 : 0;
    state.counters["note_MB"] = double(note.size()) / Megabyte;
    state.counters["peak_MB"] = peakMegabytes();
}

// From the selection of the point until its page with the note is painted.
void BM_LongNotePage(benchmark::State &state) {
    const PointRow p = firstPoint();
    const QString note = pastedText(state.range(0) * Megabyte);
    if (!noteStored(state, p, note))
        return;
    for (auto _ : state) {
        list()->setListIndex(0);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        list()->setListIndex(p.row);
        g_window->canvas()->repaint();
        g_window->pageView()->viewport()->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["page_MB"] = double(g_window->pageView()->document()->characterCount()) / Megabyte;
    state.counters["peak_MB"] = peakMegabytes();
}

// Gives the editor's text area the keyboard focus in an active window, as a
// click into it does, so that its caret blinks.
bool focusTextArea(NotesEditWindow *editor) {
    editor->activateWindow();
    editor->NotesTextArea->setFocus();
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == editor->NotesTextArea; });
}

// From Ctrl+V in the empty editor until the pasted note is shown, painted:
// 1,000,000 characters, the longest note the editor takes.
void BM_LongNotePaste(benchmark::State &state) {
    const PointRow p = firstPoint();
    const QString note = noteOfShape(NotesEditWindow::MaxNoteLength, int(state.range(0)));
    if (!noteStored(state, p, QString()))
        return;
    auto *offered = new QMimeData;
    if (state.range(0) == OneParagraphMarkdown)
        offered->setData(QStringLiteral("text/markdown"), note.toUtf8());
    else
        offered->setText(note);
    QGuiApplication::clipboard()->setMimeData(offered);
    for (auto _ : state) {
        bool whole = false;
        const bool ran = runEditor(p, [&](NotesEditWindow *editor) {
            if (!focusTextArea(editor))
                return;
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(editor->NotesTextArea, Qt::Key_V, Qt::ControlModifier);
            editor->NotesTextArea->viewport()->repaint();
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            whole = editor->NotesTextArea->document()->characterCount() - 1 == note.size();
        });
        if (!ran || !whole) {
            state.SkipWithError("the note was not pasted whole");
            break;
        }
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// Ten keys typed at the end of the note, each until it is painted; then the
// program is watched for five seconds in slices of 100 ms, its caret
// blinking. key_ms: the mean time of a key; idle_after_ms: from the last key
// until the end of the last slice in which the program was busy for more than
// half of it (0: at rest from the first slice on); busy_1s_5s_pct: its share
// of a core from one to five seconds after the last key.
void BM_LongNoteTyping(benchmark::State &state) {
    const PointRow p = firstPoint();
    constexpr int Keys = 10;
    const QString note = noteOfShape(NotesEditWindow::MaxNoteLength - Keys, int(state.range(0)));
    if (!noteStored(state, p, note))
        return;
    double keyMs = 0;
    double idleAfterMs = 0;
    double busyLatePct = 0;
    for (auto _ : state) {
        bool typed = false;
        const bool ran = runEditor(p, [&](NotesEditWindow *editor) {
            QTextEdit *area = editor->NotesTextArea;
            if (!focusTextArea(editor))
                return;
            area->moveCursor(QTextCursor::End);
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            for (int key = 0; key < Keys; ++key) {
                QTest::keyClick(area, char('a' + key));
                area->viewport()->repaint();
            }
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            keyMs = double(clock.nsecsElapsed()) / 1e6 / Keys;
            typed = area->document()->characterCount() - 1 == note.size() + Keys;

            constexpr int SliceMs = 100;
            constexpr int Second = 1000 / SliceMs;
            const int slices = Bench::runs(5 * Second);
            QList<double> busy;
            for (int slice = 0; slice < slices; ++slice) {
                const double before = processorMilliseconds();
                QElapsedTimer sliceClock;
                sliceClock.start();
                QEventLoop loop;
                QTimer::singleShot(SliceMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
                loop.exec();
                busy << (processorMilliseconds() - before) / double(sliceClock.elapsed());
            }
            int quietFrom = slices;
            while (quietFrom > 0 && busy.at(quietFrom - 1) < 0.5)
                --quietFrom;
            idleAfterMs = quietFrom * SliceMs;
            double late = 0;
            for (int slice = Second; slice < slices; ++slice)
                late += busy.at(slice);
            busyLatePct = slices > Second ? 100.0 * late / (slices - Second) : 0;
        });
        if (!ran || !typed) {
            state.SkipWithError("the keys were not typed into the note");
            break;
        }
    }
    state.counters["key_ms"] = keyMs;
    state.counters["idle_after_ms"] = idleAfterMs;
    state.counters["busy_1s_5s_pct"] = busyLatePct;
    state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(BM_LongNoteOpenEditor)->ArgName("MB")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongNoteSave)->ArgName("MB")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongNotePage)->ArgName("MB")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongNotePaste)
    ->ArgName("shape")
    ->Arg(Paragraphs)
    ->Arg(OneParagraph)
    ->Arg(OneParagraphMarkdown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongNoteTyping)
    ->ArgName("shape")
    ->Arg(Paragraphs)
    ->Arg(OneParagraph)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return Bench::runOverMainWindow(argc, argv, [](App *app, Window1 *window) {
        g_app = app;
        g_window = window;
    });
}
