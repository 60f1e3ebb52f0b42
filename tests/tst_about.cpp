/*
 * Drives the About window and the licence-agreement window through clicks, hovers, typing and
 * resizes, against a temporary resource folder of generated pictures and written language files.
 * initTestCase points the App at that folder, paints the artwork and two logo pictures, chooses
 * English, and swaps the URL opener for a recorder that never opens anything. The recorder notes
 * each URL together with whether the About window was visible at that moment; cleanupTestCase puts
 * the saved handler back. init and cleanup return every slot to English, an empty record and both
 * windows hidden. Both windows are reached through instance(), which the tests expect to hand back
 * the same window each time.
 */
#include "AboutBox.h"
#include "App.h"
#include "LicenseAgreement.h"
#include "Settings.h"
#include "Strings.h"
#include "UrlOpener.h"
#include "mousyText.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// English and Spanish texts for every key the two windows use.
const QByteArray FullLang =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Lang><English>"
                      "<CLOSE>Close</CLOSE><VERSION>Version</VERSION>"
                      "<LICENSE_AGREEMENT>Tessaly\xe2\x84\xa2 License Agreement</LICENSE_AGREEMENT>"
                      "<EULA>1. ACCEPTANCE.\r\rBy using the program you agree.</EULA>"
                      "<CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>Check out other great acupuncture products!"
                      "</CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS></English>"
                      "<Espa\xc3\xb1ol><CLOSE>Cerrar</CLOSE><VERSION>Versi\xc3\xb3n</VERSION>"
                      "<LICENSE_AGREEMENT>Contrato de licencia de Tessaly\xe2\x84\xa2</LICENSE_AGREEMENT>"
                      "<EULA>1. ACEPTACI\xc3\x93N.</EULA>"
                      "<CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>\xc2\xa1"
                      "Descubra otros excelentes productos de acupuntura!"
                      "</CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS></Espa\xc3\xb1ol></Lang>");

// Spanish lacks the link text (English stands in); nobody has CLOSE or EULA.
const QByteArray SparseLang = QByteArrayLiteral(
    "<Lang><English><VERSION>Version</VERSION><LICENSE_AGREEMENT>Licence</LICENSE_AGREEMENT>"
    "<CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>More products</CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>"
    "</English><Espa\xc3\xb1ol><LICENSE_AGREEMENT>Licencia</LICENSE_AGREEMENT></Espa\xc3\xb1ol></Lang>");

// The colour painted into Default.jpg; artwork() compares Canvas1's pixels with it at near()'s
// default tolerance, because JPEG shifts colours slightly.
const QRgb ArtworkColour = qRgb(200, 40, 40);

// A failing QVERIFY here returns from this helper only, so the calling slot records the failure
// and carries on.
void saveImage(const QString &path, int width, int height, QRgb colour, const char *format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, format));
}

