#include "App.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <optional>

#include <unistd.h>

// This build installed into a scratch prefix, as a user or a package would
// install it, and the installed program started from elsewhere.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir scratch;
    QDir prefix;
    const QString appId = QStringLiteral(TESSALY_APP_ID);
    // Where the install puts the program with its resources, the link and
    // the desktop's files, below the prefix.
    const QString programDir = QStringLiteral(TESSALY_INSTALL_DIR);
    const QString binDir = QStringLiteral(TESSALY_INSTALL_BINDIR);
    const QString dataDir = QStringLiteral(TESSALY_INSTALL_DATADIR);
    // The sizes of the icon theme that the program's icon comes in.
    static constexpr int ThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

    // The list of the files installed, which the install writes into the
    // build folder, replacing the one of the user's own last install.
    const QString manifestPath =
        QDir(QStringLiteral(TESSALY_BUILD_DIR)).filePath(QStringLiteral("install_manifest.txt"));
    // The user's list as it was before this test installed (none: absent),
    // and the one that this test's install wrote.
    std::optional<QByteArray> usersManifest;
    QStringList manifest;

    QString installed(const QString &path) const { return prefix.filePath(path); }

    static std::optional<QByteArray> readFile(const QString &path, bool *ok) {
        *ok = true;
        QFile file(path);
        if (!file.exists())
            return std::nullopt;
        *ok = file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Gives the user his list back, or none when he had none. False when
    // that fails.
    bool restoreUsersManifest() const {
        if (!usersManifest)
            return !QFileInfo::exists(manifestPath) || QFile::remove(manifestPath);
        QFile file(manifestPath);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(*usersManifest) == usersManifest->size() && file.flush();
    }

    // Every file and link below the prefix, folders aside.
    QStringList filesUnderPrefix() const {
        QStringList files;
        QDirIterator it(prefix.path(), QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    // Runs a program to its end; its exit status, with what it wrote in
    // `output`.
    static int run(const QString &program, const QStringList &arguments, QByteArray &output) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(240000)) {
            output = "did not finish: " + process.errorString().toUtf8();
            process.kill();
            process.waitForFinished();
            return -1;
        }
        output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    // Installs as the README says for an install of one's own, with the
    // scratch folder for ~/.local. The list that the install writes is read
    // and the user's own put back at once.
    void initTestCase() {
        QVERIFY(scratch.isValid());
        prefix = QDir(QDir(scratch.path()).filePath(QStringLiteral("prefix")));
        bool read = false;
        usersManifest = readFile(manifestPath, &read);
        QVERIFY2(read, qPrintable(manifestPath + " cannot be read"));
        QVERIFY2(!usersManifest || QFileInfo(manifestPath).isWritable(),
                 qPrintable(manifestPath +
                            " cannot be written: an install as root (sudo cmake --install) "
                            "wrote it. Give it to yourself: sudo chown $USER: " +
                            manifestPath));
        QByteArray output;
        const int status = run(
            QStringLiteral(TESSALY_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(TESSALY_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()},
            output);
        const std::optional<QByteArray> written = readFile(manifestPath, &read);
        const bool restored = restoreUsersManifest();
        QVERIFY2(status == 0, output.constData());
        QVERIFY2(restored, qPrintable("cannot give back " + manifestPath));
        QVERIFY2(read && written, "the install wrote no list of its files");
        manifest = QString::fromLocal8Bit(*written).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        manifest.sort();
    }

    // The list of the test's install names exactly the files and links it
    // installed, so that a removal by it (README) takes them all and nothing
    // else; and the user's list of his own install is left as it was, for
    // his removal.
    void manifestListsTheInstallAndTheUsersStays() {
        QCOMPARE(manifest, filesUnderPrefix());
        QVERIFY(manifest.contains(installed(binDir + QStringLiteral("/tessaly"))));
        bool read = false;
        const std::optional<QByteArray> now = readFile(manifestPath, &read);
        QVERIFY(read);
        QCOMPARE(now.has_value(), usersManifest.has_value());
        if (now)
            QCOMPARE(*now, *usersManifest);
    }

    // The program and its resources lie together under lib/tessaly, nothing
    // of them at the top of the prefix; the desktop's files lie where the
    // desktop looks for them.
    void layout_data() {
        // clang-format off
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("present");
        QTest::newRow("program") << programDir + "/bin/tessaly" << true;
        for (const char *file : {"lang.dat", "tu.dat", "hinh.dat", "Default.jpg", "AppIcon-32.png"})
            QTest::newRow(file) << programDir + "/Resources/" + QLatin1String(file) << true;
        QTest::newRow("desktop entry") << dataDir + "/applications/" + appId + ".desktop" << true;
        QTest::newRow("AppStream metadata") << dataDir + "/metainfo/" + appId + ".metainfo.xml" << true;
        QTest::newRow("no Resources at the top") << "Resources" << false;
        QTest::newRow("no Resources beside bin") << binDir + "/Resources" << false;
        // clang-format on
    }
    void layout() {
        QFETCH(QString, path);
        QFETCH(bool, present);
        QCOMPARE(QFileInfo::exists(installed(path)), present);
    }

    // bin/tessaly is a relative link to the program, so the installed tree
    // can be staged elsewhere (DESTDIR) and still work once in place.
    void binLinkPointsAtTheProgram() {
        const QString link = installed(binDir + QStringLiteral("/tessaly"));
        QVERIFY(QFileInfo(link).isSymLink());
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
        QVERIFY(length > 0);
        QVERIFY2(target[0] != '/', "the link is absolute");
        QCOMPARE(QFileInfo(link).canonicalFilePath(),
                 QFileInfo(installed(programDir + QStringLiteral("/bin/tessaly"))).canonicalFilePath());
        QVERIFY(QFileInfo(link).isExecutable());
    }

    // The icon in every size of the theme, each a picture of that size.
    void iconInEveryThemeSize_data() {
        // clang-format off
        QTest::addColumn<int>("size");
        for (const int size : ThemeSizes)
            QTest::addRow("%dx%d", size, size) << size;
        // clang-format on
    }
    void iconInEveryThemeSize() {
        QFETCH(int, size);
        const QString path = installed(dataDir + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + appId +
                                       QStringLiteral(".png"));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
    }

    // The desktop entry and the metadata pass the checks that desktops and
    // software centres apply.
    void desktopFilesValidate_data() {
        // clang-format off
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList() << dataDir + "/applications/" + appId + ".desktop";
        QTest::newRow("AppStream metadata") << "appstreamcli" << QStringList{"validate", "--no-net"} << dataDir + "/metainfo/" + appId + ".metainfo.xml";
        // clang-format on
    }
    void desktopFilesValidate() {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(tool);
        QVERIFY2(!program.isEmpty(), qPrintable(tool + " is missing (scripts/common.sh installs it)"));
        QByteArray output;
        QVERIFY2(run(program, arguments << installed(file), output) == 0, output.constData());
    }

    // The entry starts what the install put in bin, with the icon it installed.
    void desktopEntryNamesTheInstalledProgram() {
        QFile entry(installed(dataDir + "/applications/" + appId + ".desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QList<QByteArray> lines = entry.readAll().split('\n');
        QVERIFY(lines.contains("Exec=tessaly"));
        QVERIFY(lines.contains("Icon=" + appId.toUtf8()));
        QVERIFY(QFileInfo(installed(binDir + QStringLiteral("/tessaly"))).isExecutable());
    }

    // Started through its link in bin from another folder, the installed
    // program finds its resources, opens its databases and shows the splash.
    void startsThroughTheBinLink() {
        const QDir root(scratch.path());
        QVERIFY(root.mkpath(QStringLiteral("elsewhere")));
        const std::optional<QProcessEnvironment> fresh = TestSupport::freshProfile(root, QStringLiteral("offscreen"));
        QVERIFY(fresh);
        QProcessEnvironment environment = *fresh;
        // The splash reports its first paint in the debug log; whatever the
        // machine's rules, this run writes it.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.debug=true"));
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root.filePath(QStringLiteral("elsewhere")));
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(installed(binDir + QStringLiteral("/tessaly")), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray log;
        auto shown = [&] {
            log += program.readAllStandardError();
            return log.contains("splash screen shown") || program.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 60000);
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(running && log.contains("splash screen shown"), log.constData());
        // The databases opened: a first start makes the user's files.
        const QDir userFolder(root.filePath(QStringLiteral("data/Tessaly")));
        QVERIFY(userFolder.exists(QStringLiteral("notes.dat")));
        QVERIFY(userFolder.exists(QStringLiteral("quiz.dat")));
    }

    // Every window of the program carries its icon, from the installed
    // resources: the sizes up to 128 px until the splash window has been
    // seen, then every size.
    void windowsCarryTheIcon() {
        App::setResourcesFolderOverride(installed(programDir + QStringLiteral("/Resources")));
        App app;
        QWidget window;
        const QList<QSize> early = window.windowIcon().availableSizes();
        QVERIFY(early.contains(QSize(16, 16)));
        QVERIFY(early.contains(QSize(32, 32)));
        QVERIFY(early.contains(QSize(48, 48)));
        QVERIFY(early.contains(QSize(128, 128)));
        QVERIFY(!early.contains(QSize(256, 256)));
        App::useWholeProgramIcon();
        // The window's icon has every size of the theme's, the larger ones
        // for the desktop's menus.
        QList<QSize> sorted = window.windowIcon().availableSizes();
        std::sort(sorted.begin(), sorted.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QList<QSize> theme;
        for (const int size : ThemeSizes)
            theme << QSize(size, size);
        QCOMPARE(sorted, theme);
        QCOMPARE(window.windowIcon().pixmap(QSize(32, 32)).size(), QSize(32, 32));
        App::setResourcesFolderOverride(QString());
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
