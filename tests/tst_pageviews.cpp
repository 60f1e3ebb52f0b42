#include "App.h"
#include "MsgBox.h"
#include "Settings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "Window1.h"
#include "ManageQuizWindow.h"
#include "QuizMenu.h"
#include "QuizWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRgb Red = 0xffff0000;
const QRgb Green = 0xff00c000;

// Rowids: 1 LU All; 2 to 5 points whose location names a picture file or a
// device to load, 6 a plain point; 7 a point whose page will be 1 MB; 8 a point with a
// picture, for printing; 9 and 10 points whose location links or imports a
// style sheet on a pipe.
const QStringList Names = {"",           "LU All",     "LU 1 Path",   "LU 2 Url",   "LU 3 Relative", "LU 4 Device",
                           "LU 5 Wrist", "LU 6 Large", "LU 7 Lieque", "LU 8 Sheet", "LU 9 Import"};

int rowidOf(const QString &name) { return int(Names.indexOf(name)); }

QByteArray png(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How many pixels of the image are close to the colour.
int pixelsOf(const QImage &image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 48 && qAbs(qGreen(p) - qGreen(colour)) < 48 &&
                qAbs(qBlue(p) - qBlue(colour)) < 48)
                ++count;
        }
    return count;
}

// What a PDF file shows: the text of its pages, glyph by glyph through the
// fonts' Unicode maps, and its pictures.
struct PdfContent {
    QString text;
    QList<QImage> images;
};

QByteArray inflate(const QByteArray &deflated) {
    // qUncompress wants the expected size in front; it grows past a short one.
    QByteArray sized(4, '\0');
    const quint32 hint = quint32(deflated.size()) * 8 + 1024;
    sized[0] = char(hint >> 24);
    sized[1] = char(hint >> 16);
    sized[2] = char(hint >> 8);
    sized[3] = char(hint);
    return qUncompress(sized + deflated);
}