// True when red, green and blue each differ by at most the tolerance; qRgb(200, 40, 40) against
// qRgb(215, 30, 60) differs by 15, 10 and 20, so it passes at 24 but fails at 8.
bool near(QRgb a, QRgb b, int tolerance = 24) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// The About window and the licence-agreement window, driven through their
// widgets as a user would.
class TestAbout : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    // Held by value for the whole run; useLanguage sets its currLang directly instead of going
    // through a restart.
    App app;
    // One call of the recording URL handler; aboutVisible lets linksAndLogos tell whether a text
    // link hid the window before the URL went out.
    struct Opened {
        QUrl url;
        bool aboutVisible;
    };
    QList<Opened> opened;
    // The handler that setHandler returned in initTestCase, restored in cleanupTestCase.
    UrlOpener::Handler systemHandler;

    AboutBox *about() { return AboutBox::instance(); }

    // Writes lang.dat into the resource folder, then the chosen language into the per-user
    // current-language file (creating its folder first), and only then reloads, so that the reload
    // sees both; the QCOMPARE proves it picked that language.
    void useLanguage(const QByteArray &langXml, const QString &language) {
        TestSupport::writeLangDat(resources.path(), langXml);
        QDir().mkpath(Strings::perUserFolder());
        QFile file(Strings::currLangPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Strings::createObfuscatedXMLDoc(language).toLatin1());
        file.close();
        app.currLang = Strings::loadLangFilesFromDisk();
        QCOMPARE(app.currLang, language);
    }

    // Waiting for exposure makes sure the mouse events that follow reach a mapped window.
    void showAbout() {
        about()->show();
        QVERIFY(QTest::qWaitForWindowExposed(about()));
    }

    // A wrong name stops the whole run with qFatal instead of failing later on a null pointer.
    QWidget *aboutControl(const QString &name) {
        QWidget *widget = about()->findChild<QWidget *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

private slots:
    // The folder override comes first so that the App reads the temporary folder; resetUserFolders
    // removes any current-language file left over from an earlier run.
    void initTestCase() {
        App::setResourcesFolderOverride(resources.path());
        TestSupport::resetUserFolders();
        saveImage(QDir(resources.path()).filePath("Default.jpg"), 64, 92, ArtworkColour, "JPG");
        saveImage(QDir(resources.path()).filePath("greenfern.png"), 100, 30, qRgb(20, 140, 40), "PNG");
        saveImage(QDir(resources.path()).filePath("keystone.png"), 100, 30, qRgb(150, 90, 30), "PNG");
        useLanguage(FullLang, Strings::English);
        // Each call is recorded and answered true, so no browser or mail program ever starts
        // during the run.
        systemHandler = UrlOpener::setHandler([this](const QUrl &url) {
            opened.append({url, about()->isVisible()});
            return true;
        });
    }
    void cleanupTestCase() { UrlOpener::setHandler(systemHandler); }
    void init() {
        opened.clear();
        useLanguage(FullLang, Strings::English);
    }
    // Hiding both windows here lets every slot start from hidden windows, whatever order the slots
    // run in.
    void cleanup() {
        about()->hide();
        LicenseAgreement::instance()->hide();
    }

    void createdHiddenAndOnlyOnce() {
        QVERIFY(!about()->isVisible());
        QCOMPARE(AboutBox::instance(), about());
        QCOMPARE(about()->windowTitle(), QString("About Tessaly"));
        // The window keeps a fixed size; the same size reappears in hoverCursor, whose point (5,
        // 460) lies inside it.
        QCOMPARE(about()->size(), QSize(566, 474));
    }

    void versionLabel() {
        QCOMPARE(about()->VersionLabel()->text(), "Version " + App::versionString());
        QVERIFY(QRegularExpression("^Version (0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)$")
                    .match(about()->VersionLabel()->text())
                    .hasMatch());
    }

    // Columns: the control's object name, the URL its click must produce, and whether the click
    // hides the About window.
    void linksAndLogos_data() {
        // clang-format off
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("hides");
        // The website and other-products links share this redirect and differ only in the product
        // parameter.
        const QString redirect =
            QStringLiteral("http://%1/desktop-redirects/tessaly-desktop.php?product=").arg(Settings::MakerHost);
        QTest::newRow("support address") << "StaticText1" << "mailto:support@example.com" << true;
        QTest::newRow("website") << "StaticText2" << redirect + "Tessaly" << true;
        QTest::newRow("other products") << "StaticText3" << redirect + "all" << true;
        QTest::newRow("greenfern logo") << "Canvas2" << "https://www.example.org/" << false;
        QTest::newRow("keystone logo") << "Canvas3" << "https://www.example.net/books/keystone-atlas-of-acupuncture-charts" << false;
        // clang-format on
    }
    void linksAndLogos() {
        QFETCH(QString, control);
        QFETCH(QString, url);
        QFETCH(bool, hides);
        showAbout();
        QTest::mouseClick(aboutControl(control), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().url.toString(), url);
        // A text link hides the window before the browser or mail program
        // comes up; a logo leaves it where it is.
        QCOMPARE(opened.first().aboutVisible, !hides);
        QCOMPARE(about()->isVisible(), !hides);
        QVERIFY(!LicenseAgreement::instance()->isVisible());
    }

    // Only a left click opens anything; right clicks on all five link controls leave the record
    // empty and the window shown.
    void rightClickOpensNothing() {
        showAbout();
        for (const char *name : {"StaticText1", "StaticText2", "StaticText3", "Canvas2", "Canvas3"})
            QTest::mouseClick(aboutControl(name), Qt::RightButton);
        QVERIFY(opened.isEmpty());
        QVERIFY(about()->isVisible());
    }

    void hoverCursor_data() {
        // clang-format off
        QTest::addColumn<QString>("control");
        for (const char *name : {"StaticText1", "StaticText2", "StaticText3", "Canvas2", "Canvas3"})
            QTest::newRow(name) << QString(name);
        // clang-format on
    }
    void hoverCursor() {
        QFETCH(QString, control);
        showAbout();
        QWidget *widget = aboutControl(control);
        // Starting from an empty corner makes the next move an enter onto the control;
        // QTRY_COMPARE waits because the cursor changes through events.
        QTest::mouseMove(about(), QPoint(5, 5));
        QTest::mouseMove(widget, widget->rect().center());
        QTRY_COMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(about(), QPoint(5, 460)); // empty window corner
        QTRY_COMPARE(widget->cursor().shape(), Qt::ArrowCursor);
    }

    void closeButtonHidesAbout() {
        showAbout();
        // The close button only hides the window, so showAbout() can bring the same window back.
        QTest::mouseClick(about()->button1(), Qt::LeftButton);
        QVERIFY(!about()->isVisible());
        QVERIFY(opened.isEmpty());
        showAbout();
        QVERIFY(about()->isVisible());
    }

    void licenceButtonSwapsWindows() {
        showAbout();
        QTest::mouseClick(about()->BevelButton1(), Qt::LeftButton);
        QVERIFY(!about()->isVisible());
        LicenseAgreement *licence = LicenseAgreement::instance();
        QVERIFY(licence->isVisible());
        QCOMPARE(licence->Label1()->text(), QString("Tessaly\u2122 License Agreement"));

        // Closing the licence window does not bring the About window back,
        // and the next press shows the same licence window again.
        QTest::mouseClick(licence->PushButton1(), Qt::LeftButton);
        QVERIFY(!licence->isVisible());
        QVERIFY(!about()->isVisible());
        showAbout();
        QTest::mouseClick(about()->BevelButton1(), Qt::LeftButton);
        QCOMPARE(LicenseAgreement::instance(), licence);
        QVERIFY(licence->isVisible());
        QVERIFY(opened.isEmpty());
    }

    // The agreement's "\r\r" in the language file comes out as two newlines in the text area. Text
    // the user types stays while another window is active, and activating the licence window again
    // puts the agreement back.
    void licenceTextRestoredOnActivation() {
        LicenseAgreement *licence = LicenseAgreement::instance();
        licence->show();
        licence->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(licence));
        const QString agreement = licence->TextArea1()->toPlainText();
        QCOMPARE(agreement, QString("1. ACCEPTANCE.\n\nBy using the program you agree."));

        QTest::mouseClick(licence->TextArea1()->viewport(), Qt::LeftButton);
        QTest::keyClicks(licence->TextArea1(), "my own words");
        QVERIFY(licence->TextArea1()->toPlainText().contains("my own words"));

        // Another window comes to the front, then the user comes back.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(licence->TextArea1()->toPlainText().contains("my own words"));
        licence->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(licence));
        QCOMPARE(licence->TextArea1()->toPlainText(), agreement);
    }

    // The "gaps" rows use SparseLang: a key no language has shows as the key itself (CLOSE, EULA),
    // and the Spanish link text falls back to the English one.
    void captions_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("langXml");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QString>("otherProducts");
        QTest::addColumn<QString>("eula");
        QTest::newRow("english") << FullLang << Strings::English << "Close" << "Tessaly\u2122 License Agreement" << "Check out other great acupuncture products!" << "1. ACCEPTANCE.\n\nBy using the program you agree.";
        QTest::newRow("spanish") << FullLang << Strings::Spanish << "Cerrar" << "Contrato de licencia de Tessaly\u2122" << "\u00a1" "Descubra otros excelentes productos de acupuntura!" << "1. ACEPTACI\u00d3N.";
        QTest::newRow("spanish, gaps") << SparseLang << Strings::Spanish << "CLOSE" << "Licencia" << "More products" << "EULA";
        QTest::newRow("english, gaps") << SparseLang << Strings::English << "CLOSE" << "Licence" << "More products" << "EULA";
        // clang-format on
    }
    // The same close caption is expected on both windows' close buttons, and the licence caption
    // on both the About button and the licence window's label.
    void captions() {
        QFETCH(QByteArray, langXml);
        QFETCH(QString, language);
        QFETCH(QString, close);
        QFETCH(QString, licence);
        QFETCH(QString, otherProducts);
        QFETCH(QString, eula);
        useLanguage(langXml, language);

        showAbout();
        QCOMPARE(about()->button1()->text(), close);
        QCOMPARE(about()->BevelButton1()->text(), licence);
        QCOMPARE(about()->StaticText3()->text(), otherProducts);
        // The rest of the window is not translated.
        QCOMPARE(about()->StaticText2()->text(), QString("Tessaly Website"));

        QTest::mouseClick(about()->BevelButton1(), Qt::LeftButton);
        LicenseAgreement *window = LicenseAgreement::instance();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->PushButton1()->text(), close);
        QCOMPARE(window->Label1()->text(), licence);
        QCOMPARE(window->TextArea1()->toPlainText(), eula);
    }

    // Canvas1 grabs at 208 x 300 while Default.jpg is 64 x 92, so the picture is stretched inside
    // a one-pixel outline. Corners and mid-edges must be within 8 of black; points just inside
    // must match ArtworkColour.
    void artwork() {
        showAbout();
        const QImage image = about()->Canvas1()->grab().toImage();
        QCOMPARE(image.size(), QSize(208, 300));
        // The black outline runs along the outermost pixels ...
        for (const QPoint &p : {QPoint(0, 0), QPoint(207, 0), QPoint(0, 299), QPoint(207, 299), QPoint(104, 0),
                                QPoint(0, 150), QPoint(207, 150), QPoint(104, 299)})
            QVERIFY2(near(image.pixel(p), qRgb(0, 0, 0), 8), qPrintable(QString("(%1,%2)").arg(p.x()).arg(p.y())));
        // ... and the small picture is stretched over all of the rest.
        for (const QPoint &p : {QPoint(1, 1), QPoint(206, 1), QPoint(1, 298), QPoint(206, 298), QPoint(104, 150)})
            QVERIFY2(near(image.pixel(p), ArtworkColour), qPrintable(QString("(%1,%2)").arg(p.x()).arg(p.y())));

        const QImage logo = about()->Canvas2()->grab().toImage();
        // (50, 15) is the middle of the 100 x 30 green logo; PNG keeps colours exactly, so the
        // tolerance is tight.
        QVERIFY(near(logo.pixel(50, 15), qRgb(20, 140, 40), 4));
    }

    // The windows keep their controls where they are when resized.
    void resizeMovesNothing() {
        // Each direct child's geometry is recorded, then the window is made larger and smaller;
        // every child must keep its rectangle. At least three children keeps the check from
        // passing on an empty list.
        showAbout();
        LicenseAgreement *licence = LicenseAgreement::instance();
        for (QWidget *window : {static_cast<QWidget *>(about()), static_cast<QWidget *>(licence)}) {
            QList<QPair<QWidget *, QRect>> before;
            for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                before.append({child, child->geometry()});
            QVERIFY(before.size() >= 3);
            for (const QSize &size : {QSize(900, 800), QSize(300, 200)}) {
                window->resize(size);
                QCoreApplication::processEvents();
                for (const auto &[child, geometry] : before)
                    QCOMPARE(child->geometry(), geometry);
            }
        }
        QCOMPARE(about()->Canvas1()->geometry(), QRect(20, 14, 208, 300));
        QCOMPARE(licence->TextArea1()->geometry(), QRect(20, 62, 572, 431));
    }

    // Every caption, in either language, fits its control.
    void textsFit_data() {
        // clang-format off
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << Strings::English;
        QTest::newRow("spanish") << Strings::Spanish;
        // clang-format on
    }
    // Word-wrapped labels must fit their height at their width; other labels and push buttons must
    // fit their text's width and one line's height in the contents rectangle; every other widget
    // type is skipped.
    void textsFit() {
        QFETCH(QString, language);
        useLanguage(FullLang, language);
        showAbout();
        QTest::mouseClick(about()->BevelButton1(), Qt::LeftButton);
        LicenseAgreement *licence = LicenseAgreement::instance();
        QVERIFY(QTest::qWaitForWindowExposed(licence));
        QList<QWidget *> controls = about()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        controls += licence->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        int checked = 0;
        for (QWidget *control : controls) {
            QString text;
            QRect area = control->contentsRect();
            if (auto *label = qobject_cast<QLabel *>(control)) {
                text = label->text();
                if (label->wordWrap()) {
                    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                             qPrintable(control->objectName()));
                    ++checked;
                    continue;
                }
            } else if (auto *button = qobject_cast<QPushButton *>(control)) {
                text = button->text();
                // Three pixels off each side for the button's margins: a 100-pixel-wide contents
                // rectangle leaves 94 for the text.
                area.adjust(3, 0, -3, 0);
            } else {
                continue;
            }
            const QFontMetrics metrics(control->font());
            QVERIFY2(metrics.horizontalAdvance(text) <= area.width(), qPrintable(control->objectName() + ": " + text));
            QVERIFY2(metrics.height() <= area.height(), qPrintable(control->objectName()));
            ++checked;
        }
        // Eleven checked controls across both windows catches a control that quietly stopped being
        // a label or a button.
        QCOMPARE(checked, 11);
    }
};

// The main sandboxes the platform folders and defaults to the offscreen platform before the
// QApplication starts.
TESSALY_TEST_MAIN(TestAbout)
#include "tst_about.moc"
