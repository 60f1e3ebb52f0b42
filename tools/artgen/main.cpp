// artgen: draws the program's fixed pictures (icon buttons, window
// background, splash artwork, publishers' logos) and writes them into a
// folder.
//
//   artgen OUTPUT_FOLDER
//
// The drawing uses only fixed geometry and fonts loaded from fixed files, so
// a rebuild on the same system writes the same pictures.

#include "artgen.h"
#include "painting.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Picture {
    QString fileName;
    std::function<QImage()> draw;
};

std::vector<Picture> pictures() {
    using namespace artgen;
    std::vector<Picture> list{
        {"BkgFade.png", backgroundFade},
        {"Default.jpg", splashArtwork},
        {"cancel_icon.png", [] { return cancelIcon(false); }},
        {"cancel_over.png", [] { return cancelIcon(true); }},
        {"clear_search_dark.png", [] { return clearSearchIcon(true); }},
        {"clear_search_light.png", [] { return clearSearchIcon(false); }},
        {"flip_image_icon.png", [] { return flipIcon(false); }},
        {"flip_image_over.png", [] { return flipIcon(true); }},
        {"print_icon_grey.png", [] { return greyed(printIcon(false)); }},
        {"print_icon.png", [] { return printIcon(false); }},
        {"print_over.png", [] { return printIcon(true); }},
        {"save_icon.png", [] { return saveIcon(false); }},
        {"save_over.png", [] { return saveIcon(true); }},
        {"show_text_icon.png", [] { return showTextIcon(false); }},
        {"show_text_over.png", [] { return showTextIcon(true); }},
        {"notes_icon_grey.png", [] { return greyed(notesIcon(false)); }},
        {"notes_icon_over.png", [] { return notesIcon(true); }},
        {"notes_icon.png", [] { return notesIcon(false); }},
        {"hide_text_icon.png", [] { return hideTextIcon(false); }},
        {"hide_text_over.png", [] { return hideTextIcon(true); }},
        {"quiz_icon.png", [] { return quizIcon(false); }},
        {"quiz_over.png", [] { return quizIcon(true); }},
        {"greenfern.png", greenfernLogo},
        {"keystone.png", keystoneLogo},
    };
    for (const int size : kAppIconSizes)
        list.push_back({QStringLiteral("AppIcon-%1.png").arg(size), [size] { return appIcon(size); }});
    return list;
}

bool writePicture(const QDir &folder, const Picture &picture) {
    const QString path = folder.filePath(picture.fileName);
    QImage image = picture.draw();
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    if (jpeg) {
        // JPEG has no alpha channel: flatten onto white first.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }

    // Write through a temporary file so an interrupted build never leaves a
    // truncated picture that looks up to date.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                     qPrintable(file.errorString()));
        return false;
    }
    QImageWriter writer(&file, jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
    if (jpeg) {
        writer.setQuality(92);
        writer.setOptimizedWrite(true);
    } else {
        writer.setQuality(0); // PNG: quality 0 is the strongest compression
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "artgen: cannot encode %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                     qPrintable(writer.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// The offscreen platform complains about a missing XDG_RUNTIME_DIR on build
// machines; that is no concern of a drawing tool and only clutters the log.
void messageFilter(QtMsgType, const QMessageLogContext &, const QString &message) {
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "artgen: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[]) {
    // Text drawing needs a GUI application for its font database, but no
    // display: the offscreen platform works on build machines without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageFilter);
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: artgen OUTPUT_FOLDER\n"
                             "Draws the program's fixed pictures into OUTPUT_FOLDER.\n");
        return 2;
    }

    const QDir folder(args.at(1));
    if (!QDir().mkpath(folder.absolutePath())) {
        std::fprintf(stderr, "artgen: cannot create the folder %s\n",
                     qPrintable(QDir::toNativeSeparators(folder.absolutePath())));
        return 1;
    }

    artgen::loadFonts();

    for (const Picture &picture : pictures()) {
        if (!writePicture(folder, picture))
            return 1;
    }
    return 0;
}