PdfContent readPdf(const QByteArray &pdf) {
    struct Object {
        QByteArray dictionary;
        QByteArray stream;
    };
    QMap<int, Object> objects;
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
    for (auto it = start.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const auto m = it.next();
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", begin);
        if (end < 0)
            break;
        const QByteArray body = pdf.mid(begin, end - begin);
        Object object;
        const qsizetype streamAt = body.indexOf("stream");
        if (streamAt >= 0 && !body.mid(0, streamAt).endsWith("end")) {
            object.dictionary = body.left(streamAt);
            qsizetype data = streamAt + 6;
            if (body.mid(data, 2) == "\r\n")
                data += 2;
            else if (body.at(data) == '\n')
                ++data;
            const qsizetype dataEnd = body.lastIndexOf("endstream");
            object.stream = body.mid(data, dataEnd - data);
            if (object.dictionary.contains("/FlateDecode"))
                object.stream = inflate(object.stream);
        } else {
            object.dictionary = body;
        }
        objects.insert(m.captured(1).toInt(), object);
    }

    auto hexValue = [](const QByteArray &hex) { return hex.toUInt(nullptr, 16); };
    // Glyph -> text, per font object.
    QMap<int, QMap<uint, QString>> unicode;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto m = toUnicode.match(QString::fromLatin1(it->dictionary));
        if (!m.hasMatch())
            continue;
        const QString cmap = QString::fromLatin1(objects.value(m.captured(1).toInt()).stream);
        QMap<uint, QString> &map = unicode[it.key()];
        auto text = [](const QString &hex) {
            QString s;
            for (int i = 0; i + 4 <= hex.size(); i += 4)
                s += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
            return s;
        };
        static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                              QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression pair(QStringLiteral("<([0-9a-fA-F]+)>\\s*<([0-9a-fA-F]+)>"));
        for (auto c = chars.globalMatch(cmap); c.hasNext();)
            for (auto p = pair.globalMatch(c.next().captured(1)); p.hasNext();) {
                const auto e = p.next();
                map.insert(e.captured(1).toUInt(nullptr, 16), text(e.captured(2)));
            }
        static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                               QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression range(
            QStringLiteral("<([0-9a-fA-F]+)>\\s*<([0-9a-fA-F]+)>\\s*(<[0-9a-fA-F]+>|\\[[^\\]]*\\])"));
        for (auto r = ranges.globalMatch(cmap); r.hasNext();)
            for (auto e = range.globalMatch(r.next().captured(1)); e.hasNext();) {
                const auto m2 = e.next();
                const uint lo = m2.captured(1).toUInt(nullptr, 16), hi = m2.captured(2).toUInt(nullptr, 16);
                const QString target = m2.captured(3);
                if (target.startsWith('<')) {
                    const QString first = text(target.mid(1, target.size() - 2));
                    for (uint g = lo; g <= hi && !first.isEmpty(); ++g)
                        map.insert(g, first.left(first.size() - 1) + QChar(first.back().unicode() + (g - lo)));
                } else {
                    static const QRegularExpression hex(QStringLiteral("<([0-9a-fA-F]+)>"));
                    uint g = lo;
                    for (auto h = hex.globalMatch(target); h.hasNext() && g <= hi; ++g)
                        map.insert(g, text(h.next().captured(1)));
                }
            }
    }

    PdfContent content;
    static const QRegularExpression token(QStringLiteral("/F(\\d+)\\s+[-\\d.]+\\s+Tf|<([0-9a-fA-F]*)>\\s*Tj"));
    for (const Object &object : std::as_const(objects)) {
        if (object.dictionary.contains("/Subtype /Image")) {
            static const QRegularExpression size(QStringLiteral("/Width (\\d+).*/Height (\\d+)"),
                                                 QRegularExpression::DotMatchesEverythingOption);
            const auto m = size.match(QString::fromLatin1(object.dictionary));
            QImage image;
            if (object.dictionary.contains("/DCTDecode"))
                image = QImage::fromData(object.stream, "JPEG");
            else if (m.hasMatch() && object.dictionary.contains("/DeviceRGB")) {
                const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
                if (object.stream.size() >= w * h * 3)
                    image = QImage(reinterpret_cast<const uchar *>(object.stream.constData()), w, h, w * 3,
                                   QImage::Format_RGB888)
                                .copy();
            }
            if (!image.isNull())
                content.images.append(image);
            continue;
        }
        if (!object.stream.contains(" Tj"))
            continue;
        int font = -1;
        for (auto it = token.globalMatch(QString::fromLatin1(object.stream)); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).isEmpty()) {
                font = m.captured(1).toInt();
                continue;
            }
            const QString glyphs = m.captured(2);
            for (int i = 0; i + 4 <= glyphs.size(); i += 4)
                content.text += unicode.value(font).value(hexValue(glyphs.mid(i, 4).toLatin1()));
        }
    }
    return content;
}

// Watches a named pipe while it lives: a reader that opens the pipe would
// block until a writer comes, so the watch comes as the writer at once
// (and goes, which gives the reader an empty file), counting the readers.
// A page that reads the pipe then fails its test instead of hanging it.
class PipeWatch {
public:
    explicit PipeWatch(const QString &path) : m_path(QFile::encodeName(path)) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Without a reader, opening for writing without blocking fails.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++m_readers;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PipeWatch() {
        m_stop = true;
        m_thread.join();
    }
    int readers() const { return m_readers; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_readers{0};
    std::thread m_thread;
};

} // namespace

// The page views of the main window and of the quiz window, through real
// selections: a page shows its own text and loads nothing that its markup
// names; a page of 1 MB shows and a resize does not parse it again; the
// dormant print command prints title, picture and page.
class TestPageViews : public TestSupport::WindowTest {
    Q_OBJECT
    QTemporaryDir files; // what pages must not read: a red picture, a pipe
    QString pipePath;
    QStringList messages;

    void select(const QString &name) { TestSupport::selectRow(list(), name); }

private slots:
    void initTestCase() {
        // A page that reads a device would take the memory it can get: here
        // it ends at a few GB instead. AddressSanitizer reserves far more
        // address space than that for itself; under it, its own cap on one
        // allocation (set where the sanitized suite runs) ends such a page.
#ifndef TESSALY_SANITIZE
        const rlim_t limit = rlim_t(6) << 30;
        struct rlimit current;
        if (getrlimit(RLIMIT_AS, &current) == 0 && (current.rlim_cur == RLIM_INFINITY || current.rlim_cur > limit)) {
            current.rlim_cur = limit;
            setrlimit(RLIMIT_AS, &current);
        }
#endif

        const QDir dir(files.path());
        QFile red(dir.filePath("red.png"));
        QVERIFY(red.open(QIODevice::WriteOnly));
        QVERIFY(red.write(png(120, 80, Red)) > 0);
        red.close();
        const QString redPath = dir.filePath("red.png");
        pipePath = dir.filePath("sheet.css");
        QVERIFY(::mkfifo(QFile::encodeName(pipePath).constData(), 0600) == 0);

        QList<QVariantList> rows = {
            {1, Names[1], "LU", ""},
            {2, Names[2], "LU", "Chest <img src=\"" + redPath + "\"> lateral"},
            {3, Names[3], "LU", "Clavicle <img src=\"" + QUrl::fromLocalFile(redPath).toString() + "\"> below"},
            {4, Names[4], "LU", "Arm <img src=\"red.png\"> medial"},
            {5, Names[5], "LU", "Elbow <img src=\"/dev/zero\"> crease"},
            {6, Names[6], "LU", "Wrist crease"},
            {7, Names[7], "LU", "Forearm"},
            {8, Names[8], "LU", "Above the wrist"},
            {9, Names[9], "LU",
             "Shoulder <link rel=\"stylesheet\" type=\"text/css\" href=\"" + pipePath + "\"></link> blade"},
            {10, Names[10], "LU", "Hand <style>@import url(\"" + pipePath + "\");</style> palm"},
        };
        QVERIFY(TestSupport::writeWindowFixture(resources.path(), {}));
        QVERIFY(TestSupport::insertRows(QDir(resources.path()).filePath("tu.dat"),
                                        "INSERT INTO PointInformation (rowid, point_name, type, location) "
                                        "VALUES (?, ?, ?, ?)",
                                        rows));
        QVERIFY(
            TestSupport::addPicture(QDir(resources.path()).filePath("hinh.dat"), "LU 7 Lieque", png(200, 300, Green)));

        // The page of LU 6 is 1 MB: the user's note on it, in short lines,
        // with the "<" and "&" that a note may well hold.
        QString large;
        while (large.size() < (1 << 20))
            large += QString("Line %1: cough & wheezing < 3 days, needle 0.5 cun obliquely.\n").arg(large.size());
        // A relative name is looked for from the current folder.
        QVERIFY(QDir::setCurrent(files.path()));
        QVERIFY(startApp(resources.path()));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        QVERIFY(app->myDBUtils->notes.forWriting()->exec(
            "insert into notes(item_id, item_type, value) values (7, 'LU', ?)", {large}));
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        stopApp();
    }

    void init() { messages.clear(); }

    // Whatever a page's markup names, the main window's page view and the
    // quiz window's, on the question and on the answer, show the page's own
    // text and nothing read from elsewhere.
    void pageLoadsNothing_data() {
        // clang-format off
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("text"); // the page's own text, which shows
        QTest::newRow("picture by path") << "LU 1 Path" << "lateral";
        QTest::newRow("picture by file address") << "LU 2 Url" << "below";
        QTest::newRow("picture by relative name") << "LU 3 Relative" << "medial";
        QTest::newRow("picture from a device") << "LU 4 Device" << "crease";
        QTest::newRow("style sheet on a pipe") << "LU 8 Sheet" << "blade";
        QTest::newRow("style sheet imported from a pipe") << "LU 9 Import" << "palm";
        // clang-format on
    }
    void pageLoadsNothing() {
        QFETCH(QString, point);
        QFETCH(QString, text);
        const PipeWatch pipe(pipePath);

        select(point);
        QCOMPARE(app->currTitle, point);
        QVERIFY2(pageView()->toPlainText().contains(text), qPrintable(pageView()->toPlainText()));
        QCOMPARE(pixelsOf(pageView()->grab().toImage(), Red), 0);

        // The quiz window: the question without the name, then the answer.
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("delete from Quiz"));
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("insert into Quiz(name) values ('Pages')"));
        const int quiz = app->myDBUtils->quizzes.forReading()->select("select max(id) from Quiz").integer(0);
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("insert into QuizItem (quiz_id, item_id) values (?, ?)",
                                                           {quiz, rowidOf(point)}));
        QuizMenu::openQuizEditor("Pages");
        ManageQuizWindow *editor = ManageQuizWindow::instance();
        QTest::mouseClick(editor->DescriptionsRadio, Qt::LeftButton);
        QTest::mouseClick(editor->BevelButton1, Qt::LeftButton);
        QuizWindow *q = QuizWindow::existingInstance();
        QVERIFY(q && q->isVisible());
        QVERIFY(q->PointInfoViewer->toPlainText().contains(text));
        QCOMPARE(pixelsOf(q->PointInfoViewer->grab().toImage(), Red), 0);
        QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        QVERIFY(q->PointInfoViewer->toPlainText().contains(point));
        QCOMPARE(pixelsOf(q->PointInfoViewer->grab().toImage(), Red), 0);
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(w->isVisible());
        QVERIFY(messages.isEmpty());
        QCOMPARE(pipe.readers(), 0);
    }

    // A page of 1 MB shows at a selection (how fast is measured by
    // scripts/bench); resizing the window afterwards, taller or wider, does
    // not parse it again and leaves the reader where he was on it.
    void largePage() {
        select("LU 1 Path");
        select("LU 6 Large");
        pageView()->viewport()->repaint();
        QVERIFY(pageView()->toPlainText().size() > 1000 * 1000);

        QScrollBar *bar = pageView()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        QSignalSpy parsed(pageView()->document(), &QTextDocument::contentsChange);
        const QRect pageBefore = pageView()->geometry();
        for (const QSize grow : {QSize(0, 40), QSize(60, 0), QSize(-60, -40)}) {
            w->resize(w->size() + grow);
            QTRY_VERIFY(pageView()->isVisible()); // the item is shown again once the resizes are over
        }
        QCOMPARE(pageView()->geometry(), pageBefore);
        QCOMPARE(parsed.count(), 0);
        QCOMPARE(bar->value(), scrolled);

        // Another item is another page.
        select("LU 1 Path");
        QVERIFY(parsed.count() > 0);
    }

    // The print command: the picture goes into the working folder as
    // pointImg.jpg, and title, picture and page are printed after the print
    // dialog; here to a PDF file, in place of the dialog.
    void printing() {
        select("LU 7 Lieque");
        QVERIFY(!app->currPicture.isNull());
        QVERIFY(!control<myIconCanvas>("PrintButton")->isVisible());
        QVERIFY(!control<myIconCanvas>("PrintButton")->isEnabled());

        const QString pdf = QDir(files.path()).filePath("printed.pdf");
        int asked = 0;
        w->printDialog = [&](QPrinter &printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        w->DoPrinting();
        QCOMPARE(asked, 1);
        QVERIFY(messages.isEmpty());

        const QImage saved(QDir(App::workingFolder()).filePath("pointImg.jpg"));
        QCOMPARE(saved.size(), QSize(200, 300));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfContent printed = readPdf(file.readAll());
        QString text = printed.text;
        text.remove(QRegularExpression("\\s"));
        QVERIFY2(text.contains("LU7Lieque"), qPrintable(printed.text));
        QVERIFY2(text.contains("Abovethewrist"), qPrintable(printed.text));
        bool picture = false;
        for (const QImage &image : printed.images)
            picture = picture || (image.width() * 3 == image.height() * 2 &&
                                  pixelsOf(image, Green) > image.width() * image.height() * 9 / 10);
        QVERIFY2(picture, qPrintable(QString("%1 pictures").arg(printed.images.size())));

        // Cancelled in the dialog: nothing printed.
        QVERIFY(QFile::remove(pdf));
        w->printDialog = [&](QPrinter &) { return false; };
        w->DoPrinting();
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(messages.isEmpty());
    }

    // A working folder that cannot hold the picture is reported, and nothing
    // is printed.
    void printingFailure() {
        select("LU 7 Lieque");
        const QString blocker = QDir(App::workingFolder()).filePath("pointImg.jpg");
        QFile::remove(blocker);
        QVERIFY(QDir().mkpath(blocker + "/inside")); // a folder where the picture goes
        int asked = 0;
        w->printDialog = [&](QPrinter &) {
            ++asked;
            return false;
        };
        w->DoPrinting();
        QVERIFY(QDir(blocker).removeRecursively());
        QCOMPARE(asked, 0);
        QCOMPARE(messages, QStringList{"Sorry, the page could not be printed."});
    }
};

TESSALY_TEST_MAIN(TestPageViews)
#include "tst_pageviews.moc"
